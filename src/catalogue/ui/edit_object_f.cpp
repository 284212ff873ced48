/*
 * Edits one catalogue object together with its contents, its substitutions, the places that use it
 * and its price row. LoadGood fills in-memory data sets and the controls, and the user's changes
 * stay there until Save. Save posts the rows, which runs the link checks and the price computation
 * as events before posting, then ApplyAll writes object and links in one transaction, and
 * ApplyPrices stores the price row after it. FLoading is set while code rather than the user
 * changes rows, so that FChanged reflects the user's edits. EditedObjectID and ObjectEditorSaved
 * carry the outcome beyond the window's life.
 */
#include "catalogue/ui/edit_object_f.h"

#include "catalogue/catalogue_errors.h"
#include "catalogue/catalogue_hooks.h"
#include "catalogue/object_rules.h"
#include "catalogue/ui/config_f.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/dmc/dmc.h"
#include "data/refresh/zk_smartrefresh.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/translate_form.h"
#include "foundation/ui/v_db_grid.h"
#include "foundation/utils/registry.h"
#include "foundation/utils/stored_values.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/data_set_provider.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_transaction.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_controls.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

// Set by Save once object and price row are both stored, and put back to 0 by the destructor
// unless the dialog was accepted. Code that opens the editor can therefore read it after the
// window is gone.
int EditedObjectID = 0;
// Raised by ApplyAll after its commit and consumed by the destructor, which refreshes the lists.
// It stays raised if the price row is refused afterwards, because the object itself has changed by
// then.
bool ObjectEditorSaved = false;

namespace {

const QString RegKey = QStringLiteral("\\Software\\Qel\\Brelmox");
const QString IdField = QStringLiteral("ID");
// The order matters: PriceBeforePost takes the cost in currency k from index k and the sale amount
// from index k + 3, so for k = 1 these are P_IN2 and P_IN2K. The same list decides which fields
// are encoded and decoded.
const char *const AmountFields[] = {"P_IN1", "P_IN2", "P_IN3", "P_IN1K", "P_IN2K", "P_IN3K"};
// The sale prices a save computes from the price row: in the base currency,
// then in currencies 1 to 3.
const char *const SalePriceFields[] = {"GoodP_o5", "Price_1", "Price_2", "Price_3"};

// The usages of an object as the calculation object of catalogue records.
const char *const UsageQuery =
    "select 'Профильные системы' as ORType, PROFNAME as ORNAME from profsys where OR1_ID=:G_ID or OR2_ID=:G_ID "
    "or OR3_ID=:G_ID or OR4_ID=:G_ID or OR5_ID=:G_ID\r\nunion\r\n"
    "select 'Фурнитура', FURN from furn where OR_ID=:G_ID\r\nunion\r\n"
    "select 'Основные профили', articul from articuls where OR1_ID=:G_ID or OR2_ID=:G_ID\r\nunion\r\n"
    "select 'Спец. профили', NAME from pricl where OR_ID=:G_ID\r\nunion\r\n"
    "select 'Расширители', NAME from rassh where OR_ID=:G_ID\r\nunion\r\n"
    "select 'Дополнения', NAME from kompl where OR_ID=:G_ID\r\nunion\r\n"
    "select 'Стеклопакеты', NAME from panetypes where OR_ID=:G_ID\r\nunion\r\n"
    "select 'Шпроссы', NAME from inners where OR_ID=:G_ID";

Field &F(DataSet *Data, const char *Name)
{
    return *Data->FieldByName(QString::fromLatin1(Name));
}

// The added field shows MAT_NAME of the row in List whose ID equals this row's KeyField. The
// lookup cache spares a search in List for repeated reads.
void AddLookup(DataSet &Data, const QString &Name, DataSet &List, const QString &KeyField)
{
    Field &field = *Data.AddField(std::make_unique<Field>(Name, FieldType::WideString, 80, FieldKind::Lookup));
    field.SetLookup(&List, IdField, QStringLiteral("MAT_NAME"), KeyField);
    field.SetLookupCache(true);
}

// Does nothing when the row is already being edited or inserted, so callers may use it without
// knowing the state. An empty set stays in browse state, and a caller that needs a row must find
// one first.
void PutInEdit(DataSet &Data)
{
    if (Data.State() == DataSetState::Browse && !Data.IsEmpty())
        Data.Edit();
}

void PostIfEditing(DataSet &Data)
{
    if (Data.Active() && (Data.State() == DataSetState::Edit || Data.State() == DataSetState::Insert))
        Data.Post();
}

} // namespace

