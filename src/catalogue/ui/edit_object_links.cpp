// The link commands of the object editor: they work on the links of the tab
// last shown.
#include "catalogue/link_buffer.h"
#include "catalogue/object_rules.h"
#include "catalogue/ui/catalogue_pickers.h"
#include "catalogue/ui/config_f.h"
#include "catalogue/ui/config_slots.h"
#include "catalogue/ui/constr_conf_expr_f.h"
#include "catalogue/ui/edit_object_f.h"
#include "data/brsrv.h"
#include "data/dmc/dmc.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/dict_u.h"
#include "foundation/ui/v_db_grid.h"
#include "foundation/utils/keyboard_state.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QLineEdit>
#include <QScopeGuard>

namespace {

// Both texts live at file scope, so they outlast the editor and are offered again at the next
// replacement, in another editor window too. ReplaceLinksAExecute stores them only after both
// prompts were accepted.
QString LastSearchText;
QString LastReplaceText;

Field &F(DataSet &Data, const char *Name)
{
    return *Data.FieldByName(QString::fromLatin1(Name));
}

bool Confirmed(const QString &Text, TMsgDlgType Type = TMsgDlgType::mtConfirmation)
{
    return MessageDlg(Text, Type, mbOK | mbCancel) == mrOk;
}

QString Quoted(const QString &Text)
{
    return QLatin1Char('"') + Text + QLatin1Char('"');
}

// The object of that name in the catalogue list, ignoring case: its ID or 0.
int FindObject(const QString &Name)
{
    // Locate moves the cursor of the shared goods_copy list, and the ID is then read from the row
    // it stopped on. FillLinksAExecute and FillPaneDetails switch the list's filter off before
    // they pass this function on, so that the search covers the whole list.
    DataSet &list = *DMC->goods_copy;
    return list.Locate(QStringLiteral("MAT_NAME"), Name, LocateOption::CaseInsensitive)
               ? list.FieldByName(QStringLiteral("ID"))->AsInteger()
               : 0;
}


} // namespace

// Puts the cursor of the current link set on each selected row in turn and then calls Do, which
// takes no argument and must read the row from FCLinks. With nothing selected Do is not called at
// all.
void TEditObjectF::ForSelectedLinks(const std::function<void()> &Do)
{
    DataSet &links = *FCLinks;
    for (const Bookmark bookmark : FCGrid->SelectedRows()) {
        // A bookmark that no longer leads to a row is passed over, and the rest of the selection
        // is still handled.
        if (!links.BookmarkValid(bookmark))
            continue;
        links.GotoBookmark(bookmark);
        Do();
    }
}

// Params and ConfExpr are written even when empty, while an empty remark or a colour of 0 leaves
// its field untouched. The row goes to the set given in Data, which need not be the one of the tab
// last shown.
void TEditObjectF::AppendLink(DataSet &Data, int Member, const QString &Params, const QString &ConfExpr,
                              const QString &Remark, int ColorID)
{
    Data.Append();
    F(Data, "G_ID").SetAsInteger(Member);
    F(Data, "Params").SetAsString(Params);
    F(Data, "ConfExpr").SetAsString(ConfExpr);
    if (!Remark.isEmpty())
        F(Data, "ZREM").SetAsString(Remark);
    if (ColorID > 0)
        F(Data, "COLORS_ID").SetAsInteger(ColorID);
    Data.Post();
    // Set after the Post, so a Post that throws does not mark the object as changed here.
    FChanged = true;
}

// GoodName is a lookup field in all three sets. Commands that open another object's editor call
// this afterwards, so that new or renamed objects are found by name.
void TEditObjectF::RefreshLookups()
{
    for (DataSet *data : {Links, LinksA, TObjects})
        data->FieldByName(QStringLiteral("GoodName"))->RefreshLookupList();
}

void TEditObjectF::CopyLinksAExecute()
{
    QList<LinkBufferEntry> entries;
    ForSelectedLinks([this, &entries] {
        DataSet &links = *FCLinks;
        entries.append({F(links, "G_ID").AsInteger(), F(links, "COLORS_ID").AsInteger(), F(links, "Params").AsString(),
                        F(links, "ConfExpr").AsString(), F(links, "ZREM").AsString()});
    });
    // An empty selection keeps what was copied before instead of emptying the buffer.
    if (!entries.isEmpty())
        ProgramLinkBuffer().Store(entries);
}

void TEditObjectF::PastLinkAExecute()
{
    // The entries go to the tab shown now, so links copied from the contents can be pasted as
    // substitutions. The buffer holds the colour second, but AppendLink takes it last.
    for (const LinkBufferEntry &entry : ProgramLinkBuffer().Entries())
        AppendLink(*FCLinks, entry.G_ID, entry.Params, entry.ConfExpr, entry.ZREM, entry.COLORS_ID);
}

