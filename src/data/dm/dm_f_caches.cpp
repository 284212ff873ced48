/*
 * Rebuilds the session cache tree from the catalogue data sets and reloads the whole calculation
 * base when its update marker has moved. IfRefreshCalcBase compares two markers and, on a
 * difference, runs RefreshCalcBase, which reopens the data sets and then lets MakeTableCache fill
 * the cache from them. The walks over accessories, articles and pane types share two variable
 * lists, KUParams/GVars and KUParams/PVars, so these are emptied before the first walk and grouped
 * after the last. The user interface is reached through optional hooks, each tested before its
 * call.
 */
#include "data/dm/dm_f.h"

#include "data/brsrv.h"
#include "data/dm/session_cache.h"
#include "data/maintenance/check_updates_thread.h"
#include "data/maintenance/writer_threads.h"
#include "data/regions_key.h"
#include "data/settings/settings_values.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/dataset/xml_data_set.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/number_text.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDM)

namespace {

// The price-group codes of the price groups 1 and 3 to 9, in the order the
// codes are looked up; a later match overrides an earlier one.
constexpr std::pair<int, int> SymbolCodes[] = {{1, -1}, {3, -2}, {4, -5}, {5, -6}, {6, -7}, {7, -8}, {8, -9}, {9, -10}};
// "всегда 0": no price group.
constexpr int NoPriceGroup = -3;

// Walks the path one name at a time from the cache root, so "KUParams/GVars" is the item GVars
// inside KUParams. Callers use the result unchecked and rely on NamedItem to supply an item for a
// name that is not there yet.
TXMLItem *CacheItem(const QString &path)
{
    TXMLItem *item = SessionCacheDoc().Root();
    for (const QString &name : path.split(QLatin1Char('/')))
        item = item->NamedItem(name);
    return item;
}

// Drops children and text but keeps the item itself in the tree. The walks append with New, so a
// list that was not emptied first would hold the entries of the previous run as well.
TXMLItem *EmptyCacheItem(const QString &path)
{
    TXMLItem *item = CacheItem(path);
    item->Clear();
    item->SetText(QString());
    return item;
}

// A catalogue row's parameter tree (stored unscrambled); a tree that cannot
// be read counts as none.
void ReadParameters(DataSet &DS, TECXMLParser &Tree)
{
    // Callers reuse one tree for all rows, so it is cleared first; otherwise a row could take over
    // the parameters of the row before it.
    Tree.Clear();
    try {
        LoadFromBlob(Tree, *DS.FieldByName(QStringLiteral("KUParams")), 0, 0, 0);
    } catch (const Exception &error) {
        qCWarning(lcDM).noquote() << DS.Name() << DS.FieldByName(QStringLiteral("ID"))->AsInteger()
                                  << "parameters unreadable:" << error.Message();
        // A failure can come halfway through the tree, so whatever was read up to then is dropped
        // and the walk goes on with the next row.
        Tree.Clear();
    }
}

// Appends to what Target already holds; nothing is cleared or merged here, and items of the same
// name stay separate.
void CopyChildren(TXMLItem &Target, const TXMLItem &Source)
{
    for (int i = 0; i < Source.SubItemCount(); ++i)
        Target.New(Source.SubItems(i)->Name())->CopyFrom(Source.SubItems(i));
}

// One variable a parameter declares: its name in upper case and its owner.
void AddVariable(TXMLItem &Variables, TXMLItem &Parameter, const QString &OwnerField, const QString &Owner)
{
    // New rather than NamedItem, because a variable declared by several owners needs one entry for
    // each. The upper-case name lets the later grouping by NAME bring together spellings that
    // differ only in case.
    TXMLItem *variable = Variables.New(QStringLiteral("Var"));
    variable->NamedItem(QStringLiteral("Name"))->SetText(Parameter.NamedItem(QStringLiteral("NAME"))->Text().toUpper());
    variable->NamedItem(OwnerField)->SetText(Owner);
}

// The meaning depends on the table. For accessories 1 leads to GVars and 2 to PVars; for articles
// only 1 counts; for pane types 0 leads to PVars and any other value marks a template.
int Scope(TXMLItem &Parameter)
{
    return Parameter.NamedItem(QStringLiteral("Scope"))->AsInteger();
}

// Fills a cache from every row of the data set, each record named by its
// field Key and numbered in Position; the data set keeps its record.
void CacheRows(TXMLItem &Cache, DataSet &DS, const QString &Key, const QString &Position)
{
    Cache.Clear();
    // Loading walks the data set, so the current ID is noted first and located again afterwards.
    // An empty data set has no record to read and gives 0.
    const int id = DS.IsEmpty() ? 0 : DS.FieldByName(QStringLiteral("ID"))->AsInteger();
    LoadFromDataSet(Cache, DS);
    DS.Locate(QStringLiteral("ID"), id);
    for (int i = 0; i < Cache.SubItemCount(); ++i) {
        TXMLItem *record = Cache.SubItems(i);
        // The number is the record's place in the loaded order, counted from 0. An empty Position
        // leaves the records unnumbered, as for Colors.
        if (!Position.isEmpty())
            record->NamedItem(Position)->SetAsInteger(i);
        record->SetName(record->NamedItem(Key)->Text());
    }
}

// Walks a data set without its filter and puts filter and record back after.
class UnfilteredWalk {
public:
    explicit UnfilteredWalk(DataSet &DS)
        : FDataSet(DS)
    {
        // The destructor restores the state even when the walk throws. The data set is held by
        // reference and has to outlive this object.
        SaveFilterState(DS, true);
    }
    ~UnfilteredWalk() { RestoreFilterState(FDataSet); }
    // A copy would restore the saved filter state a second time, so copying is ruled out.
    UnfilteredWalk(const UnfilteredWalk &) = delete;
    UnfilteredWalk &operator=(const UnfilteredWalk &) = delete;

private:
    DataSet &FDataSet;
};

// Closes the progress window at the end of a refresh, also after a failure.
class ProgressWindow {
public:
    explicit ProgressWindow(const QString &Caption)
    {
        if (TDM::Hooks().ShowProgress)
            TDM::Hooks().ShowProgress(Caption);
        Set(0);
    }
    ~ProgressWindow()
    {
        if (TDM::Hooks().CloseProgress)
            TDM::Hooks().CloseProgress();
    }
    ProgressWindow(const ProgressWindow &) = delete;
    ProgressWindow &operator=(const ProgressWindow &) = delete;
    // Static, so that RefreshCalcBase can report progress without touching the object, which
    // exists for its constructor and destructor.
    static void Set(int Position)
    {
        if (TDM::Hooks().SetProgress)
            TDM::Hooks().SetProgress(Position);
    }
};

// The optional digits leave no trailing zeros: 3 becomes "3", not "3.00".
QString NumberText(double Value)
{
    return FormatFloat(QStringLiteral("0.##############"), Value);
}

} // namespace

