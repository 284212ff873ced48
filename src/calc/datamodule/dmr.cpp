/*
 * Creates the data sets of the calculation catalogue and the price tables, gives them their
 * fields, captions and providers, and opens them in a fixed order. The constructor sets up each
 * data set first and runs DataModuleCreate last, which opens goods, then links, then prices, and
 * finally builds the cache from the open goods. A BeforeOpen handler creates and attaches the
 * provider just before a catalogue or price data set opens. A failure in the catalogue stops the
 * module with ECalcBaseUnavailable, while a price table that fails to open is only logged.
 */
#include "calc/datamodule/dmr.h"

#include "calc/state/bounded_table.h"
#include "data/base_metadata.h"
#include "data/brsrv.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/dataset/graphic_support.h"

#include <QLoggingCategory>

// The info threshold lets the "stays closed" messages of OpenPriceTables through by default.
Q_LOGGING_CATEGORY(lcCalcData, "brelmox.calc.data", QtInfoMsg)

TDMr *DMr = nullptr;

namespace {

// Persistent fields, "Name:kind" with kind i (integer), f (float), g
// (picture) or s followed by the text size.
const char *const GoodsFields =
    "ID:i articul:s80 Mat_name:s80 GoodP_o5:f Mat_expr:s255 SP10:s80 Mat_type:f Mat_weight:f Mat_recyclers:f "
    "GoodP_o1:f GoodP_i:f GoodP_IN:f ZGroup:i Mat_rule:s255 ART:i EDIZM:s80 matgroup:s80 minrec:f price_1:f "
    "price_2:f price_3:f price_group:i matgroup1:s80 msg:s255 mat_rule1:s255 msg1:s255 OptCode:s80 OptL:i OptRS:i "
    "OptX:i OptCW:i OptUG:i OptUR:i OptCT:i OptP1:i OptP2:i OptP3:i OptUC:i OptNPS:s80 OptLN:i Params:s1000 OptP4:i "
    "OptP5:i DType:i DOrder:i DGroup:i TN1:i OptCRS:i OptCRL:i DMODE:i OptMinX:i OptMaxX:i OptOrder:i OptFE:i "
    "Demands:s80 RecNo:i ComplList:i ComplListC:i OptNoF:i OptRoundS:i Offer:s80 Sp1:s80 SP2:s80 Sp3:s80 SP4:s80 "
    "SP5:s80 IMG:g OptDOA:i OptSP1:s80 OptSP2:s80 OptSP3:s80 OptSP4:s80 OptSP5:s80 OptRWMans:i Opt4head:i "
    "OptMaxRemSize:i OptMaxRemSizeDiv:i NPOS:i OfferRem:s1000 NonStandart:s80 Labels:s80 SP6:s80 SP7:s80 SP8:s80 "
    "SP9:s80 DrawingRemark:s80 OCName:s255 DevName:s20 DevPriority:i PID:i ComplListF:i Rzn:f Lzn:f AvForSale:i "
    "OptFromNew:i price_id:i OptQWarning:i OptKRest:i UOP_Provider:s80 UOP_Qty_Provider:f UOP_Qty_Stock:f "
    "UOP_Nom_Group:s80 OptCC:i OptDON:i OptNonAdd:i OptIndRec:s80 OptDONS:i NPOSF:i KGlass:f SoundInsulation:f "
    "SunProtectionFactor:f OptLamAfter:i mat_rule_after:i OptColorRule:s80 OptL1:i HideForSaleD:i OptCCOld:i "
    "mat_rule1_after:i FieldFF:i";
// Params, ZREM, ZTYPE and COLORS_ID are the columns UpgradeLinks adds to older catalogues. The
// links query is built from these fields, so a further field here needs its column in the table as
// well.
const char *const LinksFields = "ID:i G_ID:i G_PID:i ConfExpr:s255 Params:s1000 ZTYPE:i ZREM:s80 COLORS_ID:i";
const char *const MatPricesFields = "ID:i C_ID:i M_ID:i P_IN1:f P_IN2:f P_IN3:f P_IN:f P_IN1K:f P_IN2K:f P_IN3K:f";
const char *const CurrencyFields = "ID:i NAME:s80 C1:f C2:f C3:f SortID:i";
const char *const MarginsFields = "ID:i NAME:s80 ZVALUE:f SortID:i";

// Splits the layout at single spaces and each entry at its colon: "articul:s80" gives a text field
// articul of size 80. A kind other than g, s or i becomes a float field, and a doubled space would
// produce a field with an empty name.
void AddFields(DataSet &DS, const char *Layout)
{
    for (const QString &entry : QString::fromLatin1(Layout).split(QLatin1Char(' '))) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0);
        const QString kind = entry.section(QLatin1Char(':'), 1);
        if (kind == QLatin1String("g"))
            DS.AddField(std::make_unique<TEnhBlobField>(name));
        else if (kind.startsWith(QLatin1Char('s')))
            DS.AddField(std::make_unique<Field>(name, FieldType::WideString, kind.mid(1).toInt()));
        else
            DS.AddField(std::make_unique<Field>(name, kind == QLatin1String("i") ? FieldType::Integer : FieldType::Float));
    }
}