void TEditObjectF::ReplaceLinksAExecute()
{
    QString search = LastSearchText;
    if (!InputQuery(TranslateText(QStringLiteral("{Ввод искомого текста}")),
                    TranslateText(QStringLiteral("{Введите искомый текст}")), search))
        return;
    QString replacement = LastReplaceText;
    if (!InputQuery(TranslateText(QStringLiteral("{Ввод замены текста}")),
                    TranslateText(QStringLiteral("{Введите замену текста}")), replacement))
        return;
    // Reached only when neither prompt was cancelled. The texts are remembered even if the search
    // text is empty, although nothing is replaced then.
    LastSearchText = search;
    LastReplaceText = replacement;
    if (search.isEmpty())
        return;
    ForSelectedLinks([this, &search, &replacement] {
        DataSet &links = *FCLinks;
        links.Edit();
        for (const char *name : {"Params", "ConfExpr"}) {
            Field &field = F(links, name);
            // Replaces every occurrence with the same letter case: searching "10" with "12" turns
            // "10+10" into "12+12". An empty replacement removes the found text.
            field.SetAsString(field.AsString().replace(search, replacement, Qt::CaseSensitive));
        }
        FSkipCheck[&links] = true;
        links.Post();
    });
}

void TEditObjectF::FillLinksAExecute(bool Asked)
{
    if (Asked && !Confirmed(TranslateText(QStringLiteral("{Заполнить согласно правил автозамены?}"))))
        return;
    QStringList suffixes;
    // Without the catalogue window an empty text still fills each place, so the list has six
    // entries and suffix n stays at index n - 1.
    for (int n = 1; n <= 6; ++n)
        suffixes << (ConfigF ? ConfigF->LaminationSuffix(n) : QString());
    QList<LaminationType> types;
    DataSet &lamination = *DMC->LamTypes;
    for (lamination.First(); !lamination.Eof(); lamination.Next())
        types.append({F(lamination, "CODE").AsInteger(), F(lamination, "NAME").AsString()});
    SaveFilterState(*DMC->goods_copy, true);
    // The guard puts the list's filter back on every way out, including an exception from a lookup
    // or from a Post.
    const auto restore = qScopeGuard([] { RestoreFilterState(*DMC->goods_copy); });
    DMC->goods_copy->SetFiltered(false);
    // LaminationLinks runs to its end before the first row is appended. The links go to LinksA
    // whichever tab is shown.
    for (const FilledLink &link : LaminationLinks(F(*goods, "MAT_NAME").AsString(), suffixes, types, FindObject))
        AppendLink(*LinksA, link.G_ID, link.Params, link.ConfExpr);
}

void TEditObjectF::FillPaneDetails()
{
    SaveFilterState(*DMC->goods_copy, true);
    const auto restore = qScopeGuard([] { RestoreFilterState(*DMC->goods_copy); });
    DMC->goods_copy->SetFiltered(false);
    for (const GlassUnitMember &member : GlassUnitMembers(F(*goods, "MAT_NAME").AsString(), FindObject)) {
        // A member whose name was not found carries the ID 0. It is reported and skipped, and the
        // members after it are still added to Links.
        if (member.G_ID == 0) {
            MessageDlg(FillPlaceholders(TranslateText(QStringLiteral("{Объект %s не найден!}")), {Quoted(member.Name)}),
                       TMsgDlgType::mtError, mbOK);
            continue;
        }
        AppendLink(*Links, member.G_ID, QString(), QString());
    }
}

void TEditObjectF::GoToMember()
{
    if (!FCLinks || FCLinks->IsEmpty() || F(*FCLinks, "G_ID").AsInteger() == 0 || !ConfigF)
        return;
    // The row is posted again below without a field being written, only after the lookups were
    // refreshed. The earlier flag is put back so that visiting a member does not count as a change
    // of this object.
    const bool changed = FChanged;
    ConfigF->EditObjectOf(F(*FCLinks, "G_ID").AsInteger());
    RefreshLookups();
    FCLinks->Edit();
    FSkipCheck[FCLinks] = true;
    FCLinks->Post();
    FChanged = changed;
}