void TDM::MakeTableCache()
{
    QStringList names;
    // The names come first because AddPersonalAccessories needs them to turn price group numbers
    // into codes.
    FillRGroups(names);
    CacheTypes();
    for (const char *path : {"KUParams/GVars", "KUParams/PVars", "AUParams", "OfferOptions", "OfferOptionsGroups"})
        EmptyCacheItem(QLatin1String(path));
    EmptyCacheItem(QStringLiteral("is7Tip"))->SetAsBoolean(false);
    {
        // The filter has to be off: komplFilterRecord turns away TIP 11, so CacheAccessories would
        // never meet the offer options. The personal accessories are appended after that walk and
        // therefore do not enter the variable lists in this pass. The block ends here so that the
        // filter is back before the articles are walked.
        const UnfilteredWalk walk(*kompl);
        CacheAccessories();
        AddPersonalAccessories(names);
    }
    CacheArticles();
    CachePaneTypes();

    // Grouping waits until all walks are done. GVars is fed by accessories and articles, PVars by
    // accessories and pane types; entries added after the grouping would stand outside the groups.
    CacheItem(QStringLiteral("KUParams/GVars"))->Group(QStringLiteral("NAME"), {}, {}, {}, {});
    CacheItem(QStringLiteral("KUParams/PVars"))->Group(QStringLiteral("NAME"), {}, {}, {}, {});
    TXMLItem *options = CacheItem(QStringLiteral("OfferOptions"));
    // Sorted before the copy, so that the grouped list starts from the same order. The grouping
    // works on the copy and leaves OfferOptions as a flat list.
    options->Sort(QStringLiteral("SortID:N"));
    TXMLItem *groups = CacheItem(QStringLiteral("OfferOptionsGroups"));
    CopyChildren(*groups, *options);
    groups->Group(QStringLiteral("MAT"), {}, {}, {}, {});

    // The keys "0" to "3" are the numbers under which the names are looked up. The first three
    // texts are fixed, the fourth comes from the settings.
    TXMLItem *sides = EmptyCacheItem(QStringLiteral("LamNames"));
    sides->NamedItem(QStringLiteral("0"))->SetText(TranslateText(QStringLiteral("{Наружная}")));
    sides->NamedItem(QStringLiteral("1"))->SetText(TranslateText(QStringLiteral("{Внутренняя}")));
    sides->NamedItem(QStringLiteral("2"))->SetText(TranslateText(QStringLiteral("{Двухсторонняя}")));
    sides->NamedItem(QStringLiteral("3"))->SetText(TranslateText(Values().Text(38)));
    CacheRegions();
}

