/*
 * Adds, edits, copies and deletes catalogue records and the folders of the two category trees. A
 * table of record kinds ties a dataset to its action names, delete question and database table,
 * and the commands look their kind up there by name. Edit, add and copy put the dataset into an
 * editing state and hand it to an editor; whatever the editor leaves unposted is cancelled when it
 * closes. Folder changes and deletions are applied at once, and a refused one is taken back from
 * the list; a list without a provider is changed in memory only.
 */
#include "catalogue/ui/config_f.h"
#include "catalogue/ui/config_slots.h"
#include "catalogue/ui/edit_record_f.h"

#include "catalogue/category_tree.h"
#include "data/brsrv.h"
#include "data/dmc/dmc.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/bvo_db_tree_view.h"
#include "foundation/ui/dict_u.h"
#include "foundation/utils/keyboard_state.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_statement.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_source.h"

#include <QAction>
#include <QScopeGuard>
#include <QWidget>

namespace {

// Applies the change at once; refused, it is taken back, so the list shows
// what is stored, and the refusal goes on to the command's guard.
void ApplyOrUndo(DataSet &Data)
{
    try {
        Data.ApplyUpdates(0);
    } catch (...) {
        // Works on the whole dataset, so other changes still pending in it are dropped together
        // with the refused one.
        Data.CancelUpdates();
        // Rethrows the original object, which lets DeleteAndApply still recognise EUpdateRefused.
        throw;
    }
}

// A kind of catalogue record with an editor of its own.
struct RecordKind {
    // Key for KindOf and for the registered record editors; the comparison is case-sensitive, so
    // "Furn" and "furn" differ.
    const char *Kind;
    // A pointer to member, resolved against DMC each time a command runs, so the table itself
    // holds no dataset.
    DataSet *TDMC::*Data;
    // For this and the other action names, nullptr means the kind gets neither the action nor its
    // button.
    const char *Edit;
    const char *Add;
    const char *Copy;   // nullptr: not copied
    const char *Delete;
    // The %s takes the value of NameField from the current record.
    const char *DeleteText;
    const char *NameField;
    const char *Table;  // generator and copy source
    bool CopyNamed;     // a copy's NAME gets " копия"
};

const QList<RecordKind> &Kinds()
{
    // Built on first use and never changed afterwards, so the references KindOf returns stay
    // valid.
    static const QList<RecordKind> kinds = {
        {"kompl", &TDMC::kompl, "EditKomplA", "AddKomplA", "CopyKomplA", "DeleteKomplA",
         "{Удалить комплектующую %s из базы?}", "NAME", "kompl", true},
        {"PaneTypes", &TDMC::PaneTypes, "EditPaneA", "AddPaneA", "CopyPanesA", "DeletePaneA",
         "{Удалить стеклопакет %s из базы?}", "NAME", "PaneTypes", true},
        {"Profsys", &TDMC::Profsys, "EditProfA", "AddProfA", "ProfSysCopyA", "DeleteProfA",
         "{Удалить профиль %s из базы?}", "ProfName", "profsys", false},
        {"articuls", &TDMC::articuls, "EditArticulA", "AddArticulA", "CopyProfileA", "DeleteArticulA",
         "{Удалить основной профиль %s из базы?}", "ARTICUL", "articuls", false},
        {"pricl", &TDMC::pricl, "EditPriclA", "AddPriclA", "CopySProfA", "DeletePriclA",
         "{Удалить профиль %s из базы?}", "NAME", "pricl", false},
        {"Rassh", &TDMC::Rassh, "EditRasshA", "AddRasshA", "CopyRashPrA", "DeleteRasshA",
         "{Удалить профиль %s из базы?}", "NAME", "rassh", false},
        {"Furn", &TDMC::Furn, "EditFurnA", "AddFurnA", nullptr, "DeleteFurnA", "{Удалить фурнитуру %s из базы?}",
         "FURN", "furn", false},
        {"Inners", &TDMC::Inners, "EditInnerA", "AddInnerA", "CopyInnersA", "DeleteInnerA", "{Удалить %s из базы?}",
         "NAME", "inners", true},
        // Lamination types go to the generic record editor.
        {"LamTypes", &TDMC::LamTypes, nullptr, nullptr, "CopylamTypesA", nullptr, nullptr, "NAME", "LamTypes", true},
    };
    return kinds;
}

// Objects ("goods") are not in the table and would end in the exception, which is why
// DeleteRecordOfKind deals with them before calling this.
const RecordKind &KindOf(const QString &Kind)
{
    for (const RecordKind &kind : Kinds()) {
        if (Kind == QLatin1String(kind.Kind))
            return kind;
    }
    throw EConfigError(QStringLiteral("{Неизвестный вид записи: %s}"), {Kind});
}

// A field the dataset lacks is skipped silently, unlike with FieldByName, so defaults can be set
// without checking the dataset's columns.
void SetValue(DataSet &Data, const char *Name, const QVariant &Value)
{
    if (Field *field = Data.FindField(QString::fromLatin1(Name)))
        field->SetValue(Value);
}

// Gives 0 for a closed or empty list. AddCategory and AddRecordOfKind store that 0 as PID, which
// for a folder means the root.
int CurrentID(const DataSet &Data)
{
    return Data.Active() && !Data.IsEmpty() ? Data.FieldByName(QStringLiteral("ID"))->AsInteger() : 0;
}

bool Confirmed(const QString &Text)
{
    return MessageDlg(Text, TMsgDlgType::mtConfirmation, mbOK | mbCancel) == mrOk;
}

bool ConfirmedWarning(const QString &Text)
{
    return MessageDlg(Text, TMsgDlgType::mtWarning, mbOK | mbCancel) == mrOk;
}

} // namespace

