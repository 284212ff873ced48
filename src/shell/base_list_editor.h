#pragma once

#include <QDialog>

#include <memory>

class DataSet;
class DataSetProvider;
class DataSource;
class DBEdit;
class DBGrid;
class FbConnection;
class QAction;
class QLabel;
class QPushButton;
class QToolButton;
class ServerDirectory;

// A server's base list "korvale.fdb" open for editing: its own connection
// and transaction, the bases (ZK_BASES) and the editor's password
// (ZK_ENTER, one row of ID 1). Opening creates the database and its tables
// where they are missing.
class BaseListDocument {
public:
    BaseListDocument(const QString &Database, const QString &User, const QString &Password);
    // Closes the data sets, ends the transaction and closes the connection.
    ~BaseListDocument();

    DataSet &zk_bases() { return *FBases; }
    DataSet &zk_enter() { return *FEnter; }
    // The stored password that guards the editor; empty when there is none.
    QString EntryPassword() const;
    // Writes the edits and commits.
    void Apply();

private:
    void CreateSchema();

    std::unique_ptr<FbConnection> FConnection;
    std::unique_ptr<DataSetProvider> FBasesProvider;
    std::unique_ptr<DataSetProvider> FEnterProvider;
    std::unique_ptr<DataSet> FBases;
    std::unique_ptr<DataSet> FEnter;
};

// "Редактирование параметров сервера Korvale": the list of bases, the
// editor's password and the commands that add, edit and delete a base.
class TEditServerParamsF : public QDialog {
    Q_OBJECT
public:
    TEditServerParamsF(BaseListDocument &List, int BaseNumber, QWidget *parent = nullptr);

    QLabel *PanelServerName = nullptr;
    DBGrid *DBGrid1 = nullptr;
    DBEdit *EditPassword = nullptr;
    QAction *AddA = nullptr;
    QAction *EditA = nullptr;
    QAction *DeleteA = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

    void AddAExecute();
    void EditAExecute();
    void DeleteAExecute();

private:
    BaseListDocument &FList;
    int FBaseNumber;
    DataSource *FBasesSource = nullptr;
    DataSource *FEnterSource = nullptr;
};

// "Редактировние параметров базы": one base of the list, posted on OK and
// cancelled otherwise.
class TEditBaseF : public QDialog {
    Q_OBJECT
public:
    TEditBaseF(DataSet &Bases, QWidget *parent = nullptr);

    DBEdit *EditID = nullptr;
    DBEdit *EditPath = nullptr;
    DBEdit *EditUser = nullptr;
    DBEdit *EditPassword = nullptr;
    QToolButton *PathButton = nullptr;
    QWidget *PathPanel = nullptr;

    // The double click on the path's panel: the usual folder of a client.
    void PathPanelDblClick();
    // Shows the editor; posts on OK, cancels otherwise.
    void Run();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DataSet &FBases;
    DataSource *FSource = nullptr;
};

// ConfigAExecute: the base list of the server in the server field, guarded
// by its password (access operation 11), edited and written on OK.
void EditServerBaseList(ServerDirectory &Directory, const QString &FieldText, int BaseNumber, QWidget *parent);
