#pragma once

#include "offers/map_address.h"

#include <QDialog>

#include <array>
#include <functional>

class DataSet;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

// "{Выбор адреса - Google Maps}": the customer address chosen on the web
// map. The map opens in the desktop's browser; the address the browser shows
// for a place, pasted into EditWBAddr, fills the address with the place and
// its coordinates. The configured extra fields (entrance, floor ...) have
// boxes of their own and must all be filled before OK.
class TGMapF : public QDialog {
    Q_OBJECT
public:
    // BaseUrl: the map service; FieldNames: the comma-separated extra fields.
    TGMapF(const QString &BaseUrl, const QString &FieldNames, QWidget *Parent = nullptr);

    QWidget *PanelAddr;
    QLineEdit *EditAddr;
    QPushButton *BitBtn3;
    QAction *FindAddrA;
    std::array<QLabel *, MapAddress::MaxFields> LabelF{};
    std::array<QLineEdit *, MapAddress::MaxFields> EditF{};
    QWidget *WB;
    QLineEdit *EditWBAddr;
    QPushButton *BitBtnOk;
    QPushButton *BitBtnCancel;

    int ExFields = 0;
    bool GFirst = true;
    // The confirmed address, set when the dialog closes with OK.
    QString Addr;

    // Moves extra-field values out of the address into their boxes; OK only
    // when every shown box has a value.
    void EditAddrChange();
    void FindAddrAExecute();
    // The address the browser went to: a place fills the address box.
    void WBNavigateComplete2(const QString &Url);

    void done(int Result) override;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    void Navigate(const QUrl &Url);

    MapAddress FAddress;
};

// Where the map picker sends the browser; unset, the desktop's browser.
void SetMapBrowser(std::function<void(const QUrl &Url)> Browser);

// Shows the picker on Address with the settings of the session; the
// confirmed address, or an empty text on Cancel.
QString GMGetAddr(const QString &Address, QWidget *Parent = nullptr);

// The picker on the current order's CUSTOMERADDR; a confirmed address goes
// into the order, put in edit state for it. False when cancelled.
bool ChooseOrderAddress(DataSet &Offers, QWidget *Parent = nullptr);