void TConfigF::AddKindActions()
{
    const ConfigSlots &slots = CatalogueSlots();
    for (const RecordKind &kind : Kinds()) {
        const QString name = QString::fromLatin1(kind.Kind);
        // Asked once, while the actions are made, so editors have to be registered before this
        // runs.
        const bool editor = slots.RecordEditors.contains(name);
        // The name is captured by value because the action outlives the loop variable.
        if (kind.Edit)
            AddAction(kind.Edit, "{Редактировать}", [this, name] { EditRecordOfKind(name); }, editor);
        if (kind.Add)
            AddAction(kind.Add, "{Добавить}", [this, name] { AddRecordOfKind(name); }, editor);
        // Lamination types have no registered editor, but OpenKindEditor sends them to the generic
        // one, so their copy action gets true all the same.
        if (kind.Copy)
            AddAction(kind.Copy, "{Копировать}", [this, name] { CopyRecordOfKind(name); },
                      editor || name == QLatin1String("LamTypes"));
        if (kind.Delete)
            AddAction(kind.Delete, "{Удалить}", [this, name] { DeleteRecordOfKind(name); });
    }
}

void TConfigF::AddKindButtons(QWidget *Page, const QString &Kind)
{
    const RecordKind &kind = KindOf(Kind);
    QStringList names;
    // Names that are nullptr are left out: a kompl page gets four buttons, Furn three without a
    // copy, and LamTypes the copy alone.
    for (const char *name : {kind.Edit, kind.Add, kind.Copy, kind.Delete}) {
        if (name)
            names << QString::fromLatin1(name);
    }
    AddButtons(Page, names);
}

