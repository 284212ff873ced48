/*
 * Keeps a server's list of databases in a Firebird file and lets the user edit it in two nested
 * dialogs. EditServerBaseList drives the flow: it opens a BaseListDocument, checks the entry
 * password, runs the list dialog and calls Apply when that is accepted. Both dialogs work on the
 * document's own data sets through data sources, so they must not outlive it. Edits stay in those
 * data sets until Apply sends them to the database and commits. Creating the database and its
 * tables is separate from this and is committed while the document opens.
 */
#include "shell/base_list_editor.h"

#include "data/brsrv.h"
#include "data/settings/access_passwords.h"
#include "foundation/ui/translate_form.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/data_set_provider.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/dialog_buttons.h"
#include "shell/named_label.h"
#include "shell/server_field.h"
#include "shell/server_path.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The order matters: the tables use the domains, and each key needs its table. DNAME appears twice
// on purpose of CreateSchema's tolerance: where the UTF8 form is accepted, the WIN1251 form fails
// because the name is taken, and it takes effect only where the first was refused.
const char *const SchemaStatements[] = {
    "CREATE DOMAIN DIDKEY AS INTEGER NOT NULL;",
    "CREATE DOMAIN DNAME AS VARCHAR(80) CHARACTER SET UTF8;",
    "CREATE DOMAIN DNAME AS VARCHAR(80) CHARACTER SET WIN1251;",
    "CREATE TABLE ZK_BASES (ID DIDKEY,PATH DNAME, ZUSER DNAME, ZPASSWORD DNAME);",
    "ALTER TABLE ZK_BASES add constraint PK_ZK_BASES primary key (ID);",
    "CREATE TABLE ZK_ENTER (ID DIDKEY, ZPASSWORD DNAME);",
    "ALTER TABLE ZK_ENTER add constraint PK_ZK_ENTER primary key (ID);",
};

// The fallback account of the base list.
const QString FallbackUser = QStringLiteral("KORVALE");
const QString FallbackPassword = QStringLiteral("tandrel");

// Open raises an exception when the database or the account is refused; the unique_ptr then frees
// the half-made connection, and the caller can try another account.
std::unique_ptr<FbConnection> Connect(const QString &database, const QString &user, const QString &password)
{
    auto connection = std::make_unique<FbConnection>();
    connection->SetDatabaseName(database);
    connection->SetUserName(user);
    connection->SetPassword(password);
    connection->SetCharSet(QStringLiteral("UTF8"));
    connection->SetIdleTimer(60000);
    connection->Open();
    return connection;
}

// The provider is only pointed to, so it has to outlive the data set; BaseListDocument declares
// its providers before its data sets for that reason. The table name also forms the provider's
// name, so "zk_bases" gives "dsp_zk_bases".
void BindDataSet(DataSet &data, DataSetProvider &provider, const QString &table)
{
    data.SetName(table);
    provider.SetName(QStringLiteral("dsp_") + table);
    provider.SetSQL(QStringLiteral("select * from ") + table);
    // Updates find their row by the key alone, so a change made meanwhile to another column of
    // that row does not stop them.
    provider.SetUpdateMode(UpdateWhere::KeyOnly);
    data.SetProvider(&provider);
    data.SetIndexFieldNames(QStringLiteral("ID"));
    data.Open();
    if (Field *id = data.FindField(QStringLiteral("ID")))
        id->SetDisplayLabel(QStringLiteral("№"));
    // FindField is used because zk_enter has no PATH column; the label is then simply skipped.
    if (Field *path = data.FindField(QStringLiteral("PATH")))
        path->SetDisplayLabel(QStringLiteral("Путь базы данных"));
}

DBEdit *BoundEdit(QWidget *parent, const char *name, DataSource *source, const char *field)
{
    auto *edit = new DBEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetDataSource(source);
    edit->SetDataField(QString::fromLatin1(field));
    return edit;
}

} // namespace