// Fills Names and the RGroups table alike, so that a group's ID is also its index in Names.
// NameToSymbolCode depends on this.
void TDM::FillRGroups(QStringList &Names)
{
    CreateMemoryDataSet(*RGroups);
    Names = {QStringLiteral("всегда 0")};
    for (int n = 1; n <= 9; ++n) {
        const QString &name = Values().Text(1000 + n);
        // An unnamed group keeps its place as "-" instead of being left out. If group 4 has no
        // name, group 5 still has index 5.
        Names << (name.isEmpty() || n == 2 ? QStringLiteral("-") : name);
    }
    for (int id = 0; id < Names.size(); ++id) {
        AppendRecord(*RGroups, [&] {
            RGroups->FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
            RGroups->FieldByName(QStringLiteral("NAME"))->SetAsString(Names.at(id));
        });
    }
}

// Compares Index with the place of each coded group's name in Names. If group 3 has a name that no
// other group shares, Index 3 matches at the pair {3, -2} and gives -2. Index 0 matches no coded
// group as long as none bears the name of entry 0, and gives -3.
int TDM::NameToSymbolCode(int Index, const QStringList &Names) const
{
    int code = NoPriceGroup;
    for (const auto &[group, symbol] : SymbolCodes) {
        if (Index == Names.indexOf(Config.Values().Text(1000 + group)))
            code = symbol;
    }
    return code;
}

void TDM::CacheTypes()
{
    // Both lists are rebuilt from the cache below, so old entries are removed first.
    ConstrKindNames.clear();
    FConstrTypeK.clear();
    RefilterKeepID(*constrtypes, true);
    TXMLItem *types = CacheItem(QStringLiteral("ConstrTypes"));
    // The number written to F is the same index that ConstrKindNames and SetConstrTypeK use in the
    // loop below. All three must keep the order of the cached records.
    CacheRows(*types, *constrtypes, QStringLiteral("Name"), QStringLiteral("F"));
    for (int i = 0; i < types->SubItemCount(); ++i) {
        ConstrKindNames << types->SubItems(i)->Name();
        SetConstrTypeK(i, types->SubItems(i)->NamedItem(QStringLiteral("K"))->AsFloat());
    }
    RefilterKeepID(*Utypes, true);
    CacheRows(*CacheItem(QStringLiteral("UTypes")), *Utypes, QStringLiteral("ID"), QStringLiteral("UT"));
    CacheRows(*CacheItem(QStringLiteral("Colors")), *Colors, QStringLiteral("ID"), QString());
}