// Leaves the dataset in insert state with the new record current; the caller fills it and then
// posts or cancels it.
void TConfigF::AppendWithID(DataSet &Data, const QString &Table)
{
    Data.Append();
    TBRSRV &module = DMC->Module();
    int id = 0;
    try {
        // The dataset's Tag chooses the way an ID is reserved: 4 and 6 have their own, and every
        // other value, 0 included, goes to ReserveGID.
        switch (Data.Tag()) {
        case 4:
            id = module.ReserveOId(Table, 1);
            break;
        case 6:
            id = module.ReservePId(Table);
            break;
        default:
            id = module.ReserveGID(Table);
            break;
        }
    } catch (const Exception &) {
        // The editor shows the record without an ID; saving it then fails.
        return;
    }
    Data.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
}

// Expects the record to be in edit or insert state already. The guard cancels what the editor did
// not post, on a normal close and on an exception alike.
void TConfigF::OpenKindEditor(const QString &Kind, DataSet &Data)
{
    const auto cancel = qScopeGuard([&Data] { Data.Cancel(); });
    if (Kind == QLatin1String("LamTypes")) {
        // The topic comes from the Tag property of the open page; a page without one gives 0.
        MakeEditRecord(*SourceOf(&Data), QStringLiteral("lamtypes"), PageControlList->currentWidget()->property("Tag").toInt(),
                       QStringLiteral("LamTypesPanel"));
        return;
    }
    // With no editor registered for the kind nothing opens, and the guard discards the prepared
    // record.
    const auto editor = CatalogueSlots().RecordEditors.value(Kind);
    if (editor)
        editor(*this, Data);
}

void TConfigF::EditRecordOfKind(const QString &Kind)
{
    DataSet &data = *(DMC->*KindOf(Kind).Data);
    if (data.IsEmpty())
        return;
    // Has to come before the editor opens, since OpenKindEditor does not change the state itself.
    data.Edit();
    OpenKindEditor(Kind, data);
}

// Defaults are set between appending and opening the editor, so the user sees them and can change
// them.
void TConfigF::AddRecordOfKind(const QString &Kind)
{
    const RecordKind &kind = KindOf(Kind);
    DataSet &data = *(DMC->*kind.Data);
    AppendWithID(data, QString::fromLatin1(kind.Table));
    if (Kind == QLatin1String("kompl")) {
        SetValue(data, "PID", CurrentID(*DMC->KOMLCAT));
    } else if (Kind == QLatin1String("articuls")) {
        SetValue(data, "TT", 7);
        SetValue(data, "DTT", 1);
        // PARENTID is filled only when a profile system is set, and then as text; 0 leaves the
        // field as it was appended.
        if (const int system = Values().ArticulsProfSysID)
            SetValue(data, "PARENTID", QString::number(system));
    } else if (Kind == QLatin1String("pricl")) {
        SetValue(data, "RaSSH", 1);
    } else if (Kind == QLatin1String("Rassh")) {
        SetValue(data, "ALLIGN", 1);
    }
    OpenKindEditor(Kind, data);
}

void TConfigF::CopyRecordOfKind(const QString &Kind)
{
    const RecordKind &kind = KindOf(Kind);
    DataSet &data = *(DMC->*kind.Data);
    if (data.IsEmpty())
        return;
    const QString table = QString::fromLatin1(kind.Table);
    // False means the current row was not found in the database; nothing has been appended then,
    // so there is nothing to cancel.
    if (!AppendCopy(data, table))
        return;
    if (kind.CopyNamed) {
        Field *name = data.FieldByName(QStringLiteral("NAME"));
        // Done before the editor opens, so the user can still change it: "A1" is offered as "A1
        // копия" when the translation leaves the text alone.
        name->SetAsString(name->AsString() + TranslateText(QStringLiteral("{ копия}")));
    }
    if (Kind == QLatin1String("kompl")) {
        // An empty QVariant clears these fields, whereas the Par fields of articuls below are set
        // to the number 0.
        for (const char *name : {"GP1", "GP2", "GP3", "GP4", "GP5"})
            SetValue(data, name, QVariant());
    } else if (Kind == QLatin1String("PaneTypes")) {
        SetValue(data, "OR_ID", 0);
    } else if (Kind == QLatin1String("articuls")) {
        for (const char *name : {"Par1", "Par2", "Par3", "Par4", "Par5"})
            SetValue(data, name, 0);
    }
    OpenKindEditor(Kind, data);
}