TEditObjectF::TEditObjectF(TBRSRV &Module, QWidget *parent)
    : QDialog(parent)
    , FModule(Module)
{
    setObjectName(QStringLiteral("EditObjectF"));
    setWindowTitle(QStringLiteral("{Новый объект}"));
    resize(1000, 700);
    CreateDataSets();
    BuildMenus();
    BuildForm();
    TranslateForm(this);
    // Opening: the object and its links empty, the price row only where
    // the catalogue's prices are in use.
    OpenEmpty(*goods, QStringLiteral("select * from goods where 1=2"));
    // The condition 1=2 returns no rows but does deliver the columns, which the captions and grids
    // below need before an object is loaded.
    OpenEmpty(*Links, QStringLiteral("select * from links where 1=2"));
    OpenEmpty(*LinksA, QStringLiteral("select * from links where 1=2"));
    OpenEmpty(*TObjects, QStringLiteral("select * from links where 1=2"));
    for (DataSet *links : {Links, LinksA})
        ShowColumns(*links, {{"GoodName", "{Объект}"}, {"Params", "{Параметры}"}, {"ConfExpr", "{Условие}"},
                             {"ZREM", "{Примечание}"}});
    ShowColumns(*TObjects, {{"GoodName", "{Владелец}"}, {"ZTYPENAME", "{Вид}"}, {"Params", "{Параметры}"},
                            {"ConfExpr", "{Условие}"}, {"ZREM", "{Примечание}"}});
    // The grids take their columns again from the fields as now shown.
    for (TvDBGrid *grid : {GridLinks, GridLinksA, GridTObjects}) {
        DataSource *source = grid->GetDataSource();
        grid->SetDataSource(nullptr);
        grid->SetDataSource(source);
        grid->MoveColumn(QStringLiteral("GoodName"), 0);
        for (const auto &[name, width] : {std::pair{"GoodName", 260}, {"Params", 200}, {"ConfExpr", 320}, {"ZREM", 140}})
            grid->SetColumnWidth(QString::fromLatin1(name), width);
    }
    // A price table that cannot be opened switches the price part off instead of stopping the
    // editor. DecodePrice, PriceBeforePost and Save test this flag before they touch MatPrices.
    FPricesOpen = DMC && DMC->PricesOpen();
    if (FPricesOpen) {
        try {
            MatPrices->SetParam(IdField, 0);
            MatPrices->Open();
        } catch (const Exception &) {
            FPricesOpen = false;
        }
    }
    GroupBoxSale->setEnabled(FPricesOpen);
    GroupBoxCost->setEnabled(FPricesOpen);
    ShowLinksTab(false);
    PageControl1->setCurrentIndex(0);
    RestoreLayout();
}

TEditObjectF::~TEditObjectF()
{
    // The data sets go with the window's children, after this body; their
    // sources must not call back into the finished window then.
    for (DataSource *source : std::as_const(FSources))
        source->disconnect(this);
    // After Apply followed by Cancel the ID is cleared as well, although the object was stored.
    // The refresh below depends on ObjectEditorSaved instead, so the lists still show the applied
    // changes.
    if (result() != QDialog::Accepted)
        EditedObjectID = 0;
    if (ObjectEditorSaved) {
        ObjectEditorSaved = false;
        if (ConfigF)
            ConfigF->CountWrite();
        if (DMC) {
            if (DMC->MatPricesCopy->Active())
                DMC->MatPricesCopy->Refresh();
            DMC->GoodsSmartRefresh();
        }
    }
}

