/*
 * Keeps the named queries and the providers that read through them, and connects data sets to
 * those providers. CreateDesignQueries registers the built-in set, and CreateProvider adds more on
 * demand. SetProviders hooks a module's data sets, so that each looks up its provider by name just
 * before it opens or executes. A query's text is held once and pushed to its providers by
 * SetQuerySQL, which the filter methods also use. Those methods remember the last PID and return
 * false when nothing had to change.
 */
#include "data/brsrv.h"

#include "data/brsrv_components.h"
#include "foundation/utils/text_helpers.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/data_set_provider.h"
#include "platform/dataset/reconcile_record.h"
#include "platform/errors.h"
#include "platform/fb/fb_names.h"

namespace {

// Both hashes and the provider map use this form, so names match whatever their case, and lookups
// that skip it would miss.
QString Key(const QString &name)
{
    return name.toUpper();
}

// The queries and providers that exist from the start.
struct DesignQuery {
    const char *Query;
    // The database the query reads from, and whose transaction the commit hooks below use.
    int Code;
    const char *Sql;
    const char *Provider; // none when empty
    bool AllowCommandText;
    // Updates find their row by key alone; otherwise the row is compared by all its columns.
    bool KeyOnly;
    // When false, CreateDesignQueries takes away the commit that AddProvider installs, and applied
    // updates wait for a commit made elsewhere.
    bool CommitAfterApply;
    bool CommitAfterExecute;
};

// An entry without a provider only registers its text; CreateProvider can build a provider on it
// later. An entry with empty SQL gets its text from SetQuerySQL or from the command text of a data
// set.
constexpr DesignQuery DesignQueries[] = {
    {"wq", dbCatalogue, "", "dsp_wq", true, false, false, false},
    {"ewq2", dbCatalogue, "", "dsp_ewq2", true, false, false, false},
    {"iwqg", dbCatalogue, "", "dsp_iwqg", true, false, false, false},
    {"GOODS_M", dbCatalogue, "select * from goods", "", false, false, false, false},
    {"LINKS_M", dbCatalogue, "select * from links", "", false, false, false, false},
    {"KOMPL_M", dbCatalogue, "select * from kompl", "", false, false, false, false},
    {"wq2", dbPersonal, "", "dsp_wq2", true, false, false, true},
    {"wqu", dbPersonal, "", "dsp_wqu", true, false, false, false},
    {"iwqu", dbPersonal, "", "", false, false, false, false},
    {"iwqo", dbOrders, "", "dsp_iwqo", true, false, true, true},
    {"offers", dbOrders, "", "dsp_offers", true, false, true, false},
    {"constructions", dbOrders, "select * from constructions", "dsp_constructions", true, false, true, false},
    {"parts", dbOrders, "select 0.0 as QS, 0 as QQ, 0 as ManID, parts.*  from parts", "dsp_parts", true, true, true,
     false},
    {"parts_all", dbOrders,
     "select id,name,zdate from parts union select id,name,zdate from parts1 union select id,name,zdate from parts2 "
     "union select id,name,zdate from parts3 union select id,name,zdate from parts4",
     "dsp_parts_all", true, true, true, false},
    {"usersI_query", dbOrders, "select * from users", "dsp_usersI", false, false, false, false},
    {"OstProfilesProfiles", dbOrders, "", "", false, false, false, false},
    {"wq_i44", dbOrders, "", "", false, false, false, false},
    {"wq_status", dbOrders, "", "", false, false, false, false},
    {"iwqc", dbCutting, "", "dsp_iwqc", true, false, true, true},
};

// Blob columns that hold pictures (of catalogue records, and each
// construction's drawing): every data set reads them as picture fields, which
// also show bitmaps stored behind their 8-byte header, as dealer catalogues
// carry them.
const QSet<QString> PictureColumns = {
    QStringLiteral("CONSTRUCTIONS.CONSTR"), QStringLiteral("GOODS.IMG"),       QStringLiteral("KOMPL.IMG"),
    QStringLiteral("NOTICE.IMG"),           QStringLiteral("PROFSYS.DSC_IMG"), QStringLiteral("FURN.DSC_IMG"),
    QStringLiteral("PANETYPES.DSC_IMG"),    QStringLiteral("PRICL.DSC_IMG"),   QStringLiteral("RASSH.DSC_IMG"),
};

} // namespace