// One pass serves several caches: offer options from TIP 11, the is7Tip flag from TIP 7, and the
// variables declared by accessories of every type. The filter must already be off, as the caller
// sees to.
void TDM::CacheAccessories()
{
    TXMLItem *options = CacheItem(QStringLiteral("OfferOptions"));
    TXMLItem *globals = CacheItem(QStringLiteral("KUParams/GVars"));
    TXMLItem *positions = CacheItem(QStringLiteral("KUParams/PVars"));
    TXMLItem *is7Tip = CacheItem(QStringLiteral("is7Tip"));
    TECXMLParser tree;
    for (kompl->First(); !kompl->Eof(); kompl->Next()) {
        const int tip = kompl->FieldByName(QStringLiteral("TIP"))->AsInteger();
        const QString id = kompl->FieldByName(QStringLiteral("ID"))->AsString();
        const QString name = kompl->FieldByName(QStringLiteral("NAME"))->AsString();
        TXMLItem *option = nullptr;
        if (tip == 11) {
            // The record is named by its ID with a K in front, so ID 15 becomes "K15". For other
            // types option stays null, and the parameter loop tests it before copying.
            option = options->New(QStringLiteral("K") + id);
            LoadRecordFromDataSet(*option, *kompl);
        }
        // The first accessory of type 7 that the accessory filter admits decides.
        if (tip == 7 && !is7Tip->AsBoolean()) {
            komplcat->Locate(QStringLiteral("ID"), kompl->FieldByName(QStringLiteral("PID"))->Value());
            // The filter is off during the walk, so its function is asked directly. It judges by
            // the profile system that is current now, and so the flag holds for that system.
            is7Tip->SetAsBoolean(komplFilterRecord(*kompl));
            // Kid is overwritten until a row is admitted. With rows 4 (refused), 9 (admitted) and
            // 12, all of type 7, it ends as 9 and row 12 is no longer looked at. If none is
            // admitted, it names the last one tried while the flag stays false.
            is7Tip->NamedItem(QStringLiteral("Kid"))->SetText(id);
        }
        ReadParameters(*kompl, tree);
        TXMLItem *parameters = tree.Root();
        for (int i = 0; i < parameters->SubItemCount(); ++i) {
            TXMLItem *parameter = parameters->SubItems(i);
            // Scope 1 goes to the global list and, for an offer option, also into the option's own
            // GVars. Scope 2 goes to the position list; other values are not listed.
            if (Scope(*parameter) == 1) {
                AddVariable(*globals, *parameter, QStringLiteral("KomplName"), name);
                if (option)
                    option->NamedItem(QStringLiteral("GVars"))->New(parameter->Name())->CopyFrom(parameter);
            } else if (Scope(*parameter) == 2) {
                AddVariable(*positions, *parameter, QStringLiteral("KomplName"), name);
            }
        }
    }
}