// The set must already have its name, because the provider's name and the data source's object
// name are built from it. The provider is looked up again at each opening, by the provider name
// the set holds then.
void TEditObjectF::BindDataSet(DataSet &Data, int Code, const QString &Provider)
{
    Data.SetTag(Code);
    Data.SetProviderName(Provider);
    FModule.CreateProvider(Code, Data.Name() + QStringLiteral("_tmp"), Provider);
    // The form's sets pass their own command texts: the providers' queries,
    // which the catalogue's price rows share, keep theirs.
    Data.Events().BeforeOpen = [this](DataSet &opened) { opened.SetProvider(FModule.Provider(opened.ProviderName())); };
    Data.Events().OnReconcileError = [](DataSet &refused, const EReconcileError &error, UpdateKind kind,
                                        ReconcileRecord &record) {
        return HandleReconcileError(refused, error, kind, record);
    };
    auto *source = new DataSource(this);
    source->setObjectName(QStringLiteral("ds_") + Data.Name());
    source->SetDataSet(&Data);
    // This is how edits become known to reject. Code that changes rows on its own has to hold
    // FLoading, or the user is asked about changes he never made.
    connect(source, &DataSource::DataChange, this, [this] {
        if (!FLoading)
            FChanged = true;
    });
    FSources.insert(&Data, source);
}

void TEditObjectF::CreateDataSets()
{
    auto make = [this](const char *Name) {
        auto *data = new DataSet(this);
        data->SetName(QString::fromLatin1(Name));
        return data;
    };
    goods = make("goods");
    Links = make("Links");
    LinksA = make("LinksA");
    TObjects = make("TObjects");
    MatPrices = make("MatPrices");
    ORS = make("ORS");
    BindDataSet(*goods, 1, QStringLiteral("dsp_wf1"));
    BindDataSet(*Links, 1, QStringLiteral("dsp_wf2"));
    BindDataSet(*LinksA, 1, QStringLiteral("dsp_wf4"));
    BindDataSet(*TObjects, 1, QStringLiteral("dsp_wf3"));
    BindDataSet(*MatPrices, 16, QStringLiteral("dsp_matprices"));
    BindDataSet(*ORS, 1, QStringLiteral("dsp_wq"));
    MatPrices->SetCommandText(QStringLiteral("select * from matprices where id=:ID"));
    ORS->SetCommandText(QString::fromUtf8(UsageQuery));
    for (DataSet *data : {goods, Links, LinksA, TObjects}) {
        DataSetProvider *provider = FModule.Provider(data->ProviderName());
        // Links have no primary key; the object and its links are applied
        // together and committed by the save.
        if (data != goods)
            provider->SetKeyFields(IdField);
        provider->SetAfterApplyUpdates(nullptr);
        // The name given here has to be that of the table the provider writes: goods for the
        // object, links for the three link sets, which share one table.
        RegisterSmartRefreshProvider(provider, data == goods ? QStringLiteral("goods") : QStringLiteral("links"));
    }
    for (DataSet *links : {Links, LinksA}) {
        links->Events().BeforePost = [this](DataSet &posted) { CheckLink(posted); };
        links->Events().AfterDelete = [this](DataSet &) { FChanged = true; };
        // The flag suppresses one parameter check and is cleared by CheckLink at the next post.
        // TObjects has no entry at first, which reads as false, so its rows are checked.
        FSkipCheck.insert(links, false);
    }
    TObjects->Events().BeforePost = [this](DataSet &posted) { CheckLink(posted); };
    TObjects->Events().OnCalcFields = [](DataSet &calculated) {
        // A missing type counts as 0. A type other than 0 or 1 leaves the name empty.
        const Field &type = F(&calculated, "ZTYPE");
        QString name;
        if (type.IsNull() || type.AsInteger() == 0)
            name = TranslateText(QStringLiteral("{Содержимое}"));
        else if (type.AsInteger() == 1)
            name = TranslateText(QStringLiteral("{Подмена}"));
        F(&calculated, "ZTYPENAME").SetAsString(name);
    };
    goods->Events().BeforePost = [this](DataSet &) { PriceBeforePost(); };
}