void TBRSRV::CreateDesignQueries()
{
    for (const DesignQuery &query : DesignQueries) {
        // The query goes in before AddProvider, which takes the database and the text from it.
        d->ProviderQueries.insert(Key(QString::fromLatin1(query.Query)), {query.Code, QString::fromLatin1(query.Sql)});
        if (*query.Provider == 0)
            continue;
        const QString name = QString::fromLatin1(query.Provider);
        AddProvider(name, QString::fromLatin1(query.Query), query.Code);
        DataSetProvider &provider = *Provider(name);
        // AddProvider sets general defaults, so the entry's own choices have to follow it.
        provider.SetAllowCommandText(query.AllowCommandText);
        provider.SetUpdateMode(query.KeyOnly ? UpdateWhere::KeyOnly : UpdateWhere::All);
        if (!query.CommitAfterApply)
            provider.SetAfterApplyUpdates({});
        if (query.CommitAfterExecute) {
            // The hook keeps a reference to the transaction, which therefore has to outlive the
            // provider.
            FbTransaction &transaction = Transaction(query.Code);
            provider.SetAfterExecute([&transaction](DataSetProvider &) { CommitTransaction(transaction); });
        }
    }

    // Orders and positions are written only over the row as it was read, so
    // a save of a row that another station changed meanwhile is refused. What
    // the renumbering trigger, the results writer and the order's summary
    // statements change behind the data sets is no such change, and a
    // position is not stored into an order that is gone.
    DataSetProvider &positions = *Provider(QStringLiteral("dsp_constructions"));
    positions.SetUncomparedColumns({QStringLiteral("POS"), QStringLiteral("CRCE2")});
    positions.SetParentRow(QStringLiteral("PID"), QStringLiteral("OFFERS"), QStringLiteral("ID"));
    Provider(QStringLiteral("dsp_offers"))
        ->SetUncomparedColumns({QStringLiteral("SPDATE"), QStringLiteral("NONSTANDART"), QStringLiteral("PAYCODE"),
                                QStringLiteral("IS97PROFILE"), QStringLiteral("IS99PROFILE")});

    // Users are added and removed one at a time, each change written at once.
    d->UsersI = std::make_unique<DataSet>();
    DataSet &users = *d->UsersI;
    users.SetName(QStringLiteral("usersI"));
    users.SetTag(dbOrders);
    users.SetProviderName(QStringLiteral("dsp_usersI"));
    // usersI has no parent, so SetProviders, which goes through a module's children, does not
    // reach it. It needs its own hook to find its provider.
    users.Events().BeforeOpen = [this](DataSet &dataSet) { AttachProvider(dataSet); };
    users.Events().AfterPost = [](DataSet &dataSet) { dataSet.ApplyUpdates(-1); };
    users.Events().BeforeDelete = [](DataSet &dataSet) { dataSet.ApplyUpdates(-1); };
}

void TBRSRV::AddProvider(const QString &ProviderName, const QString &QueryName, int CID)
{
    // The query must be registered already: the lookup would otherwise insert an empty one with
    // code 0. The rows are read through the query's database, while CID decides the update mode
    // and the commit.
    const Components::Query &query = d->ProviderQueries[Key(QueryName)];
    auto provider = std::make_unique<DataSetProvider>(Transaction(query.Code));
    provider->SetName(ProviderName);
    provider->SetSQL(query.SQL);
    provider->SetAllowCommandText(true);
    provider->SetUpdateMode(CID > 10 ? UpdateWhere::KeyOnly : UpdateWhere::All);
    provider->SetPictureColumns(PictureColumns);
    // The commit follows the code's database.
    FbTransaction &transaction = Transaction(CID);
    provider->SetAfterApplyUpdates([&transaction](DataSetProvider &) { CommitTransaction(transaction); });
    d->ProviderQuery.insert(Key(ProviderName), Key(QueryName));
    // Storing under a name already in use destroys the earlier provider. CreateProvider checks for
    // one before it comes here.
    d->Providers[Key(ProviderName)] = std::move(provider);
}