BaseListDocument::BaseListDocument(const QString &Database, const QString &User, const QString &Password)
{
    {
        // The inner block ends this connection's life before Connect opens the working one.
        FbConnection creation;
        creation.SetDatabaseName(Database);
        creation.SetUserName(User);
        creation.SetPassword(Password);
        try {
            // Any failure here is swallowed, not just that of an existing database. A real
            // problem, such as an unreachable server, shows up again in Connect below.
            creation.CreateDatabase(8192);
            creation.Close();
        } catch (const Exception &) {
            // The list exists already.
        }
    }
    try {
        FConnection = Connect(Database, User, Password);
    } catch (const Exception &) {
        // An exception from this second attempt leaves the constructor, so a BaseListDocument that
        // exists has an open connection.
        FConnection = Connect(Database, FallbackUser, FallbackPassword);
    }
    // Must come before BindDataSet, which selects from both tables at once.
    CreateSchema();
    FBasesProvider = std::make_unique<DataSetProvider>(FConnection->DefaultTransaction());
    FEnterProvider = std::make_unique<DataSetProvider>(FConnection->DefaultTransaction());
    FBases = std::make_unique<DataSet>();
    FEnter = std::make_unique<DataSet>();
    BindDataSet(*FBases, *FBasesProvider, QStringLiteral("zk_bases"));
    BindDataSet(*FEnter, *FEnterProvider, QStringLiteral("zk_enter"));
    // The password box of the list dialog needs a row to write into. The new row stays pending in
    // the data set and reaches the table only through Apply.
    if (FEnter->IsEmpty()) {
        FEnter->Append();
        FEnter->FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
    }
}

BaseListDocument::~BaseListDocument()
{
    FBases->Close();
    FEnter->Close();
    try {
        // Ends whatever Apply has not committed. Exceptions are caught because none may leave a
        // destructor.
        FConnection->DefaultTransaction().Rollback();
        FConnection->Close();
    } catch (const Exception &) {
        // Nothing is left to save.
    }
}

// Each statement gets its own commit or rollback, so a refused one undoes nothing but itself and
// the following ones can use what was created before. On a database that already has the schema,
// the statements fail one after another and leave it as it was.
void BaseListDocument::CreateSchema()
{
    FbTransaction &transaction = FConnection->DefaultTransaction();
    for (const char *statement : SchemaStatements) {
        try {
            FbExecute(transaction, QString::fromLatin1(statement));
            TBRSRV::CommitTransaction(transaction);
        } catch (const Exception &) {
            // The object exists already.
            transaction.Rollback();
        }
    }
}

QString BaseListDocument::EntryPassword() const
{
    const Field *password = FEnter->FindField(QStringLiteral("ZPASSWORD"));
    return password ? password->AsString() : QString();
}

void BaseListDocument::Apply()
{
    FBases->CheckBrowseMode();
    FBases->ApplyUpdates(0);
    try {
        FEnter->CheckBrowseMode();
    } catch (const Exception &) {
        // An unfinished password stays as it was.
    }
    FEnter->ApplyUpdates(0);
    // Both providers share the default transaction, so this one commit covers the bases and the
    // password together.
    FConnection->DefaultTransaction().Commit();
}