// Copies the stored row, not the one in the list, so changes not yet applied are missing from the
// copy. On success the new record is left in insert state for the caller to post or cancel.
bool TConfigF::AppendCopy(DataSet &Data, const QString &Table)
{
    FbStatement query(DMC->Module().IBTransactionG());
    // SQL takes no parameter for a table name, so it is joined into the text; the callers here
    // pass names from Kinds() or a literal. The ID is a true parameter.
    query.Prepare(QStringLiteral("select * from ") + Table + QStringLiteral(" where ID = ?"));
    query.SetParam(0, CurrentID(Data));
    query.Execute();
    if (!query.Fetch())
        return false;
    // The row is held in memory so that the query can be closed before the dataset is touched.
    QList<QPair<QString, QVariant>> values;
    for (int i = 0; i < query.ColumnCount(); ++i)
        values.append({query.Column(i).Name, query.Value(i)});
    query.Close();
    Data.Append();
    // By value, not as text: pictures and packed parameter tables are bytes.
    for (const auto &[name, value] : values) {
        // Columns the dataset does not have are passed over.
        if (Field *field = Data.FindField(name))
            field->SetValue(value);
    }
    // Must follow the loop, which has just copied the source record's own ID. The new one is
    // reserved by ReserveGID whatever the dataset's Tag, unlike in AppendWithID.
    Data.FieldByName(QStringLiteral("ID"))->SetAsInteger(DMC->Module().ReserveGID(Table));
    return true;
}

void TConfigF::CopyDecor()
{
    DataSet &decors = *DMC->fdecors;
    if (decors.IsEmpty() || !AppendCopy(decors, QStringLiteral("FDecors")))
        return;
    // Set up only once a copy exists, so an early return cancels nothing.
    const auto cancel = qScopeGuard([&decors] { decors.Cancel(); });
    MakeEditRecord(*SourceOf(&decors), QStringLiteral("fdecors"), 6070800, QStringLiteral("FDecorsPanel"));
}

void TConfigF::DeleteRecordOfKind(const QString &Kind)
{
    if (Kind == QLatin1String("goods")) {
        DataSet &goods = *DMC->goods;
        if (goods.IsEmpty())
            return;
        if (!ConfirmedWarning(FillPlaceholders(TranslateText(QStringLiteral("{Удалить обект %s из базы?}")),
                                               {goods.FieldByName(QStringLiteral("MAT_NAME"))->AsString()})))
            return;
        bool warnings = true;
        // Objects are deleted by DMC rather than through DeleteAndApply; whether Shift is held is
        // read after the question is answered and passed along.
        DMC->DeleteGood(CurrentID(goods), 0, warnings, IsShiftDown());
        return;
    }
    const RecordKind &kind = KindOf(Kind);
    DataSet &data = *(DMC->*kind.Data);
    if (data.IsEmpty())
        return;
    const QString name = data.FieldByName(QString::fromLatin1(kind.NameField))->AsString();
    // The question holds Cyrillic and must be read as UTF-8; the field and table names are plain
    // ASCII, for which Latin-1 is enough.
    if (!ConfirmedWarning(FillPlaceholders(TranslateText(QString::fromUtf8(kind.DeleteText)), {name})))
        return;
    DeleteAndApply(data);
}

// Deletes the current record without asking; the callers here confirm first.
void TConfigF::DeleteAndApply(DataSet &Data)
{
    Data.Delete();
    // A list without a provider (the dealer clients) changes in memory only.
    if (!Data.Provider())
        return;
    try {
        ApplyOrUndo(Data);
    } catch (const EUpdateRefused &) {
        // By now ApplyOrUndo has put the record back into the list. Exceptions of other types pass
        // through unchanged.
        throw EConfigError(QStringLiteral("{Запись не удалена}"));
    }
}

