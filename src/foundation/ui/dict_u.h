#pragma once

#include "platform/dataset/data_set.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class DataSource;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolBar;
class QWidget;
class TBvoDBTreeView;
class TvDBGrid;

// The small name dialog of the picker: a prompt, the name and, when asked,
// the kind of a new item.
class TQueryStringFrm : public QDialog {
    Q_OBJECT
public:
    explicit TQueryStringFrm(QWidget *parent = nullptr);

    QLabel *promptLabel = nullptr;
    QLineEdit *EditText = nullptr;
    QWidget *dp = nullptr;
    QRadioButton *RBStore = nullptr;   // "Склад", kind 0
    QRadioButton *RBClient = nullptr;  // "Клиент", kind 2
    QRadioButton *RBManager = nullptr; // "Менеджер", kind 1
    QRadioButton *RBOffice = nullptr;  // "Офис", kind 4
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
};

// The kind chosen last in the name dialog (0 store, 1 manager, 2 client,
// 4 office), kept for the whole run.
int &DictNameKind();

// Shows the name dialog with the text; Text gets the edit's content in any
// case and DictNameKind the checked kind. True when OK was pressed with a
// text that is not empty. The edit takes no more than the NAME field of
// Names holds, when it has one.
bool InputDictName(const QString &Caption, const QString &Prompt, QString &Text, bool ShowKinds,
                   const DataSet *Names = nullptr);

// New record IDs by table name; the data layer fills it (the foundation
// cannot see the database). Raises or returns a negative number on failure.
using DictReserveIdHook = std::function<int(const QString &TableName)>;
void SetDictReserveId(DictReserveIdHook hook);
// The spreadsheet export of the picker's Print command (the item data set
// and the grid's selected rows); the command is hidden while it is empty.
using DictExportHook = std::function<void(DataSet &Items, const QList<Bookmark> &SelectedRows)>;
void SetDictExport(DictExportHook hook);

// The table whose generator gives new IDs for a data set tag 1 to 7
// ("GOODS", "GOODCAT", "INOUT", "INVOICES", "CUSTOMERS", "CUSCAT",
// "CLIENTS"); empty for any other tag.
QString DictTagTable(int Tag);

// The generic chooser: a folder tree on the left, the items on the right, a
// search box and, when allowed, commands that add, delete, rename and move
// items and create and delete folders.
class TDictFrm : public QDialog {
    Q_OBJECT
public:
    TDictFrm(DataSet *Folders, DataSet *Items, QWidget *parent = nullptr);
    ~TDictFrm() override;

    DataSource *MS = nullptr; // folders
    DataSource *DS = nullptr; // items
    QString Zfilt;            // the items' filter text when shown
    bool ZF = false;          // and their filter flag
    int ft = 0;               // 1 after the first activation
    int ID = -1;              // the chosen record's ID
    QString TableName;        // the generator's table for new items

    QToolBar *ToolBar1 = nullptr;
    TBvoDBTreeView *DBTree = nullptr;
    TvDBGrid *DBGrid1 = nullptr;
    QLineEdit *SearchEdit = nullptr;
    QRadioButton *rgStart = nullptr;
    QRadioButton *rgin = nullptr;
    QWidget *HostPanel = nullptr;
    QWidget *BottomPanel = nullptr;
    QPushButton *ButtonOK = nullptr;
    QPushButton *ButtonCancel = nullptr;
    QAction *AddCustomer = nullptr;
    QAction *DelCustomer = nullptr;
    QAction *Move = nullptr;
    QAction *RenCust = nullptr;
    QAction *SelectAll = nullptr;
    QAction *Print = nullptr;
    QAction *HideFolders = nullptr;
    QAction *CrtFolder = nullptr;
    QAction *CrtSubFolder = nullptr;
    QAction *DelFolder = nullptr;

    // Read-only grid without editable.
    void SetEditable(bool editable);
    // Enables or disables the commands that change data, together.
    void SetChangesAllowed(bool allowed);
    // Moves a control of the caller into the window until it closes.
    void HostControl(QWidget *control);

    void AddCustomerExecute();
    void DelCustomerExecute();
    void MoveExecute();
    void RenCustExecute();
    void SelectAllExecute();
    void PrintExecute();
    void HideFoldersExecute();
    void CrtFolderExecute();
    void CrtSubFolderExecute();
    void DelFolderExecute();
    void OKExecute();
    // Applies the folder filter to the items.
    void FolderFilter();
    // The fields the search box compares: "name", else the last field whose
    // name contains "NAME"; when the list hides that field, every shown text
    // field, so that the search finds what the user reads.
    QList<const Field *> SearchFields() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DataSet *Folders() const;
    DataSet *Items() const;
    bool SearchAccepts(DataSet &items) const;
    void SearchChanged();
    void FirstActivation();
    void RestoreDataSets();
    int ReserveId(const QString &table);
    int CurrentFolderId() const;
    void RebuildLevel(const QVariant &parentKey);
    QVariant SelectedParentKey() const;

    FilterRecordEvent FCallerFilterRecord;
    QPointer<QWidget> FHosted;
    QPointer<QWidget> FHostedParent;
    int FHostedIndex = -1;
    bool FHostedVisible = false;
    bool FFiltering = false;
    bool FRestored = false;
};

// Shows the chooser modally and returns the chosen ID, or -1 when closed
// otherwise than with OK. Caption names what it lists in its title.
int ShowDictFrm(DataSet *Folders, DataSet *Items, bool Editable, QWidget *Hosted, const QString &TableName,
                bool ChangesAllowed, const QString &Caption = QString());