void TDM::AddPersonalAccessories(const QStringList &Names)
{
    // A user without accessories of their own gets no extra category either, since the return
    // comes before it is created.
    TXMLItem *own = UserConfigDoc().Root()->NamedItem(QStringLiteral("User_Kompl"));
    if (own->SubItemCount() == 0)
        return;
    // They live in memory only: the refresh drops them before it reopens.
    constexpr int Category = 10000;
    if (!komplcat->Locate(QStringLiteral("ID"), Category))
        AppendRecord(*komplcat, [&] {
            komplcat->FieldByName(QStringLiteral("ID"))->SetAsInteger(Category);
            komplcat->FieldByName(QStringLiteral("PID"))->SetAsInteger(0);
            komplcat->FieldByName(QStringLiteral("SortID"))->SetAsInteger(Category);
            komplcat->FieldByName(QStringLiteral("NAME"))
                ->SetAsString(TranslateText(QStringLiteral("{Пользовательские}")));
        });
    for (int i = 0; i < own->SubItemCount(); ++i) {
        TXMLItem *u = own->SubItems(i);
        // Turns the user's positive numbers into negative IDs below -10000, apart from positive
        // catalogue IDs. ID 5 becomes -10005, and SORTID is its negation, 10005.
        const int id = -u->NamedItem(QStringLiteral("ID"))->AsInteger() - Category;
        // An ID that is already in the table is left as it is, so a repeated entry in the user's
        // list adds no second record.
        if (kompl->Locate(QStringLiteral("ID"), id))
            continue;
        const double pl = u->NamedItem(QStringLiteral("PL"))->AsFloat();
        const double pq = u->NamedItem(QStringLiteral("PQ"))->AsFloat();
        const double length = u->NamedItem(QStringLiteral("MLENGTH"))->AsFloat();
        const double quantity = u->NamedItem(QStringLiteral("MQTY"))->AsFloat();
        QString name = u->NamedItem(QStringLiteral("Name"))->Text();
        // The prices become part of the name: PL 120 with MLENGTH 30 adds " (120 + 30 / м.п.)". PQ
        // and MQTY add a like suffix for pieces, and an entry with both prices gets both. The
        // extended name is stored in NAME, MAT and ZDESC.
        if (pl > 0)
            name += QStringLiteral(" (") + NumberText(pl) + QStringLiteral(" + ") + NumberText(length) +
                    QStringLiteral(" / м.п.)");
        if (pq > 0)
            name += QStringLiteral(" (") + NumberText(pq) + QStringLiteral(" + ") + NumberText(quantity) +
                    QStringLiteral(" / шт.)");
        // A positive PL decides the type: TIP is 1 and MAXL is set. Otherwise TIP is 2, also when
        // neither price is given.
        AppendRecord(*kompl, [&] {
            const auto set = [this](const char *field, const QVariant &value) {
                kompl->FieldByName(QLatin1String(field))->SetValue(value);
            };
            set("ID", id);
            set("PID", Category);
            set("SORTID", -id);
            set("TIP", pl > 0 ? 1 : 2);
            if (pl > 0)
                set("MAXL", 10000.0);
            set("MQTY", quantity);
            set("MPERCENT", u->NamedItem(QStringLiteral("MPERCENT"))->AsFloat());
            set("MLENGTH", length);
            set("PQ", pq);
            set("PL", pl);
            set("NAME", name);
            set("MAT", name);
            set("ZDESC", name);
            set("DEMONT", double(NameToSymbolCode(u->NamedItem(QStringLiteral("RGROUP_ID"))->AsInteger(), Names)));
        });
    }
}

void TDM::CacheArticles()
{
    const UnfilteredWalk walk(*articuls);
    // AUParams was emptied by MakeTableCache and is not emptied here, so this method has to run
    // after that step.
    TXMLItem *articles = CacheItem(QStringLiteral("AUParams"));
    TXMLItem *globals = CacheItem(QStringLiteral("KUParams/GVars"));
    TECXMLParser tree;
    for (articuls->First(); !articuls->Eof(); articuls->Next()) {
        ReadParameters(*articuls, tree);
        TXMLItem *article = articles->NamedItem(articuls->FieldByName(QStringLiteral("ID"))->AsString());
        CopyChildren(*article, *tree.Root());
        // Every article gets these two entries from its columns WR and W5, even without parameters
        // of its own. They are written after the copy, so the column values win over a declared
        // parameter of the same name.
        TXMLItem *size = article->NamedItem(QStringLiteral("Габарит"));
        size->NamedItem(QStringLiteral("NAME"))->SetText(QStringLiteral("ГАБАРИТ"));
        size->NamedItem(QStringLiteral("Value"))->SetAsFloat(articuls->FieldByName(QStringLiteral("WR"))->AsFloat());
        TXMLItem *bead = article->NamedItem(QStringLiteral("Штапик"));
        bead->NamedItem(QStringLiteral("NAME"))->SetText(QStringLiteral("ШТАПИК"));
        bead->NamedItem(QStringLiteral("Value"))->SetAsFloat(articuls->FieldByName(QStringLiteral("W5"))->AsFloat());
        const QString code = articuls->FieldByName(QStringLiteral("ARTICUL"))->AsString();
        TXMLItem *parameters = tree.Root();
        // Reads the article's own tree, not the cached item, so the two added entries are not
        // taken for global variables. The article code goes under KomplName, the same owner field
        // that accessories use.
        for (int i = 0; i < parameters->SubItemCount(); ++i) {
            if (Scope(*parameters->SubItems(i)) == 1)
                AddVariable(*globals, *parameters->SubItems(i), QStringLiteral("KomplName"), code);
        }
    }
}

