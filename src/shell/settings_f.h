#pragma once

#include <QDialog>
#include <QImage>
#include <QStringList>

#include <functional>

class DataSet;
class DBGrid;
class QAction;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class SettingsValues;
class TECXMLParser;
struct MainParams;

// The user settings dialog: the working user's own settings in the user
// configuration document, the personal settings table and the session's
// price-group discounts and markups. OK checks every field before it
// applies anything; a bad one keeps the dialog open on it.
class Tsettingsf : public QDialog {
    Q_OBJECT
public:
    struct Session {
        MainParams *Params = nullptr;
        SettingsValues *Values = nullptr;
        TECXMLParser *UserConfigDoc = nullptr;
        // The names of price groups 1 to 9 (empty: the group is not used).
        QStringList GroupNames;
        // The user's rights forbid changing discounts ("BlockRedicts").
        bool BlockRedicts = false;
        // Writes one setting from its variable, by its position in
        // SettingsTable() (SettingsValues::IndexOf).
        std::function<void(int Index)> StoreSetting;
        // Stores the user configuration document and lets the numbering
        // follow the personal settings.
        std::function<void()> SaveDocuments;
        // Then the accessories (Accessories) reopen with the columns the
        // calculation needs, their categories reopen, and the table caches
        // are rebuilt. Unset: skipped.
        std::function<void()> ReopenAccessories;
        std::function<void()> RebuildCaches;
        // The user's order-number generator: read, and set at once.
        std::function<qint64()> GeneratorValue;
        std::function<void(qint64 Value)> SetGenerator;
        // Directories 1 to 9: their captions (global "ULIST" / n; empty
        // keeps "{Справочник} n") and their lists (ID, NAME; may be null).
        QStringList DirectoryCaptions;
        std::function<DataSet *(int n)> Directory;
        // The data module's accessories (ID, NSID, NAME) and discount groups
        // (ID, NAME); either may be null.
        DataSet *Accessories = nullptr;
        DataSet *DiscountGroups = nullptr;
    };

    explicit Tsettingsf(Session Session, QWidget *parent = nullptr);

    QTabWidget *PageControl1 = nullptr;
    QLineEdit *EditID = nullptr;
    QLineEdit *EditNO = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QPlainTextEdit *Memo2 = nullptr;
    // The logo of the offers (Doc "LOGOPNG"); a null image when there is none.
    QLabel *ImageLogo = nullptr;
    QImage Logo;
    // Index n - 1 for price group n; group 2 has no fields.
    QGroupBox *DiscountBoxes[9] = {};
    QGroupBox *PriceBoxes[9] = {};
    QLineEdit *R[9] = {};
    QLineEdit *I[9] = {};
    QLineEdit *S[9] = {};
    QLineEdit *R1[9] = {};
    QLineEdit *I1[9] = {};
    // Personal 54 and 55: three choices each (0, 1, 2).
    QButtonGroup *OrderDateGroup = nullptr;
    QButtonGroup *OrderNumberGroup = nullptr;
    QComboBox *LoadOffersTab = nullptr;
    QLineEdit *ReadyPassword = nullptr;
    QCheckBox *CheckBox3 = nullptr;
    // " {Автонумерация} ": 0 none, 1 to 4 one of Personal 13, 51, 1015, 1016.
    QGroupBox *GOP1 = nullptr;
    QButtonGroup *GOP1Group = nullptr;
    // Shows the generator's value; a click sets a new one.
    QPushButton *Button1 = nullptr;
    // Installation ("UserMont"), on its tab while catalogue setting 24 is set.
    QWidget *MontPage = nullptr;
    QCheckBox *CheckBoxMont = nullptr;
    QCheckBox *CDistinctWork = nullptr;
    QCheckBox *CMontCalcConfig = nullptr;
    QButtonGroup *MPRG = nullptr;
    QWidget *MontPrices = nullptr;
    // MPerV, DPerV, MSV, DSV, MPV, DPV, MQV, DQV, then MP13 (MinMontSum).
    QLineEdit *MontValues[9] = {};
    // Its pages "{Конструкция}" and "{Комплектующие}"; the second lists the
    // catalogue's accessories with the user's installation values
    // ("UserMont" / "Kompl" / <ID>), shown while CheckBoxMont is ticked.
    QTabWidget *MontPageControl = nullptr;
    QWidget *KomplMontPage = nullptr;
    DataSet *kompl_mont = nullptr;
    DBGrid *KomplMontGrid = nullptr;
    // The user's own accessories (Doc "User_Kompl"), exchanged with a
    // spreadsheet by the two actions.
    QWidget *UserKomplPage = nullptr;
    DataSet *user_kompl = nullptr;
    DBGrid *UserKomplGrid = nullptr;
    QAction *UserKomplExportA = nullptr;
    QAction *UserKomplImportA = nullptr;
    // Doc "Offers" / "ReportAfterLoad": the standard report run on loaded
    // orders, 0 for none.
    QSpinBox *ReportAfterLoad = nullptr;
    // The mailbox tab (Doc "Mail"), never shown.
    QWidget *MailPage = nullptr;
    QComboBox *MailType = nullptr;
    // Default entries of directories 1 to 9 (Doc "UList" / n / "DefValue").
    QComboBox *CBU[9] = {};
    // Doc "LCP" / "Mode" and "InternetConnection" / "ConnectionType".
    QButtonGroup *LCPMode = nullptr;
    QButtonGroup *ConnectionType = nullptr;

    void OkClick();
    // The logo from a picture file, with a warning when the file is large;
    // a file that holds no picture leaves the logo as it is.
    void LoadLogoFile(const QString &FileName);
    // Asks, then clears the logo.
    void ClearLogo();
    // Replaces the user's accessories with those of an exported sheet; a
    // sheet that is not one is refused with a message and changes nothing.
    void ImportUserKompl(const QString &FileName);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *NumberEdit(QWidget *parent, const QString &Name, double Value);
    QWidget *CreateOrdersTab();
    QWidget *CreateNumberingTab();
    QWidget *CreatePositionsTab();
    QWidget *CreateInternetTab();
    QWidget *CreateDirectoriesTab();
    QWidget *CreateInstallationTab();
    QWidget *CreateKomplMontPage();
    QWidget *CreateUserKomplTab();
    QWidget *CreateMailTab();
    void ChooseSaveDir();
    void UserKomplExportAExecute();
    void UserKomplImportAExecute();
    bool PostGrids();
    void StoreKomplMont();
    void ApplyInstallationVisibility();
    QButtonGroup *RadioGroup(QWidget *Page, const QString &Name, const QString &Caption, const QStringList &Items,
                             int Chosen);
    void StorePositionsAndInternet();
    void ShowGenerator();
    void ShowLogo();
    void Button1Click();
    void ApplyNumberingVisibility();
    void StoreOrdersAndNumbering();

    Session FSession;
    QList<QCheckBox *> FNumberingChecks;
};