void TEditObjectF::AddMembers()
{
    DataSet &list = *DMC->goods_copy;
    TDictFrm picker(DMC->goodcat_copy, &list, this);
    picker.setWindowTitle(TranslateText(QStringLiteral("{Объекты}")));
    picker.DBGrid1->SetMultiSelect(true);
    if (picker.exec() != QDialog::Accepted) {
        // Cancelling the picker with Ctrl held copies the object of the current link instead of
        // adding one.
        if (IsCtrlDown())
            CopyMemberObject();
        return;
    }
    // The IDs are gathered before the first append, so appending links cannot disturb the walk
    // through the picker's rows.
    QList<int> chosen;
    for (const Bookmark bookmark : picker.DBGrid1->SelectedRows()) {
        list.GotoBookmark(bookmark);
        chosen << F(list, "ID").AsInteger();
    }
    // With no row selected in the grid, the picker's own ID serves as the single choice.
    if (chosen.isEmpty() && picker.ID > 0)
        chosen << picker.ID;
    for (const int id : chosen)
        AppendLink(*FCLinks, id, QString(), QString());
}

// Without Ctrl only the link row is deleted. With Ctrl the member object itself is deleted from
// the base, and the state of Shift is handed on to DeleteGood.
void TEditObjectF::DeleteLink()
{
    DataSet &links = *FCLinks;
    if (links.IsEmpty())
        return;
    const QString name = Quoted(F(links, "GoodName").AsString());
    if (!IsCtrlDown()) {
        if (Confirmed(FillPlaceholders(TranslateText(QStringLiteral("{Удалить объект %s из содержимого?}")), {name}))) {
            links.Delete();
            FChanged = true;
        }
        return;
    }
    if (!Confirmed(FillPlaceholders(TranslateText(QStringLiteral("{Удалить объект %s из базы?}")), {name})))
        return;
    bool warnings = true;
    const int member = F(links, "G_ID").AsInteger();
    // A result of 0 ends the command before anything is saved or reloaded.
    if (DMC->DeleteGood(member, FGoodID, warnings, IsShiftDown()) == 0)
        return;
    // Save raises when something is refused, so the reload happens only after a successful save.
    // It uses EditedObjectID, the object saved last.
    Save();
    LoadGood(EditedObjectID);
}

void TEditObjectF::NewMemberObject()
{
    if (!ConfigF)
        return;
    ConfigF->EditObjectOf(0);
    // The nested editor leaves its result in EditedObjectID; zero or less means that no object was
    // saved, so no link is added.
    if (EditedObjectID <= 0)
        return;
    const int created = EditedObjectID;
    // The goods list is refreshed first, then the lookups, and the link is appended last, so that
    // its name can be found.
    DMC->GoodsSmartRefresh();
    RefreshLookups();
    AppendLink(*FCLinks, created, QString(), QString());
}

void TEditObjectF::CopyMemberObject()
{
    const auto copy = CatalogueSlots().Commands.value(QStringLiteral("CopyObjectA"));
    if (!copy || !ConfigF || FCLinks->IsEmpty())
        return;
    DataSet &list = *DMC->goods;
    SaveFilterState(list, true);
    // The filter is restored by hand right after the copy, before the lists are refreshed. The
    // flag keeps the guard from restoring it a second time, while early returns and exceptions
    // still rely on the guard.
    bool restored = false;
    const auto restore = qScopeGuard([&] {
        if (!restored)
            RestoreFilterState(list);
    });
    list.SetFiltered(false);
    // The copy command receives only the catalogue window, so the shared goods list must stand on
    // the member to be copied.
    if (!list.Locate(QStringLiteral("ID"), F(*FCLinks, "G_ID").AsInteger()))
        return;
    copy(*ConfigF);
    RestoreFilterState(list);
    restored = true;
    if (EditedObjectID <= 0)
        return;
    const int created = EditedObjectID;
    DMC->GoodsSmartRefresh();
    RefreshLookups();
    DataSet &links = *FCLinks;
    // The new link takes over the parameters, condition, remark and colour of the current link;
    // only the member differs. The values are read as arguments, before AppendLink moves the
    // cursor to the new row.
    AppendLink(links, created, F(links, "Params").AsString(), F(links, "ConfExpr").AsString(),
               F(links, "ZREM").AsString(), F(links, "COLORS_ID").AsInteger());
}

void TEditObjectF::SetLinksColor(int ColorID)
{
    ForSelectedLinks([this, ColorID] {
        FCLinks->Edit();
        // Unlike AppendLink, this writes a colour of 0 as well.
        F(*FCLinks, "COLORS_ID").SetAsInteger(ColorID);
        FCLinks->Post();
    });
}

// Replaces the command of both link sets, so they show the links of all objects and not just those
// of this one. Both read the same table and are told apart by filter alone; a row without ZTYPE
// counts as content.
void TEditObjectF::ShowAllLinks()
{
    const auto reopen = [](DataSet &Data, const QString &Filter) {
        Data.DisableControls();
        const auto enable = qScopeGuard([&Data] { Data.EnableControls(); });
        Data.Close();
        Data.SetCommandText(QStringLiteral("select * from links"));
        Data.ClearParams();
        Data.Open();
        Data.SetFilter(Filter);
        Data.SetFiltered(true);
    };
    reopen(*Links, QStringLiteral("ZTYPE=0 OR (ZTYPE is NULL)"));
    reopen(*LinksA, QStringLiteral("ZTYPE=1"));
    GridLinks->SelectAllRows();
    GridLinksA->SelectAllRows();
}