// --- categories -------------------------------------------------------------

namespace {

// Borrowed pointers for one of the two trees. Copy serves the target picker and the parent
// lookups, so that Folders stays on the folder being moved.
struct CategorySets {
    DataSet *Folders;
    DataSet *Copy;
    TBvoDBTreeView *Tree;
    const char *Table;
};

} // namespace

static CategorySets Categories(TConfigF &Window, bool Goods)
{
    if (Goods)
        return {DMC->goodcat, DMC->goodcat_copy, Window.BvoDBTreeView1, "goodcat"};
    return {DMC->KOMLCAT, DMC->KOMLCAT_copy, Window.BvoDBTreeView2, "komlcat"};
}

// Detaches the source and attaches the same one again, so the tree takes its folders anew after a
// change.
void TConfigF::RebuildTree(TBvoDBTreeView *Tree)
{
    DataSource *source = Tree->MasterSource();
    Tree->SetMasterSource(nullptr);
    Tree->SetMasterSource(source);
}

void TConfigF::AddCategory(bool Goods, bool UnderCurrent)
{
    const CategorySets sets = Categories(*this, Goods);
    QString name = TranslateText(QStringLiteral("{Новый раздел}"));
    if (!InputQuery(TranslateText(QStringLiteral("{Ввод нового имени раздела}")),
                    TranslateText(QStringLiteral("{Введите имя нового раздела}")), name))
        return;
    // Read before appending, because afterwards the new folder is the current record. With folder
    // 12 current, PID becomes 12 under UnderCurrent and 0 otherwise.
    const int parent = UnderCurrent ? CurrentID(*sets.Folders) : 0;
    AppendWithID(*sets.Folders, QString::fromLatin1(sets.Table));
    sets.Folders->FieldByName(QStringLiteral("PID"))->SetAsInteger(parent);
    sets.Folders->FieldByName(QStringLiteral("NAME"))->SetAsString(name);
    // The record must be posted before ApplyOrUndo, which sends posted changes to the database.
    sets.Folders->Post();
    ApplyOrUndo(*sets.Folders);
    RebuildTree(sets.Tree);
}

void TConfigF::DeleteGoodCat()
{
    DeleteCategory(true);
}

void TConfigF::DeleteKomplCat()
{
    DeleteCategory(false);
}

// Refuses a folder that is still in use, asking the database rather than the lists, whose filters
// could hide records.
void TConfigF::DeleteCategory(bool Goods)
{
    const CategorySets sets = Categories(*this, Goods);
    DataSet &folders = *sets.Folders;
    if (folders.IsEmpty())
        return;
    const int id = CurrentID(folders);
    FbTransaction &transaction = DMC->Module().IBTransactionG();
    // The table name is joined into the text and comes from the literals below; the folder's ID
    // goes in as a parameter.
    const auto count = [&transaction, id](const char *Table) {
        return FbSelectValue(transaction,
                             QStringLiteral("select count(*) from %1 where PID = ?").arg(QLatin1String(Table)), {id})
            .toInt();
    };
    if (count(Goods ? "goods" : "kompl") > 0) {
        MessageDlg(TranslateText(QStringLiteral("{В данном разделе есть объекты!}")), TMsgDlgType::mtError, mbOK);
        return;
    }
    // Sub-categories of additions are not counted: the tree shows them at the root then.
    if (Goods && count("goodcat") > 0) {
        MessageDlg(TranslateText(QStringLiteral("{В данном разделе есть подразделы!}")), TMsgDlgType::mtError, mbOK);
        return;
    }
    if (!ConfirmedWarning(FillPlaceholders(TranslateText(QStringLiteral("{Удалить %s из базы?}")),
                                           {folders.FieldByName(QStringLiteral("NAME"))->AsString()})))
        return;
    DeleteAndApply(folders);
    RebuildTree(sets.Tree);
}