void TBRSRV::CreateProvider(int CID, const QString &TableName, const QString &ProviderName, bool UOK)
{
    Database(CID);
    const QString providerName = ProviderName.isEmpty() ? QStringLiteral("dsp_") + TableName : ProviderName;
    // A registered query keeps its text: GOODS_M gives a provider dsp_GOODS_M that reads "select *
    // from goods". For a new table, a CID above 10 stands for the database ten lower with updates
    // by key only, so 13 registers code 3.
    if (!d->ProviderQueries.contains(Key(TableName)))
        d->ProviderQueries.insert(Key(TableName), {CID > 10 ? CID - 10 : CID,
                                                   QStringLiteral("select * from ") + CheckSqlName(TableName)});
    // An existing provider is left as it is, and UOK has no effect on it.
    if (Provider(providerName))
        return;
    AddProvider(providerName, TableName, CID);
    if (UOK)
        Provider(providerName)->SetUpdateMode(UpdateWhere::KeyOnly);
}

// Gives null for an unknown name. The provider still belongs to the map, so callers must not
// delete it.
DataSetProvider *TBRSRV::Provider(const QString &ProviderName) const
{
    const auto found = d->Providers.find(Key(ProviderName));
    return found == d->Providers.end() ? nullptr : found->second.get();
}

QString TBRSRV::QuerySQL(const QString &QueryName) const
{
    // An unknown query gives an empty text here, whereas SetQuerySQL throws for it.
    return d->ProviderQueries.value(Key(QueryName)).SQL;
}

void TBRSRV::SetQuerySQL(const QString &QueryName, const QString &SqlText)
{
    const QString query = Key(QueryName);
    const auto found = d->ProviderQueries.find(query);
    if (found == d->ProviderQueries.end())
        throw EDatabaseError(QStringLiteral("{Нет запроса %s}"), {QueryName});
    // The stored text serves QuerySQL and providers added later; the loop brings existing
    // providers into line. Several providers may read through one query, so the loop does not stop
    // at the first.
    found->SQL = SqlText;
    for (auto it = d->ProviderQuery.constBegin(); it != d->ProviderQuery.constEnd(); ++it) {
        if (it.value() == query)
            Provider(it.key())->SetSQL(SqlText);
    }
}

void TBRSRV::SetQueryParam(const QString &QueryName, const QString &Name, const QVariant &Value)
{
    const QString query = Key(QueryName);
    if (!d->ProviderQueries.contains(query))
        throw EDatabaseError(QStringLiteral("{Нет запроса %s}"), {QueryName});
    // The value goes to the providers and is not stored with the query. Without a provider it has
    // no effect, and a provider added later does not receive it.
    for (auto it = d->ProviderQuery.constBegin(); it != d->ProviderQuery.constEnd(); ++it) {
        if (it.value() == query)
            Provider(it.key())->SetParam(Name, Value);
    }
}

void TBRSRV::AttachProvider(DataSet &DataSet)
{
    DataSetProvider *provider = Provider(DataSet.ProviderName());
    // A data set whose provider is not known here keeps whatever provider it already has.
    if (!provider)
        return;
    DataSet.SetProvider(provider);
    // The data set's command text replaces the text of the query itself, so other providers on
    // that query get it too and QuerySQL returns it from then on.
    if (!DataSet.CommandText().isEmpty())
        SetQuerySQL(d->ProviderQuery.value(Key(DataSet.ProviderName())), DataSet.CommandText());
}

void TBRSRV::SetProviders(QObject &DataModule)
{
    // BindOffersValues and RefilterModuleDataSet later search this module for their data sets.
    FDataModule = &DataModule;
    for (DataSet *dataSet : DataModule.findChildren<DataSet *>(QString(), Qt::FindDirectChildrenOnly)) {
        DataSetEvents &events = dataSet->Events();
        // Handlers the module has set itself are kept. A data set with its own BeforeOpen is not
        // attached by this hook, so that handler has to see to the provider.
        if (!events.BeforeOpen)
            events.BeforeOpen = [this](DataSet &opened) { CDSBeforeOpen(opened); };
        if (!events.BeforeExecute)
            events.BeforeExecute = [this](DataSet &executed) { CDSBeforeExecute(executed); };
        if (!events.OnReconcileError)
            events.OnReconcileError = [this](DataSet &refused, const EReconcileError &error, UpdateKind kind,
                                             ReconcileRecord &record) {
                return CDSReconcileError(refused, error, kind, record);
            };
    }
}