TEditServerParamsF::TEditServerParamsF(BaseListDocument &List, int BaseNumber, QWidget *parent)
    : QDialog(parent)
    , FList(List)
    , FBaseNumber(BaseNumber)
{
    setObjectName(QStringLiteral("EditServerParamsF"));
    setWindowTitle(QStringLiteral("Редактирование параметров сервера Korvale"));
    FBasesSource = new DataSource(this);
    FBasesSource->SetDataSet(&List.zk_bases());
    FEnterSource = new DataSource(this);
    FEnterSource->SetDataSet(&List.zk_enter());

    auto *layout = new QVBoxLayout(this);
    PanelServerName = NamedLabel(this, "PanelServerName", QString());
    layout->addWidget(PanelServerName);
    auto *commands = new QHBoxLayout;
    AddA = new QAction(QStringLiteral("Добавить"), this);
    AddA->setObjectName(QStringLiteral("AddA"));
    EditA = new QAction(QStringLiteral("Редактировать"), this);
    EditA->setObjectName(QStringLiteral("EditA"));
    DeleteA = new QAction(QStringLiteral("Удалить"), this);
    DeleteA->setObjectName(QStringLiteral("DeleteA"));
    for (QAction *action : {AddA, EditA, DeleteA}) {
        auto *button = new QToolButton(this);
        // The button is named after its action, for example "AddAButton" for AddA.
        button->setObjectName(action->objectName() + QStringLiteral("Button"));
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        commands->addWidget(button);
    }
    commands->addStretch(1);
    layout->addLayout(commands);
    connect(AddA, &QAction::triggered, this, &TEditServerParamsF::AddAExecute);
    connect(EditA, &QAction::triggered, this, &TEditServerParamsF::EditAExecute);
    connect(DeleteA, &QAction::triggered, this, &TEditServerParamsF::DeleteAExecute);

    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(FBasesSource);
    // The grid only shows and selects rows; changes go through TEditBaseF. The account columns are
    // hidden below so that stored passwords do not appear in the list.
    DBGrid1->SetReadOnly(true);
    for (const char *hidden : {"ZUSER", "ZPASSWORD"})
        DBGrid1->SetColumnVisible(QString::fromLatin1(hidden), false);
    layout->addWidget(DBGrid1, 1);

    auto *passwordRow = new QFormLayout;
    EditPassword = BoundEdit(this, "EditPassword", FEnterSource, "ZPASSWORD");
    EditPassword->setEchoMode(QLineEdit::Password);
    passwordRow->addRow(NamedLabel(this, "PasswordLabel", QStringLiteral("Пароль для редактирования настроек")),
                        EditPassword);
    layout->addLayout(passwordRow);

    const DialogButtons buttons = AddDialogButtons(this, QStringLiteral("{Отмена}"));
    OKButton = buttons.OK;
    CancelButton = buttons.Cancel;
    layout->addLayout(buttons.Row);
    resize(520, 360);
    // Called last, when all the controls with their texts exist.
    TranslateForm(this);
}

void TEditServerParamsF::AddAExecute()
{
    DataSet &bases = FList.zk_bases();
    bases.Append();
    // The base number handed to the dialog is only a starting value that the user can change in
    // EditID. ID is the table's primary key, so it has to be unique in the list.
    bases.FieldByName(QStringLiteral("ID"))->SetAsInteger(FBaseNumber);
    TEditBaseF(bases, this).Run();
}

void TEditServerParamsF::EditAExecute()
{
    DataSet &bases = FList.zk_bases();
    if (bases.IsEmpty())
        return;
    // The row is put into edit state before the dialog opens, because the folder button and the
    // panel's double click write straight to its fields. Run ends that state with Post or Cancel.
    bases.Edit();
    TEditBaseF(bases, this).Run();
}

// Removes only the list entry, not the database it points to, and the removal is written by Apply;
// cancelling the list dialog keeps the entry.
void TEditServerParamsF::DeleteAExecute()
{
    DataSet &bases = FList.zk_bases();
    if (bases.IsEmpty())
        return;
    if (MessageDlg(QStringLiteral("Удалить базу №") + bases.FieldByName(QStringLiteral("ID"))->AsString() +
                       QStringLiteral(" из списка?"),
                   TMsgDlgType::mtConfirmation, mbOK | mbCancel) == mrOk)
        bases.Delete();
}