// Splits each pane type's parameters by Scope: those with 0 are cached under PUParams and listed
// in PVars, the rest only mark the unit in PTemplates.
void TDM::CachePaneTypes()
{
    const UnfilteredWalk walk(*panetypes);
    TXMLItem *positions = CacheItem(QStringLiteral("KUParams/PVars"));
    TXMLItem *templates = EmptyCacheItem(QStringLiteral("PTemplates"));
    TXMLItem *units = EmptyCacheItem(QStringLiteral("PUParams"));
    TECXMLParser tree;
    for (panetypes->First(); !panetypes->Eof(); panetypes->Next()) {
        ReadParameters(*panetypes, tree);
        const QString id = panetypes->FieldByName(QStringLiteral("ID"))->AsString();
        const QString name = panetypes->FieldByName(QStringLiteral("NAME"))->AsString();
        TXMLItem *parameters = tree.Root();
        // Template parameters mark the unit and leave its own parameters.
        for (int i = parameters->SubItemCount() - 1; i >= 0; --i) {
            // The loop runs from the end because Delete moves later items down. With scopes 0, 1,
            // 0 it lists item 2, deletes item 1 and lists item 0, and two parameters remain to be
            // copied.
            TXMLItem *parameter = parameters->SubItems(i);
            if (Scope(*parameter) != 0) {
                templates->NamedItem(id)->SetAsBoolean(true);
                parameters->Delete(i);
            } else {
                AddVariable(*positions, *parameter, QStringLiteral("PaneName"), name);
            }
        }
        // Comes after the loop, when only parameters with Scope 0 are left. A unit without any
        // still gets its empty entry.
        CopyChildren(*units->NamedItem(id), *parameters);
    }
}

void TDM::CacheRegions()
{
    TXMLItem *regions = EmptyCacheItem(QStringLiteral("Regions"));
    TECXMLParser coefficients;
    // This walk leaves the filter as it is, so only the current record has to be remembered, with
    // 0 for an empty table.
    const int current = Regions->IsEmpty() ? 0 : Regions->FieldByName(QStringLiteral("ID"))->AsInteger();
    for (Regions->First(); !Regions->Eof(); Regions->Next()) {
        TXMLItem *region = regions->New(Regions->FieldByName(QStringLiteral("ID"))->AsString());
        LoadRecordFromDataSet(*region, *Regions);
        // The tree is shared by all regions. Clearing it here and after a failure keeps one
        // region's coefficients out of another's KS.
        coefficients.Clear();
        try {
            LoadFromBlob(coefficients, *Regions->FieldByName(QStringLiteral("DATA")), RegionsStartKey, RegionsMultKey,
                         RegionsKey);
        } catch (const Exception &error) {
            qCWarning(lcDM).noquote() << "region" << region->Name() << "coefficients unreadable:" << error.Message();
            coefficients.Clear();
        }
        CopyChildren(*region->NamedItem(QStringLiteral("KS")), *coefficients.Root());
    }
    Regions->Locate(QStringLiteral("ID"), current);
}