void TConfigF::MoveCategory(bool Goods)
{
    const CategorySets sets = Categories(*this, Goods);
    DataSet &folders = *sets.Folders;
    if (folders.IsEmpty())
        return;
    const int id = CurrentID(folders);
    const int target = ShowDictFrm(sets.Copy, nullptr, false, nullptr, QString::fromLatin1(sets.Table), false);
    if (target == -1)
        return;
    // A folder that is not found, or has no parent, gives 0, the root.
    const auto parentOf = [&sets](int ID) {
        return sets.Copy->Lookup(QStringLiteral("ID"), ID, QStringLiteral("PID")).toInt();
    };
    // Follows the parents upwards from the target. When folder 2 is to go into 9, which lies in 5,
    // which lies in 2, the chain 9, 5, 2 meets the moved folder and the move is refused; it would
    // cut the branch off from the root.
    if (IsSelfOrDescendant(target, id, parentOf))
        throw EConfigError(QStringLiteral("{Раздел нельзя перенести в самого себя или в свой подраздел}"));
    SetParent(folders, target);
    RebuildTree(sets.Tree);
}

void TConfigF::MoveCategoryToRoot(bool Goods)
{
    const CategorySets sets = Categories(*this, Goods);
    if (sets.Folders->IsEmpty() || !Confirmed(TranslateText(QStringLiteral("{Перенести раздел в корень списка?}"))))
        return;
    // The root has no record of its own; a PID of 0 puts a folder there.
    SetParent(*sets.Folders, 0);
    RebuildTree(sets.Tree);
}

// Changes the current record of Folders, so the caller must have left it on the folder to move. A
// refused change is undone and the exception goes on, so the callers then skip rebuilding the
// tree.
void TConfigF::SetParent(DataSet &Folders, int Parent)
{
    Folders.Edit();
    Folders.FieldByName(QStringLiteral("PID"))->SetAsInteger(Parent);
    Folders.Post();
    ApplyOrUndo(Folders);
}

// --- generic records --------------------------------------------------------

void TConfigF::EditRecord(DataSource &Source, const QString &Table, int Topic, const QString &Panel)
{
    DataSet &data = *Source.GetDataSet();
    if (data.IsEmpty())
        return;
    data.Edit();
    // Takes the record out of edit state if the editor closes without posting, and also if it
    // throws.
    const auto cancel = qScopeGuard([&data] { data.Cancel(); });
    MakeEditRecord(Source, Table, Topic, Panel);
}

void TConfigF::AddRecord(DataSource &Source, const QString &Table, int Topic, const QString &Panel)
{
    DataSet &data = *Source.GetDataSet();
    // The ID is reserved before the editor opens, so cancelling the new record leaves that number
    // unused.
    AppendWithID(data, Table);
    const auto cancel = qScopeGuard([&data] { data.Cancel(); });
    MakeEditRecord(Source, Table, Topic, Panel);
}

void TConfigF::DeleteRecord(DataSource &Source)
{
    DataSet &data = *Source.GetDataSet();
    if (data.IsEmpty())
        return;
    // NAME is optional here because this serves tables of different shapes; without it the
    // question shows empty quotes.
    const Field *name = data.FindField(QStringLiteral("NAME"));
    if (!ConfirmedWarning(FillPlaceholders(TranslateText(QStringLiteral("{Удалить \"%s\" из базы?}")),
                                           {name ? name->AsString() : QString()})))
        return;
    DeleteAndApply(data);
}

// Blocks until the editor closes, so the callers' cancel guards run after it. The result of exec()
// is not looked at: posting the record is up to the editor.
void TConfigF::MakeEditRecord(DataSource &Source, const QString &, int Topic, const QString &Panel)
{
    TEditRecordF editor(Source, Topic, Panel, this);
    editor.exec();
}
