#pragma once

#include "pricing/panel_prompt.h"

#include <QDialog>
#include <QHash>

#include <array>
#include <functional>
#include <memory>

class CalcState;
class DBGrid;
class PanelMirror;
class PricingPanel;
class QAction;
class QBoxLayout;
class QLabel;
class QMenu;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;

// The calculation panel's window: shows the panel's controls in widgets of
// their names, hands the user's input to the panel, and answers what the
// panel asks of the user.
class TCtrl : public QDialog, public PanelPrompt {
    Q_OBJECT
public:
    explicit TCtrl(CalcState &Calc, QWidget *parent = nullptr);
    ~TCtrl() override;

    PricingPanel &Panel() const { return *FPanel; }
    QAction *Action(const QString &Name) const;
    QMenu *ServiceMenu() const { return FServiceMenu; }
    // The model-selection window's currency action, last in "{Сервис}".
    void SetCurrencyAction(QAction *Action);

    // The help system, which the session provides.
    std::function<void(int Topic)> HelpHook;
    // The clients panel the customer picker shows inside; unset, none.
    std::function<QWidget *()> ClientsPanelHook;

    int PickDescription(DataSet &Items, TECXMLParser &Params) override;
    void ShowHelp(int Topic) override;
    void FocusControl(const PanelControl &Control) override;
    int PickListEntry(const QString &Table, bool Editable) override;
    void SetPanelShown(bool Shown) override;
    bool PanelShown() const override { return isVisible(); }

    void done(int Result) override;

protected:
    void showEvent(QShowEvent *event) override;
    // The user's minimising of the window is the panel's minimise command.
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateActions();
    void CreateMenu(QBoxLayout &Layout);
    QWidget *CreateParams();
    QWidget *CreatePages();
    QWidget *CreateRed();
    // A discount register: its label LL<n>, its edit RR<n> and its spin
    // buttons SB<n> (Up and Down).
    QWidget *DiscountRegister(int Number, QWidget *Parent);
    QWidget *CreateOptions();
    QWidget *CreateInfo();
    // The accessory lines of TabSheetKompl with their add and delete buttons.
    QWidget *CreateAccessoryLines(QWidget *Page);
    void ShowAccessoryColumns();
    // A box for an offer option the panel made.
    // The page of an option group (made when missing) and an option's box on
    // the page of its group.
    QWidget *OfferOptionPage(const QString &Name);
    QWidget *AddOfferOptionBox(const QString &Name);
    // The keys of every widget of the form reach the form first.
    void PreviewKeys(QWidget *Widget);
    void SizeToScreen();
    // The special profiles assigned and their preview shown, as the page opens.
    void ShowSpecialProfiles();
    // classic profiles: the pictures of the extenders and special profiles
    // on the classic special-profile page, shown as the runs draw them.
    void CreateClassicPictures(QTabWidget &Pages, const QHash<QString, QVBoxLayout *> &Contents);
    void ShowClassicPictures();
    // The right-click menus of the selectors: their values, or the folders
    // of the glass units and laminations.
    void ConnectSelectorMenus();

    std::unique_ptr<PricingPanel> FPanel;
    std::unique_ptr<PanelMirror> FMirror; // after FPanel: it leaves the panel first
    DBGrid *FArticles = nullptr; // DBGrid2, over the current articles
    // The discounts and mounting rates of GroupBoxRed, which a user barred
    // from prices does not see.
    QWidget *FRedicts = nullptr;
    DBGrid *FAccessories = nullptr; // DBGridCurKompl, over the accessory lines
    QMenu *FServiceMenu = nullptr;
    QSpinBox *FQty = nullptr;
    QTabWidget *FOptions = nullptr; // PageControlOpt
    QLabel *FProfilesPreview = nullptr;
    std::array<QLabel *, 5> FClassicPictures{}; // Image1 .. Image4 at their numbers
    // The panel is minimised to step aside for a dialog of the designer.
    bool FSteppingAside = false;
    // Makes the form the whole panel again after the options dialog.
    std::function<void()> FWholePanelAgain;
    // Gives the panel back its choices after a capture pass's articles choice.
    std::function<void()> FAllChoicesAgain;
};