void TDM::RefreshCalcBase()
{
    // While this value stands, IfRefreshCalcBase sees a marker that differs from the loaded one.
    // If the refresh fails halfway, the next check therefore starts it again; only the end of this
    // method makes the markers equal.
    CurrentUpdateMarker = QStringLiteral("*");
    WaitForPThreads();
    const ProgressWindow progress(TranslateText(QStringLiteral("{Обновленние расчетной базы данных}")));

    for (DataSet *dataSet : {Notice, userparams, userconfig, UserConfigU, userconfigo})
        ReopenDS(*dataSet);
    LoaduserConfigParams(false);
    LoadPrices();
    ReopenDS(*goodcat);
    // The personal accessories and their category are the cache's, not the catalogue's.
    kompl->CancelUpdates();
    komplcat->CancelUpdates();
    if (Hooks().ReopenCalcDataSet) {
        Hooks().ReopenCalcDataSet(*kompl, QStringLiteral("kompl"));
    } else {
        kompl->Close();
        kompl->Open();
    }
    for (DataSet *dataSet : {komplcat, panetypes, panetypes_copy, profsys})
        ReopenDS(*dataSet);
    ProgressWindow::Set(10);
    ReopenDS(*furn);
    ReopenDS(*Utypes);
    articuls->SetFiltered(false);
    ReopenDS(*articuls);
    // A lookup field keeps a list of its values, which is rebuilt once articuls has been reopened
    // so that it does not stay at the old articles.
    if (Field *nart = curarticuls->FindField(QStringLiteral("NART")); nart && nart->Kind() == FieldKind::Lookup)
        nart->RefreshLookupList();
    for (DataSet *dataSet : {OMRules, uparams, NPErrors})
        ReopenDS(*dataSet);
    ProgressWindow::Set(20);
    for (DataSet *dataSet : {Reports, Regions, constrtypes, LamTypes, t_inners, t_pricl, t_rassh, Colors, offertype,
                             ClientsFrom, FDecors, users, status_offers, status_parts, Regions})
        ReopenDS(*dataSet);
    // Reopening loses the current record, so users is put back on the logged-in user before the
    // rights are loaded.
    users->Locate(QStringLiteral("ID"), FModule._UserId);
    LoadRightsData();
    ReopenDS(*statusnp);
    RefreshOOVData();
    ReopenDS(*nvpos);
    ProgressWindow::Set(30);

    // Has to follow the reopening, because the cache is read from these data sets, and comes
    // before the calculation module is recreated so that the new cache is in place by then.
    MakeTableCache();
    RefreshDirectionstable();
    ProgressWindow::Set(40);
    if (Hooks().RecreateCalcModule)
        Hooks().RecreateCalcModule();
    ProgressWindow::Set(80);

    UpdateUserNP();
    if (Hooks().SetObnLabels)
        Hooks().SetObnLabels();
    LoadedUpdateMarker = TBRSRV::GetObnGUI(FModule.wq());
    // With both markers equal, IfRefreshCalcBase does nothing until CurrentUpdateMarker changes
    // again.
    CurrentUpdateMarker = LoadedUpdateMarker;
    if (Hooks().UpdateObnLabels)
        Hooks().UpdateObnLabels();
    if (Hooks().RecreateCalcPanel)
        Hooks().RecreateCalcPanel();
    ProgressWindow::Set(100);
}

void TDM::IfRefreshCalcBase()
{
    // An empty marker means nothing to compare and starts no refresh. Loaded "A" and current "B"
    // start one; "A" and "A" do not.
    if (!CurrentUpdateMarker.isEmpty() && CurrentUpdateMarker != LoadedUpdateMarker)
        RefreshCalcBase();
}

void TDM::RefreshOOVData()
{
    if (Hooks().RebuildStatusMenus)
        Hooks().RebuildStatusMenus();
}