void TEditObjectF::OpenEmpty(DataSet &Data, const QString &Command)
{
    Data.Close();
    Data.SetCommandText(Command);
    // The lookup and calculated fields are added only at the first opening, since a set that has
    // fields already is just opened again. The object's own set takes this short way from the
    // start because it needs no added fields.
    if (Data.FieldCount() > 0 || &Data == goods) {
        Data.Open();
        return;
    }
    OpenWithPersistentFields(Data, [this](DataSet &Opened) {
        // A usage row names the owner, found through G_PID, while the other two link sets name the
        // linked object, found through G_ID.
        AddLookup(Opened, QStringLiteral("GoodName"), *DMC->goods_copy,
                  &Opened == TObjects ? QStringLiteral("G_PID") : QStringLiteral("G_ID"));
        if (&Opened == TObjects)
            Opened.AddField(std::make_unique<Field>(QStringLiteral("ZTYPENAME"), FieldType::WideString, 20,
                                                    FieldKind::Calculated));
    });
}

// Runs before a link row is posted and completes what the user does not enter. Rows of Links and
// LinksA get an ID, this object as owner and their type; usage rows belong to other owners and
// keep those values as they are.
void TEditObjectF::CheckLink(DataSet &Data)
{
    DMC->ClearSpaces(Data);
    const bool usage = &Data == TObjects;
    if (!usage) {
        if (F(&Data, "ID").AsInteger() == 0)
            F(&Data, "ID").SetAsInteger(FModule.ReserveGID(QStringLiteral("links")));
        if (F(&Data, "G_PID").AsInteger() == 0)
            F(&Data, "G_PID").SetAsInteger(FGoodID);
        // The type is forced from the set the row was entered in. The filters set by LoadGood
        // divide the rows by this value, so a row with the wrong type would turn up on the other
        // tab.
        F(&Data, "ZTYPE").SetAsInteger(&Data == LinksA ? 1 : 0);
    }
    const bool skip = FSkipCheck.value(&Data);
    // The flag is cleared before the early return, so it covers a single post and the next one is
    // checked again.
    FSkipCheck[&Data] = false;
    if (skip)
        return;
    const QString ownerParams = F(goods, "Params").AsString();
    if (ConfigF)
        ConfigF->CheckParams(F(&Data, "G_ID").AsInteger(), FGoodID, QString(), ownerParams,
                             F(&Data, "Params").AsString());
}

// A positive ID loads that object, and 0 starts a new one with a reserved ID. With a negative ID
// neither branch runs and the editor takes up the row goods already holds. The steps after that
// are common to all three cases and rely on FGoodID.
void TEditObjectF::LoadGood(int ID)
{
    FLoading = true;
    const auto done = qScopeGuard([this] { FLoading = false; });
    if (ID > 0) {
        goods->Close();
        goods->SetCommandText(QStringLiteral("select * from goods where id=:ID"));
        goods->SetParam(IdField, ID);
        goods->Open();
        if (!goods->Locate(IdField, ID))
            throw EConfigError(QStringLiteral("{Объект не найден}"));
        goods->Edit();
    } else if (ID == 0) {
        goods->Append();
        // The ID is reserved now rather than at saving, because links entered before the first
        // save need it as their owner in G_PID.
        F(goods, "ID").SetAsInteger(FModule.ReserveGID(QStringLiteral("goods")));
        if (DMC->goodcat->Active() && !DMC->goodcat->IsEmpty())
            F(goods, "PID").SetAsInteger(F(DMC->goodcat, "ID").AsInteger());
    }
    FGoodID = F(goods, "ID").AsInteger();
    const QVariant id = FGoodID;
    // Loads a set for this object and then filters it. Links and LinksA run the same query and
    // differ only by filter: for object 57 these are ZTYPE=0 AND G_PID=57 and ZTYPE=1 AND
    // G_PID=57.
    const auto reopen = [&id](DataSet &Data, const QString &Command, const QString &Filter) {
        Data.DisableControls();
        const auto enable = qScopeGuard([&Data] { Data.EnableControls(); });
        Data.Close();
        Data.SetCommandText(Command);
        Data.SetParam(QStringLiteral("ID"), id);
        Data.Open();
        Data.SetFilter(Filter);
        Data.SetFiltered(true);
    };
    const QString own = QStringLiteral(" AND G_PID=") + QString::number(FGoodID);
    reopen(*TObjects, QStringLiteral("select * from links where G_ID=:ID"), QStringLiteral("G_ID=") + id.toString());
    reopen(*Links, QStringLiteral("select * from links where G_PID=:ID"), QStringLiteral("ZTYPE=0") + own);
    reopen(*LinksA, QStringLiteral("select * from links where G_PID=:ID"), QStringLiteral("ZTYPE=1") + own);
    for (TvDBGrid *grid : {GridLinks, GridLinksA})
        grid->ClearSelectedRows();
    try {
        ORS->Close();
        ORS->SetParam(QStringLiteral("G_ID"), FGoodID);
        ORS->Open();
        // The names come from the first select of the union, which labels the columns for the
        // whole result.
        ShowColumns(*ORS, {{"ORTYPE", "{Вид записи}"}, {"ORNAME", "{Наименование}"}});
    } catch (const Exception &) {
        // The usages by catalogue records only inform; the tab stays empty.
    }
    const int group = F(goods, "ZGROUP").AsInteger();
    // The stored values 0, 2 and 6 stand at positions 0, 1 and 2, and any other value shows as
    // position 0. StorePlainControls holds the reverse table, so a new entry has to be added in
    // both places.
    ZGROUP->setCurrentIndex(group == 2 ? 1 : group == 6 ? 2 : 0);
    DecodePrice();
    // PriceBeforePost compares against these values to tell a price the user typed from one that
    // was loaded, so they must be taken before the user can edit.
    FLoadedSalePrices.clear();
    for (const char *price : SalePriceFields)
        FLoadedSalePrices.insert(QString::fromLatin1(price), F(goods, price).Value());
    const QString name = F(goods, "MAT_NAME").AsString();
    setWindowTitle(name.isEmpty() ? TranslateText(QStringLiteral("{Новый объект}"))
                                  : TranslateText(QStringLiteral("{Редактирование объекта - }")) + name);
    LoadPlainControls();
    // Set last, after the loading above. A new object counts as changed from the start, so closing
    // it at once still asks.
    FChanged = ID == 0;
}