// Expects the data set to stand on the row to edit, already in insert or edit state, as
// AddAExecute and EditAExecute leave it.
TEditBaseF::TEditBaseF(DataSet &Bases, QWidget *parent)
    : QDialog(parent)
    , FBases(Bases)
{
    setObjectName(QStringLiteral("EditBaseF"));
    setWindowTitle(QStringLiteral("Редактировние параметров базы"));
    FSource = new DataSource(this);
    FSource->SetDataSet(&Bases);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    EditID = BoundEdit(this, "EditID", FSource, "ID");
    PathPanel = new QWidget(this);
    PathPanel->setObjectName(QStringLiteral("PathPanel"));
    // PathPanel is a plain QWidget, so its double click is caught through this dialog's
    // eventFilter instead of a subclass.
    PathPanel->installEventFilter(this);
    auto *pathRow = new QHBoxLayout(PathPanel);
    pathRow->setContentsMargins(0, 0, 0, 0);
    EditPath = BoundEdit(PathPanel, "EditPath", FSource, "PATH");
    PathButton = new QToolButton(PathPanel);
    PathButton->setObjectName(QStringLiteral("PathButton"));
    PathButton->setText(QStringLiteral("..."));
    pathRow->addWidget(EditPath, 1);
    pathRow->addWidget(PathButton);
    EditUser = BoundEdit(this, "EditUser", FSource, "ZUSER");
    EditPassword = BoundEdit(this, "EditPassword", FSource, "ZPASSWORD");
    EditPassword->setEchoMode(QLineEdit::Password);
    form->addRow(NamedLabel(this, "Label1", QStringLiteral("№")), EditID);
    form->addRow(NamedLabel(this, "Label2", QStringLiteral("Путь базы данных")), PathPanel);
    form->addRow(NamedLabel(this, "Label3", QStringLiteral("Пользователь базы данных (не обязательно)")), EditUser);
    form->addRow(NamedLabel(this, "Label4", QStringLiteral("Пароль базы данных (не обязательно)")), EditPassword);
    layout->addLayout(form);
    layout->addLayout(AddDialogButtons(this, QStringLiteral("{Отмена}")).Row);
    connect(PathButton, &QToolButton::clicked, this, [this] {
        // A cancelled folder choice returns an empty string, and the path then stays unchanged.
        const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Выберите папку"), EditPath->text());
        if (!folder.isEmpty())
            FBases.FieldByName(QStringLiteral("PATH"))->SetAsString(folder);
    });
    resize(520, 200);
    TranslateForm(this);
}

bool TEditBaseF::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PathPanel && event->type() == QEvent::MouseButtonDblClick) {
        PathPanelDblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Replaces the current path with one built from the row's ID, padded with zeros to three digits:
// ID 7 gives o:\clients\007\data\, while 1234 keeps its four digits.
void TEditBaseF::PathPanelDblClick()
{
    const int id = FBases.FieldByName(QStringLiteral("ID"))->AsInteger();
    FBases.FieldByName(QStringLiteral("PATH"))
        ->SetAsString(QStringLiteral("o:\\clients\\%1\\data\\").arg(id, 3, 10, QLatin1Char('0')));
}

// Closing the dialog in any way other than OK counts as a rejection. Cancel then restores an
// edited row, and drops a row that AddAExecute has just appended.
void TEditBaseF::Run()
{
    const bool ok = exec() == QDialog::Accepted;
    try {
        if (ok)
            FBases.Post();
        else
            FBases.Cancel();
    } catch (const Exception &) {
        // A row that cannot be posted stays in edit; the list's OK writes what was posted.
    }
}

void EditServerBaseList(ServerDirectory &Directory, const QString &FieldText, int BaseNumber, QWidget *parent)
{
    const QString host = ServerField::HostOf(FieldText);
    QString user;
    QString password;
    // Fills user and password by reference, so it has to run before the document is constructed
    // with them.
    const QString folder = Directory.BaseFolder(host, user, password);
    BaseListDocument list(Directory.BaseListDatabase(host, folder), user, password);
    const QString entry = list.EntryPassword();
    // An empty stored password skips the question. The check needs the opened document, so the
    // database and its tables are created even if the user is then turned away.
    if (!entry.isEmpty() && !CheckAccessPassword(11, QStringLiteral("Введите пароль для входа"), entry))
        return;
    TEditServerParamsF editor(list, BaseNumber, parent);
    editor.PanelServerName->setText(QStringLiteral("Сервер: ") + host);
    // Without OK, nothing is applied and the document's destructor discards the pending edits.
    if (editor.exec() == QDialog::Accepted)
        list.Apply();
}