// Shown fields with their captions; the data set's other fields are hidden
// when HideOthers is set.
void Label(DataSet &DS, std::initializer_list<std::pair<const char *, const char *>> Labels, bool HideOthers)
{
    // Hiding has to come before the labelled fields are shown, or it would hide those again.
    if (HideOthers) {
        for (int i = 0; i < DS.FieldCount(); ++i)
            DS.Fields().At(i)->SetVisible(false);
    }
    for (const auto &[name, label] : Labels) {
        Field *field = DS.FieldByName(QString::fromLatin1(name));
        field->SetDisplayLabel(TranslateText(QString::fromUtf8(label)));
        field->SetVisible(true);
    }
}

} // namespace

// If DataModuleCreate throws, the constructor fails and ~TDMr does not run, so DataModuleDestroy
// is not called either.
TDMr::TDMr(TBRSRV &Module, QObject *owner)
    : QObject(owner)
    , FModule(Module)
{
    t_parts = NewDataSet(QStringLiteral("t_parts"), dbCatalogue, QStringLiteral("dsp_goods_m"));
    AddFields(*t_parts, GoodsFields);
    // PositionGoods finds rows by binary search on ID, so this index order must stay.
    t_parts->SetIndexFieldNames(QStringLiteral("ID"));
    t_parts->Events().BeforeOpen = [this](DataSet &DS) { t_partsBeforeOpen(DS); };
    Label(*t_parts, {{"articul", "{Артикул}"}, {"Mat_name", "{Наименование}"}, {"GoodP_o5", "{Цена}"}, {"SP10", "П10"}},
          true);

    Links = NewDataSet(QStringLiteral("Links"), dbCatalogue, QStringLiteral("dsp_links_m"));
    AddFields(*Links, LinksFields);
    // LoadLinks reads the links of one parent as an unbroken run of records, which holds only in
    // G_PID order.
    Links->SetIndexFieldNames(QStringLiteral("G_PID"));
    Links->Events().BeforeOpen = [this](DataSet &DS) { LinksBeforeOpen(DS); };

    const int prices = dbPrices + 10;
    MatPrices = NewDataSet(QStringLiteral("MatPrices"), prices, QStringLiteral("dsp_matprices"));
    AddFields(*MatPrices, MatPricesFields);
    Label(*MatPrices, {{"P_IN1", "ГРН"}, {"P_IN2", "USD"}, {"P_IN3", "EURO"}}, false);
    // A new price row starts with C_ID and M_ID at 1.
    MatPrices->Events().OnNewRecord = [](DataSet &DS) {
        DS.FieldByName(QStringLiteral("C_ID"))->SetAsInteger(1);
        DS.FieldByName(QStringLiteral("M_ID"))->SetAsInteger(1);
    };
    Currency = NewDataSet(QStringLiteral("Currency"), prices, QStringLiteral("dsp_currency"));
    AddFields(*Currency, CurrencyFields);
    Label(*Currency, {{"NAME", "{Наименование}"}, {"C1", "UAH"}, {"C2", "USD"}, {"C3", "EURO"}, {"SortID", "{Сортировка}"}},
          false);
    Margins = NewDataSet(QStringLiteral("Margins"), prices, QStringLiteral("dsp_margins"));
    AddFields(*Margins, MarginsFields);
    Label(*Margins, {{"ZVALUE", "{Значение}"}}, false);
    // One handler serves all three, since it takes the provider's name from the data set itself.
    for (DataSet *priced : {MatPrices, Currency, Margins})
        priced->Events().BeforeOpen = [this](DataSet &DS) { MatPricesBeforeOpen(DS); };

    // The work data sets start without fields and without a BeforeOpen handler; three of them
    // share the provider name dsp_wq.
    iwq1 = NewDataSet(QStringLiteral("iwq1"), 0, QStringLiteral("dsp_wq1"));
    iwq = NewDataSet(QStringLiteral("iwq"), 0, QStringLiteral("dsp_wq"));
    iwqc = NewDataSet(QStringLiteral("iwqc"), 0, QStringLiteral("dsp_wq"));
    iwqb = NewDataSet(QStringLiteral("iwqb"), 0, QStringLiteral("dsp_wq"));

    // Must stay last: it opens data sets whose fields, indexes and handlers are set above.
    DataModuleCreate();
}