// Brings the price row of the current object into edit with readable amounts. The row is stored
// encoded, and between calls the form holds it decoded.
void TEditObjectF::DecodePrice()
{
    if (!FPricesOpen || !MatPrices->Active())
        return;
    // The earlier value is restored instead of false because LoadGood calls this in the middle of
    // its own loading.
    const bool loading = FLoading;
    FLoading = true;
    const auto done = qScopeGuard([this, loading] { FLoading = loading; });
    // After a save the row is still in edit with decoded amounts. Cancelling returns it to the
    // posted, encoded state; without that the loop below would decode the same amounts a second
    // time.
    if (MatPrices->State() != DataSetState::Browse)
        MatPrices->Cancel();
    if (MatPrices->Params().value(IdField).toInt() != FGoodID) {
        MatPrices->Close();
        MatPrices->SetParam(IdField, FGoodID);
        MatPrices->Open();
    }
    if (MatPrices->Locate(IdField, FGoodID)) {
        MatPrices->Edit();
    } else {
        MatPrices->Append();
        F(MatPrices, "ID").SetAsInteger(FGoodID);
        // An object without a price row starts with the cost kept in its own record. That value is
        // copied as stored and passes through the decoding loop below like the others.
        if (!F(goods, "GoodP_IN").IsNull())
            F(MatPrices, "P_IN1").SetAsFloat(F(goods, "GoodP_IN").AsFloat());
    }
    for (const char *name : AmountFields) {
        Field &amount = F(MatPrices, name);
        if (!amount.IsNull())
            amount.SetAsFloat(DecodeStoredValue(amount.AsFloat()));
    }
}

void TEditObjectF::LoadPlainControls()
{
    const int cut = F(goods, "OptUG").AsInteger();
    OptUG->setCurrentIndex(cut == 1 ? 1 : cut == 10 ? 2 : 0);
    const int display = F(goods, "DType").AsInteger();
    // A value outside the list leaves the selection as it was, so the control does not fall to an
    // empty entry.
    if (display >= 0 && display < DType->count())
        DType->setCurrentIndex(display);
    const int coefficient = F(goods, "Price_group").AsInteger();
    if (coefficient >= 0 && coefficient < Price_group->count())
        Price_group->setCurrentIndex(coefficient);
    for (auto *box : findChildren<QCheckBox *>(QString(), Qt::FindChildrenRecursively)) {
        if (!box->property("Plain").toBool())
            continue;
        // A check box marked Plain carries the name of its field as its object name, so renaming
        // the widget would break the link. With OnlyOne a stored 2 shows unchecked, without it
        // checked.
        const Field &field = *goods->FieldByName(box->objectName());
        box->setChecked(box->property("OnlyOne").toBool() ? field.AsInteger() == 1 : field.AsInteger() != 0);
    }
    if (NameEdit)
        findChild<QLineEdit *>(QStringLiteral("Params"))->setToolTip(F(goods, "Params").AsString());
}

