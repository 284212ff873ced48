#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>

class DataSet;
class DataSource;
class DBGrid;
class DBImage;
class DBMemo;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class TBvoDBTreeView;
class TECXMLParser;
class TXMLItem;

// What the caller hands the dictionary picker beside its parameter tree, in
// place of object references kept as numbers in the tree.
struct DictionaryCallbacks {
    // A double click in the list runs this (and disables OK) instead of confirming.
    std::function<void()> DblClick;
    // A control of the caller shown above the list while the window is open.
    QWidget *TopFilterPanel = nullptr;
    // The edit buttons of the columns that Columns/<field>/Property makes
    // "ButtonEdit", by field name (letter case ignored).
    QHash<QString, std::function<void()>> PropertyClick;
};

// The dictionary picker: a folder tree, the records in a grid with a search
// box, and a picture and a text that describe the current record.
class TzkDictFormF : public QDialog {
    Q_OBJECT
public:
    explicit TzkDictFormF(QWidget *parent = nullptr);
    ~TzkDictFormF() override;

    TXMLItem *Params = nullptr; // the root of the caller's parameter tree
    DataSource *dds = nullptr;  // the records
    DataSource *mds = nullptr;  // the folders
    DictionaryCallbacks Callbacks;

    QWidget *PanelTree = nullptr;
    TBvoDBTreeView *MasterTree = nullptr;
    QWidget *Panel1 = nullptr;
    QCheckBox *CheckBoxFA = nullptr;
    QSplitter *Splitter1 = nullptr;
    QWidget *PanelGrid = nullptr;
    DBGrid *cxGridDBTableView = nullptr;
    QSplitter *Splitter2 = nullptr;
    QWidget *PanelDSC = nullptr;
    DBImage *DBImageDSC = nullptr;
    DBMemo *DBMemoDSC = nullptr;
    QWidget *PanelSearch = nullptr;
    QRadioButton *rgStart = nullptr;
    QRadioButton *rgin = nullptr;
    QLineEdit *SearchEdit = nullptr;
    QWidget *Panel2 = nullptr;
    QWidget *Panel4 = nullptr;
    QPushButton *BitBtnOk = nullptr;
    QPushButton *BitBtn2 = nullptr;

    // The registry keys of the layout and the position, after the records' name.
    QString LayoutKey() const;
    QString PositionKey() const;

    void DSDataChange();
    void DDSDataChange();
    void SearchEditChange();
    bool cxGridDBTableViewDataControllerFilterRecord(const DataSet &dataSet, int record) const;
    void MasterTreeClick();
    void CheckBoxFAClick();
    void cxGridDBTableViewDblClick();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    DataSet *Items() const;
    DataSet *Folders() const;
    bool FShown = false;
};

// Shows the picker over Items (and the folders, when given) and returns the
// chosen record's ID, or -1 on Cancel or when Items has no "ID". Without a
// parameter tree the window uses its own. With MultiSelect the IDs of the
// selected rows go into the tree's SelectedRows.
int ShowDictionary(DataSet *Folders, DataSet *Items, TECXMLParser *Params, const DictionaryCallbacks &Callbacks = {});