TDMr::~TDMr()
{
    DataModuleDestroy();
}

DataSet *TDMr::NewDataSet(const QString &Name, int Tag, const QString &ProviderName)
{
    auto *DS = new DataSet(this);
    DS->SetName(Name);
    DS->SetTag(Tag);
    DS->SetProviderName(ProviderName);
    return DS;
}

void TDMr::t_partsBeforeOpen(DataSet &DS)
{
    FModule.CreateProvider(DS.Tag(), QStringLiteral("goods_m"));
    FModule.AttachProvider(DS);
}

void TDMr::LinksBeforeOpen(DataSet &DS)
{
    FModule.CreateProvider(DS.Tag(), QStringLiteral("links_m"));
    FModule.AttachProvider(DS);
}

// The data set's own name is the name given to CreateProvider, so renaming MatPrices, Currency or
// Margins changes the provider asked for.
void TDMr::MatPricesBeforeOpen(DataSet &DS)
{
    FModule.CreateProvider(DS.Tag(), DS.Name());
    FModule.AttachProvider(DS);
}

ObjectSlot &TDMr::ObjectTable(int Slot)
{
    return Objects[Slot];
}

// Each step needs the one before it: the cache is built from t_parts, which OpenCatalogue opens.
// Exceptions of the Exception family raised on the way leave as ECalcBaseUnavailable carrying the
// cause's message.
void TDMr::DataModuleCreate()
{
    // Reset here because OpenCatalogue assigns it only when a row is found; a second run would
    // otherwise keep the earlier ID.
    MountingGoodsID = 0;
    TemplateRows.Reset();
    try {
        FModule.SetProviders(*this);
        FModule.CreateBases();
        OpenCatalogue();
        OpenPriceTables();
        BuildCatalogueCache();
    } catch (const Exception &E) {
        throw ECalcBaseUnavailable(QStringLiteral("{Расчетная база данных недоступна}! {Продолжение невозможно}!\n\r\r\n%s"),
                                   {E.Message()});
    }
}

// Goods fields are added only to a data set that has none, so one with its own selection keeps it.
// ReadOnly is false, so text fields are not sized to the stored values.
void TDMr::ReopenForCalculation(DataSet &DS, const QString &TName)
{
    if (DS.FieldCount() == 0)
        AddFields(DS, GoodsFields);
    OptReOpenDS(DS, TName, FModule.iwqg(), false);
}

void TDMr::OpenCatalogue()
{
    OptReOpenDS(*t_parts, QStringLiteral("goods"), FModule.iwqg(), true);
    // Moves the current row of t_parts; with no match MountingGoodsID stays 0.
    if (t_parts->Locate(QStringLiteral("matgroup1"), QStringLiteral("монтаж"), LocateOption::CaseInsensitive))
        MountingGoodsID = t_parts->FieldByName(QStringLiteral("ID"))->AsInteger();
    // Has to run between the two opens: the links query names the columns that this step may still
    // have to add.
    UpgradeLinks();
    OptReOpenDS(*Links, QStringLiteral("links"), FModule.iwqg(), true);
}