// The reverse of LoadPlainControls, writing into the object's row, which must be in edit. An index
// of -1, meaning nothing selected, is stored as the first entry. Price_group is left to Save,
// which writes it just before posting.
void TEditObjectF::StorePlainControls()
{
    static const int cuts[] = {0, 1, 10};
    F(goods, "OptUG").SetAsInteger(cuts[qMax(0, OptUG->currentIndex())]);
    F(goods, "DType").SetAsInteger(qMax(0, DType->currentIndex()));
    for (auto *box : findChildren<QCheckBox *>(QString(), Qt::FindChildrenRecursively)) {
        if (box->property("Plain").toBool())
            goods->FieldByName(box->objectName())->SetAsInteger(box->isChecked() ? 1 : 0);
    }
    static const int groups[] = {0, 2, 6};
    F(goods, "ZGROUP").SetAsInteger(groups[qMax(0, ZGROUP->currentIndex())]);
}

// Runs before the object's row is posted and computes its prices from the price row on the form.
// The base cost is only remembered here, for ApplyPrices to write later.
void TEditObjectF::PriceBeforePost()
{
    DMC->ClearSpaces(*goods);
    // The catalogue's list computes the object's price columns again.
    const auto reprice = qScopeGuard([this] {
        DMC->PriceCache().Root()->GetNamedItem(QStringLiteral("1"))
            ->GetNamedItem(QString::number(FGoodID))
            ->GetNamedItem(QStringLiteral("Loaded"))
            ->SetAsBoolean(false);
    });
    ObjectPriceInputs in;
    // Cleared first so that a cost from an earlier save cannot survive a return further down;
    // ApplyPrices then empties P_IN.
    FPendingBaseCost.reset();
    DMC->GetGoodInPrices(F(goods, "price_id").AsInteger(), in.SourceCost, in.SourceAmounts[2],
                         in.SourceAmounts[1], in.SourceAmounts[0]);
    if (FPricesOpen && MatPrices->Active() && MatPrices->Locate(IdField, FGoodID)) {
        F(goods, "GoodP_IN").Clear();
        DataSet &currency = *DMC->Currency;
        // Without a known currency there are no rates to compute with. The sale prices stay as
        // they are, and the cache entry is still marked for reloading, because the guard above
        // runs on this way out too.
        if (!currency.Locate(IdField, F(MatPrices, "C_ID").AsInteger()))
            return;
        // For k = 0 this pairs P_IN1 with rate C1C and P_IN1K with rate O1C, and so on up to 3.
        for (int k = 0; k < 3; ++k) {
            in.Cost[k] = F(MatPrices, AmountFields[k]).AsFloat();
            in.Sale[k] = F(MatPrices, AmountFields[k + 3]).AsFloat();
            const QString n = QString::number(k + 1);
            in.CostRate[k] = currency.FieldByName(QStringLiteral("C") + n + QStringLiteral("C"))->AsFloat();
            in.SaleRate[k] = currency.FieldByName(QStringLiteral("O") + n + QStringLiteral("C"))->AsFloat();
        }
        in.BaseValue = DMC->BaseCurValue();
        DataSet &margins = *DMC->Margins;
        // When the margin row is missing or its ZVALUE is null, the margin keeps the default of
        // ObjectPriceInputs.
        if (margins.Locate(IdField, F(MatPrices, "M_ID").AsInteger()) && !F(&margins, "ZVALUE").IsNull())
            in.Margin = F(&margins, "ZVALUEC").AsFloat();
        in.ByCurrencyRates = ConfigF && ConfigF->PriceMethod && ConfigF->PriceMethod->currentIndex() == 1;
        const ObjectPrices prices = ComputeObjectPrices(in);
        if (prices.ZeroRate)
            MessageDlg(FillPlaceholders(TranslateText(QStringLiteral(
                                            "{Внимание! Объект \"%s\" имеет заполненную цену при нулевом курсе валюты!}")),
                                        {F(goods, "MAT_NAME").AsString()}),
                       TMsgDlgType::mtWarning, mbOK);
        FPendingBaseCost = prices.BaseCost;
        if (prices.Priced) {
            // A sale price the user typed stands, and so does one the price
            // method does not compute: only the others follow the price row.
            const auto put = [this](const char *Name, std::optional<double> Value) {
                Field &price = F(goods, Name);
                // If 100 was loaded and the field still holds 100, a computed 120 replaces it. If
                // the user typed 110, the values differ and 110 stays.
                if (Value && price.Value() == FLoadedSalePrices.value(QString::fromLatin1(Name)))
                    price.SetAsFloat(*Value);
            };
            put(SalePriceFields[0], prices.GoodP_o5);
            for (int k = 0; k < 3; ++k)
                put(SalePriceFields[k + 1], prices.CurrencyPrices[k]);
        }
    }
}