void TBRSRV::CDSBeforeOpen(DataSet &DataSet)
{
    AttachProvider(DataSet);
}

void TBRSRV::CDSBeforeExecute(DataSet &DataSet)
{
    AttachProvider(DataSet);
}

bool SettleRenumberingRefusal(const EReconcileError &E, ReconcileRecord &Record)
{
    // The name is looked for in the message and the context together, in lower case. A lock
    // conflict does not count as this refusal even if its text holds the name.
    if (E.LockConflict() || !(E.Message() + E.Context()).toLower().contains(QLatin1String("constructions_t_no")))
        return false;
    Record.SetSettled();
    return true;
}

ReconcileAction TBRSRV::CDSReconcileError(DataSet &DataSet, const EReconcileError &E, UpdateKind UpdateKind,
                                          ReconcileRecord &Record)
{
    // A settled refusal is skipped before the error text is touched, so it leaves no message
    // behind. Other refusals are added to ReconcileErrorText and then handed on for a decision.
    if (SettleRenumberingRefusal(E, Record))
        return ReconcileAction::Skip;
    ReconcileErrorText = AddStrValue(ReconcileErrorText, E.Message(), QStringLiteral("\r"));
    return HandleReconcileError(DataSet, E, UpdateKind, Record);
}

DataSet &TBRSRV::usersI()
{
    // The data set is created in CreateDesignQueries, which has to run before the first call.
    return *d->UsersI;
}

bool TBRSRV::SetConstructionsFLT(int Pid)
{
    // A negative Pid is never treated as unchanged, so passing -1 twice sets the query both times.
    // The result tells the caller whether the query changed; no data set is reopened here.
    if (ConstructionsFilterPID >= 0 && ConstructionsFilterPID == Pid)
        return false;
    // The order travels as a parameter, so walking orders reuses one prepared statement.
    const QString query = QStringLiteral("constructions");
    SetQuerySQL(query, QStringLiteral("select * from constructions where pid = :PID"));
    SetQueryParam(query, QStringLiteral("PID"), Pid);
    // Stored last, so that an exception above leaves the old PID and the next call tries again.
    ConstructionsFilterPID = Pid;
    return true;
}

bool TBRSRV::SetOstProfilesHistoryFLT(int Pid)
{
    if (OstProfilesHistoryFilterPID == Pid)
        return false;
    // The number is written into the text, so each PID gives a different statement. The built-in
    // entry has no provider, and unless one was added the text is only stored.
    SetQuerySQL(QStringLiteral("OstProfilesProfiles"),
                QStringLiteral("select * from OstProfilesProfiles where pid = ") + QString::number(Pid));
    OstProfilesHistoryFilterPID = Pid;
    return true;
}

bool TBRSRV::RefilterModuleDataSet(const QString &Name, int &FilterPID, int Pid)
{
    // Only a positive PID counts as unchanged; 0 or a negative one sets the filter each time.
    if (FilterPID > 0 && FilterPID == Pid)
        return false;
    const QObject *module = FDataModule ? FDataModule.data() : this;
    DataSet *dataSet = nullptr;
    for (DataSet *child : module->findChildren<DataSet *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->Name().compare(Name, Qt::CaseInsensitive) == 0) {
            dataSet = child;
            break;
        }
    }
    if (!dataSet)
        throw EDatabaseError(QStringLiteral("{Нет набора данных %s}"), {Name});
    if (!dataSet->Active())
        dataSet->Open();
    // The filter is set on the open data set and the query's SQL stays as it is, unlike in
    // SetConstructionsFLT.
    dataSet->SetFilter(QStringLiteral("PID=") + QString::number(Pid));
    dataSet->SetFiltered(true);
    // FilterPID is the caller's own field, updated only after the filter is in place, so a missing
    // data set or a failed open leaves it unchanged.
    FilterPID = Pid;
    return true;
}

// Each table passes a PID field of its own, so filtering tablesc does not affect what is
// remembered for tnhistory.
bool TBRSRV::SetTablescFLT(int Pid)
{
    return RefilterModuleDataSet(QStringLiteral("tablesc"), TablescFilterPID, Pid);
}

bool TBRSRV::SetTNHistoryFLT(int Pid)
{
    return RefilterModuleDataSet(QStringLiteral("tnhistory"), TNHistoryFilterPID, Pid);
}