bool TEditObjectF::ConfirmUsagesChange(const QString &Question)
{
    // a change of every usage is reached with Shift only and cannot be undone
    return IsShiftDown() && Confirmed(TranslateText(Question), TMsgDlgType::mtWarning);
}

void TEditObjectF::RunUsagesStatement(const QString &Sql, const QVariantMap &Params)
{
    // A row still being edited is posted and all pending changes are applied first, so the
    // statement works on the stored state of the links.
    if (TObjects->State() != DataSetState::Browse)
        TObjects->Post();
    ApplyAll();
    DataSet &query = *DMC->wq;
    query.Close();
    query.SetCommandText(Sql);
    query.ClearParams();
    for (auto it = Params.cbegin(); it != Params.cend(); ++it)
        query.SetParam(it.key(), it.value());
    // Bound after the caller's parameters, so g_id is this object whatever Params holds. Each
    // statement passed in must therefore use :g_id.
    query.SetParam(QStringLiteral("g_id"), FGoodID);
    query.Execute();
    // Once committed, the change stays even if the editor is then cancelled.
    TBRSRV::CommitTransaction(DMC->Module().IBTransactionG());
    ObjectEditorSaved = true;
    TObjects->Refresh();
}

void TEditObjectF::DeleteAllUsages()
{
    if (!ConfirmUsagesChange(QStringLiteral("{Удалить все ссылки на данный обект? Операция восстановлению не подлежит.}")))
        return;
    RunUsagesStatement(QStringLiteral("delete from links where g_id=:g_id"));
}

void TEditObjectF::ReplaceAllUsages()
{
    if (!ConfirmUsagesChange(QStringLiteral("{Заменить все ссылки на данный обект? Операция восстановлению не подлежит.}")))
        return;
    const int target = PickCatalogueObject(TranslateText(QStringLiteral("{Объекты}")));
    if (target <= 0)
        return;
    // With this object 5 and target 8, every link row with g_id 5 gets g_id 8.
    RunUsagesStatement(QStringLiteral("update links set g_id=:target where g_id=:g_id"),
                       {{QStringLiteral("target"), target}});
}

void TEditObjectF::SetKindPreset(int Index)
{
    struct Preset {
        const char *Params, *Expr;
        double Type;
        const char *Unit;
    };
    // nullptr leaves the field as it is; an empty text clears it.
    static const Preset presets[] = {
        {"Кво", "[Кво]", 1, "шт."},
        {"Длина", "[Длина]", 1000, "пог.м."},
        {"Ширина,Высота", "[Ширина]*[Высота]", 1000000, "кв.м."},
        {"ШСФ,ВСФ,ТипОткрывания,КодОткрывания,Штульп", "", 0, nullptr},
        {nullptr, "", 0, nullptr},
    };
    // Index must be 0 to 4, following the table's order. Index 4 keeps Params and EDIZM but clears
    // MAT_EXPR and Mat_type, since a Type of 0 stands for an empty field.
    const Preset &preset = presets[Index];
    // A row that is already being inserted or edited stays in that state.
    if (goods->State() == DataSetState::Browse)
        goods->Edit();
    if (preset.Params)
        F(*goods, "Params").SetAsString(QString::fromUtf8(preset.Params));
    F(*goods, "MAT_EXPR").SetAsString(QString::fromUtf8(preset.Expr));
    if (preset.Type > 0)
        F(*goods, "Mat_type").SetAsFloat(preset.Type);
    else
        F(*goods, "Mat_type").Clear();
    if (preset.Unit)
        F(*goods, "EDIZM").SetAsString(QString::fromUtf8(preset.Unit));
}

void TEditObjectF::AppendNameSuffix(const QString &Suffix)
{
    // Starts from the text in the edit box, so a name typed but not yet stored in the field is
    // kept.
    F(*goods, "MAT_NAME").SetAsString(NameEdit->text() + Suffix);
}

// Text is both the starting condition and the result; it stays as it was when the builder is
// cancelled.
bool TEditObjectF::ComposeCondition(QString &Text)
{
    TConstrConfExprF builder(this);
    builder.EditConfExpr->setText(Text);
    if (builder.exec() != QDialog::Accepted)
        return false;
    Text = builder.EditConfExpr->text();
    return true;
}