// The order is fixed: checks first, then posting, then the catalogue transaction, then the price
// row. Errors leave as exceptions for the button handlers to show.
void TEditObjectF::Save()
{
    // A control that hands over its value on losing the focus does so now, before the rows are
    // read.
    OKButton->setFocus();
    // A save whose price row was refused stored the object already: this
    // one takes the object's row up again.
    PutInEdit(*goods);
    if (DM && !F(goods, "IMG").IsNull())
        DM->RepackIMG(F(goods, "IMG"));
    DataSet &query = *DMC->wq;
    query.Close();
    query.SetCommandText(QStringLiteral(
        "select id from goods where upper(replace(mat_name, \" \", \"\"))=:name and id<>:id"));
    query.ClearParams();
    // The key must have the form the query gives the stored names, upper case without spaces:
    // "Frame 60" and "FRAME60" both compare as FRAME60. The object's own row is excluded by its
    // ID, or saving it again would find itself.
    query.SetParam(QStringLiteral("name"), DuplicateKey(F(goods, "MAT_NAME").AsString()));
    query.SetParam(QStringLiteral("id"), FGoodID);
    query.Open();
    const bool duplicate = !query.IsEmpty();
    // The query set belongs to DMC and is used by others, so it is closed before the exception can
    // leave.
    query.Close();
    if (duplicate)
        throw EConfigError(QStringLiteral("{Дублирование наименований объектов не допускается!}"));
    StorePlainControls();
    // Every row is posted before anything is written: a refused row stops
    // the save with the form as it is.
    if (FPricesOpen && MatPrices->Active())
        PutInEdit(*MatPrices);
    for (DataSet *links : {Links, LinksA, TObjects})
        PostIfEditing(*links);
    F(goods, "Price_group").SetAsInteger(qMax(0, Price_group->currentIndex()));
    // Posting the object triggers PriceBeforePost, which must have run before ApplyPrices needs
    // the base cost.
    PostIfEditing(*goods);
    ApplyAll();
    if (FPricesOpen && MatPrices->Active() && MatPrices->Locate(IdField, FGoodID)) {
        // ApplyPrices writes straight into the fields and posts, so the row has to be the object's
        // own and in edit.
        PutInEdit(*MatPrices);
        ApplyPrices();
    }
    EditedObjectID = FGoodID;
}