// The links table gains its later columns, a key and its two indexes while
// the catalogue's schema is being brought up to date; each statement is sent
// only for what is missing. Rows sharing an ID are reduced to one before the
// key is made, as the key needs. Params comes with the character set the
// start gives the catalogue's other texts, since this runs after that.
void TDMr::UpgradeLinks()
{
    // From version 187 on the method returns before loading any metadata.
    const int version = FModule.SchemaVersion(dbCatalogue);
    if (version >= 187)
        return;
    // Loaded once, before any statement is sent. The added columns do not make it stale for the
    // later checks, which ask only about the key and the indexes.
    BaseMetadata metadata;
    metadata.Load(FModule.IBTransactionG());
    // Firebird stores unquoted identifiers in upper case, so the metadata is searched by
    // upper-case names.
    const QString table = QStringLiteral("LINKS");
    const std::pair<const char *, const char *> columns[] = {
        {"PARAMS", "alter table links add params VARCHAR(1000) CHARACTER SET WIN1251"},
        {"ZREM", "alter table links add ZREM DNAME"},
        {"ZTYPE", "alter table links add ZTYPE DID"},
        {"COLORS_ID", "alter table links add COLORS_ID DID"}};
    for (const auto &[column, statement] : columns) {
        if (!metadata.Column(table, QString::fromLatin1(column)))
            FModule.ExecUpgradeSQL(dbCatalogue, QString::fromLatin1(statement));
    }
    // ExecUpgradeSQL has read the version where nothing had before.
    if (FModule.SchemaVersion(dbCatalogue) >= 187)
        return;
    if (!metadata.HasPrimaryKey(table)) {
        FModule.RemoveDuplicateIds(dbCatalogue, table);
        // A primary key column must be NOT NULL, so this goes before the constraint.
        FModule.SetColumnNotNull(dbCatalogue, table, QStringLiteral("ID"));
        FModule.ExecUpgradeSQL(dbCatalogue, QStringLiteral("alter table LINKS add constraint PK_LINKS primary key (ID)"));
    }
    // For G_ID this checks for LINKS_G_ID and, if it is absent, sends CREATE INDEX LINKS_G_ID ON
    // LINKS (G_ID).
    for (const char *index : {"G_ID", "G_PID"}) {
        const QString name = QStringLiteral("LINKS_") + QLatin1String(index);
        if (!metadata.HasIndex(name))
            FModule.ExecUpgradeSQL(dbCatalogue, QStringLiteral("CREATE INDEX ") + name + QStringLiteral(" ON LINKS (") +
                                                    QLatin1String(index) + QLatin1Char(')'));
    }
}

// The price tables, keys and later columns come with the prices database's
// install script, so nothing is sent to that database here. Each table opens
// on its own; one that is missing stays closed, and its readers check that.
void TDMr::OpenPriceTables()
{
    // The try block sits inside the loop, so one table's failure does not keep the next from
    // opening.
    for (DataSet *priced : {MatPrices, Margins, Currency}) {
        try {
            priced->Open();
        } catch (const Exception &E) {
            qCInfo(lcCalcData).noquote() << priced->Name() << "stays closed:" << E.Message();
        }
    }
}

// The data set objects keep their fields and handlers, so DataModuleCreate can open them again.
// The catalogue cache is left as it is here; BuildCatalogueCache clears it when it next runs.
void TDMr::DataModuleDestroy()
{
    TemplateRows.Reset();
    Objects.Clear();
    for (DataSet *DS : {t_parts, Links, iwq1, iwq, MatPrices, iwqb, iwqc})
        DS->Close();
}

// SL is the index of the last row needed, not a count: to write row 5 pass 5.
void TDMr::SetSpisokLength(arrayofmatlist &Spisok, int SL)
{
    GrowForIndex(Spisok, SL);
}
