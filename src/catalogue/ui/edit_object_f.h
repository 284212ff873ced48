#pragma once

#include <QDialog>
#include <QHash>
#include <QVariant>

#include <functional>
#include <optional>

class DataSet;
class DataSource;
class QAction;
class QComboBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QWidget;
class TBRSRV;
class TvDBGrid;

// The object saved last by OK or "Применить" (0 when an editor closed
// otherwise); the callers read it after the editor closed.
extern int EditedObjectID;
// Set whenever an editor applied changes; raises the catalogue window's
// write count, so the calculation base is reloaded when it closes.
extern bool ObjectEditorSaved;

// The calculation-object editor: one object of goods with its fields, its
// price row by currency, its content and substitution links and its usages.
// Created, loaded with LoadGood, shown modally and freed by its caller; the
// catalogue window (ConfigF with its DMC) must be open.
class TEditObjectF : public QDialog {
    Q_OBJECT
public:
    explicit TEditObjectF(TBRSRV &Module, QWidget *parent = nullptr);
    ~TEditObjectF() override;

    // The form's data sets.
    DataSet *goods = nullptr;
    DataSet *Links = nullptr;
    DataSet *LinksA = nullptr;
    DataSet *TObjects = nullptr;
    DataSet *MatPrices = nullptr;
    DataSet *ORS = nullptr;

    QTabWidget *PageControl1 = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *ApplyButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QLineEdit *NameEdit = nullptr;
    QGroupBox *GroupBoxSale = nullptr;
    QGroupBox *GroupBoxCost = nullptr;
    QComboBox *ZGROUP = nullptr;
    QComboBox *OptUG = nullptr;
    QComboBox *DType = nullptr;
    QComboBox *Price_group = nullptr;
    TvDBGrid *GridLinks = nullptr;
    TvDBGrid *GridLinksA = nullptr;
    TvDBGrid *GridTObjects = nullptr;
    TvDBGrid *GridORS = nullptr;
    QWidget *TopBar = nullptr;
    QWidget *BottomBar = nullptr;
    QAction *CopyLinksA = nullptr;
    QAction *PastLinkA = nullptr;
    QAction *ReplaceLinksA = nullptr;
    QAction *FillLinksA = nullptr;
    QAction *ExportLinkA = nullptr;
    QAction *ImportLinkA = nullptr;
    QAction *ExportTObjectsA = nullptr;
    QPushButton *BitBtn35 = nullptr; // "Перейти на объект"
    QPushButton *BitBtn36 = nullptr; // "Новый"
    QPushButton *BitBtn37 = nullptr; // "Удалить"
    QPushButton *BitBtn4 = nullptr;  // "Новый объект"
    QPushButton *BitBtn60 = nullptr; // "Копировать объект"
    QPushButton *BitBtn18 = nullptr; // "Цвета"
    QPushButton *BitBtn7 = nullptr;  // "Удалить все ссылки на объект"
    QPushButton *BitBtn5 = nullptr;  // "Заменить ссылки на другой объект"
    QMenu *ColorMenu = nullptr;
    QMenu *ConditionMenu = nullptr;
    QMenu *ComplListMenu = nullptr;

    // ID > 0 edits that object, 0 makes a new one, < 0 keeps the row the
    // caller appended to goods.
    void LoadGood(int ID);
    // Finds or makes the object's price row and decodes its amounts.
    void DecodePrice();
    // Saves as OK does; raises with the user's message and keeps the form
    // open when something is refused. Nothing of the object is applied then.
    void Save();
    bool Changed() const { return FChanged; }
    int GoodID() const { return FGoodID; }

    // The current link set and grid (the tab last shown).
    DataSet *CLinks() const { return FCLinks; }
    TvDBGrid *CGrid() const { return FCGrid; }
    void ShowLinksTab(bool Substitution);

    // Link commands (they work on CLinks).
    void CopyLinksAExecute();
    void PastLinkAExecute();
    void ReplaceLinksAExecute();
    // Without a sender (the catalogue's bulk command) nothing is asked.
    void FillLinksAExecute(bool Asked = true);
    void FillPaneDetails();
    // edit_object_sheets.cpp: the current link set to a new LINK sheet and
    // back from one, and the usages with all they contain as an OBJECT sheet.
    void ExportLinkAExecute();
    void ImportLinkAExecute();
    void ExportTObjectsAExecute();
    void GoToMember();
    void AddMembers();
    void DeleteLink();
    void NewMemberObject();
    void CopyMemberObject();
    void SetLinksColor(int ColorID);
    void ShowAllLinks();
    // The usages' bulk commands, only while Shift is held.
    void DeleteAllUsages();
    void ReplaceAllUsages();
    bool ConfirmUsagesChange(const QString &Question);
    void RunUsagesStatement(const QString &Sql, const QVariantMap &Params = {});
    // The object kind presets by menu index, the lamination name helpers.
    void SetKindPreset(int Index);
    void AppendNameSuffix(const QString &Suffix);
    // Opens the condition builder; true with the text when it was accepted.
    bool ComposeCondition(QString &Text);

    void OKButtonClick();
    void ApplyButtonClick();
    // Asks "Выйти без сохранения изменений?" when something changed.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // edit_object_f.cpp
    void CreateDataSets();
    void BindDataSet(DataSet &Data, int Code, const QString &Provider);
    void OpenEmpty(DataSet &Data, const QString &Command);
    void BuildForm();
    QWidget *BuildMainTab();
    QWidget *BuildPrintTab();
    QWidget *BuildOptimisationTab();
    QWidget *BuildStockTab();
    QWidget *BuildLinksTab(const char *Name, const char *Caption, int Tag, DataSet *Data, TvDBGrid *&Grid);
    QWidget *BuildUsagesTab();
    void BuildMenus();
    void BuildBars();
    // Shows those columns of the data set with their captions, hides the rest.
    static void ShowColumns(DataSet &Data, const QList<QPair<const char *, const char *>> &Columns);
    void PostLink(DataSet &Data);
    void CheckLink(DataSet &Data);
    void LoadPlainControls();
    void StorePlainControls();
    void PriceBeforePost();
    void ApplyAll();
    void ApplyPrices();
    void RestoreLayout();
    void StoreLayout();
    // A data source over a list of the catalogue module that a field looks up.
    DataSource *ListSource(DataSet *List);
    // edit_object_links.cpp
    void AppendLink(DataSet &Data, int Member, const QString &Params, const QString &ConfExpr,
                    const QString &Remark = QString(), int ColorID = 0);
    void RefreshLookups();
    // Runs Do on each selected row of the current grid, in grid order.
    void ForSelectedLinks(const std::function<void()> &Do);

    TBRSRV &FModule;
    QHash<DataSet *, DataSource *> FSources;
    QHash<DataSet *, bool> FSkipCheck;
    DataSet *FCLinks = nullptr;
    TvDBGrid *FCGrid = nullptr;
    int FGoodID = 0;
    bool FChanged = false;
    bool FLoading = false;
    bool FPricesOpen = false;
    // The cost in base currency the last check of the object computed.
    std::optional<double> FPendingBaseCost;
    // The sale prices as the object was loaded, by field name.
    QHash<QString, QVariant> FLoadedSalePrices;
};