void TEditObjectF::ApplyPrices()
{
    // The row holds its amounts decoded while the form is open; they are
    // stored encoded, with the cost in base currency the save computed.
    const bool loading = FLoading;
    FLoading = true;
    const auto done = qScopeGuard([this, loading] { FLoading = loading; });
    const auto convertAmounts = [this](double (*convert)(double)) {
        for (const char *name : AmountFields) {
            Field &amount = F(MatPrices, name);
            // Null amounts are skipped, which keeps an amount that was never entered apart from a
            // zero.
            if (!amount.IsNull())
                amount.SetAsFloat(convert(amount.AsFloat()));
        }
    };
    // The form goes on with the amounts as the user sees them, also when the
    // database refused them: a second save must not encode them twice.
    const auto editDecoded = [this, &convertAmounts] {
        MatPrices->Edit();
        convertAmounts(DecodeStoredValue);
    };
    convertAmounts(EncodeStoredValue);
    // P_IN is not among the amounts converted back afterwards, so it stays encoded in the row
    // while the form goes on.
    if (FPendingBaseCost)
        F(MatPrices, "P_IN").SetAsFloat(EncodeStoredValue(*FPendingBaseCost));
    else
        F(MatPrices, "P_IN").Clear();
    MatPrices->Post();
    try {
        MatPrices->ApplyUpdates(0);
    } catch (const EUpdateRefused &) {
        editDecoded();
        throw;
    }
    editDecoded();
}

void TEditObjectF::ApplyAll()
{
    // The links and the object go in one catalogue transaction: a refusal
    // takes back all of it and leaves the form with its changes.
    FbTransaction &transaction = FModule.IBTransactionG();
    const QList<DataSet *> sets = {Links, LinksA, TObjects, goods};
    QList<QByteArray> kept;
    // The copies are taken before anything is applied and include the pending changes. After a
    // failure they put the sets back as they were, so that a later save can send the same changes
    // again.
    for (DataSet *data : sets)
        kept << data->SaveToBytes();
    const QString savepoint = QStringLiteral("OBJECT_EDITOR_SAVE");
    transaction.EnsureActive();
    transaction.SetSavepoint(savepoint);
    try {
        try {
            for (DataSet *data : sets)
                data->ApplyUpdates(0);
        } catch (const EUpdateRefused &) {
            throw EConfigError(QStringLiteral("{Объект не сохранен: база данных отклонила изменения.}"));
        }
        transaction.ReleaseSavepoint(savepoint);
        TBRSRV::CommitTransaction(transaction);
    } catch (...) {
        transaction.RollbackToSavepoint(savepoint);
        const bool loading = FLoading;
        // Reloading the copies is not an edit by the user. FChanged keeps its value, and closing
        // after a failed save still asks.
        FLoading = true;
        for (int i = 0; i < sets.size(); ++i)
            sets[i]->LoadFromBytes(kept[i]);
        // The restored object row goes back into edit so that the controls can write to it again.
        PutInEdit(*goods);
        FLoading = loading;
        throw;
    }
    ObjectEditorSaved = true;
}

// A failed save shows the error and keeps the window open with its data. Only a successful one
// reaches accept, which lets the destructor keep EditedObjectID.
void TEditObjectF::OKButtonClick()
{
    try {
        Save();
    } catch (const Exception &error) {
        ShowError(error);
        return;
    }
    StoreLayout();
    accept();
}

void TEditObjectF::ApplyButtonClick()
{
    try {
        Save();
        // Reads the object back under the ID just saved. A new object thereby becomes an existing
        // one, the sale prices for comparison are taken afresh and FChanged is cleared.
        LoadGood(EditedObjectID);
    } catch (const Exception &error) {
        ShowError(error);
    }
}

// Qt also sends the Escape key and the window's close button here, so the question covers these
// ways out as well.
void TEditObjectF::reject()
{
    if (FChanged && MessageDlg(TranslateText(QStringLiteral("{Выйти без сохранения изменений?}")),
                               TMsgDlgType::mtWarning, mbOK | mbCancel) != mrOk)
        return;
    StoreLayout();
    QDialog::reject();
}

void TEditObjectF::RestoreLayout()
{
    // The geometry is kept as base64 text under the window's object name, which therefore has to
    // be set first. With nothing stored, the size given in the constructor stands.
    const QString stored = LoadStringFromRegistry(RegistryCurrentUser, RegKey, objectName());
    if (!stored.isEmpty())
        restoreGeometry(QByteArray::fromBase64(stored.toLatin1()));
}

void TEditObjectF::StoreLayout()
{
    try {
        SaveStringToRegistry(RegistryCurrentUser, RegKey, objectName(), QString::fromLatin1(saveGeometry().toBase64()));
    } catch (const Exception &) {
        // A layout that cannot be kept leaves the designed one next time.
    }
}
