#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

class DataSet;
class DataSource;
class DBEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QWidget;
class TECXMLParser;
class TXMLItem;

// The editor of one user of the orders database: the current record of
// Users (being edited or inserted) with its password and rights document.
// Only OK stores anything: it writes the record and applies it at once.
class TEditUserF : public QDialog {
    Q_OBJECT
public:
    // GroupCaptions: the captions of discount groups 1 to 9 (empty: the
    // group is not used); Regions: the region list (ID, NAME), optional.
    TEditUserF(DataSet &Users, DataSet *Regions, const QStringList &GroupCaptions, QWidget *parent = nullptr);
    ~TEditUserF() override;

    QLineEdit *MaskEdit1N = nullptr;
    DBEdit *Group_ID = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QTabWidget *PageControl2 = nullptr;
    QWidget *PanelTab = nullptr;
    QPlainTextEdit *TOffersFilter = nullptr;
    QComboBox *RegionLookup = nullptr;
    QLineEdit *Curr = nullptr;
    QLineEdit *I[9] = {};
    QLineEdit *FR[9] = {};
    QLineEdit *MR[9] = {};
    QLabel *IL[9] = {};
    QLabel *FRL[9] = {};
    QLabel *MRL[9] = {};

    // FormClose with OK: a number that does not convert is reported, the
    // dialog stays open on it and nothing is written.
    void OkClick();
    void reject() override;

private:
    QCheckBox *Check(const QString &Name) const;
    TXMLItem *TabItem(int Page) const;
    void PageControl2Change();
    void PageControl2Changing();

    DataSet &FUsers;
    DataSource *FSource = nullptr;
    std::unique_ptr<TECXMLParser> FDocument;
    int FTab = 0;
    bool FRefused = false; // the database refused an OK: Cancel drops the change
};
