// Object prices in three currencies: the price tables' events, the price
// cache and the price formula that runs before an object is posted. Every
// stored price, rate and margin is encoded; nothing here writes or shows one
// without EncodeStoredValue or DecodeStoredValue.

#include "data/dmc/dmc.h"

#include "data/brsrv.h"
#include "data/dmc/dmc_support.h"
#include "data/module_data_sets.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/currency_values.h"
#include "foundation/utils/keyboard_state.h"
#include "foundation/utils/stored_values.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_number_text.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"


namespace {

// Calculates, caches and shows object prices. Stored values are decoded for the calculated
// columns, with the results kept in the price cache: section "1" holds the prices of an object and
// section "2" single decoded values. When an object is posted, goodsBeforePost combines its price
// row, its currency rates, its margin and the prices of the object named by price_id, writes the
// purchase total back to MatPrices and the sale prices into the object, and marks the cached
// record for reloading. Currency and margin rows are decoded after Edit and encoded again before
// Post, so these two events belong together.
const QString IdField = QStringLiteral("ID");
const QString Loaded = QStringLiteral("Loaded");
// The sale price of an object in the base currency (goods.GoodP_OUT).
const QString GoodP_OUT = QStringLiteral("GOODP_O5");

// The three price currencies: purchase and sale rates of a currency row,
// purchase prices and fixed amounts of a price row, by currency.
const QStringList PurchaseRates = {QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3")};
// The position in these lists is the currency: index 0 of the rates, Prices and FixedAmounts
// belongs to currency 1. Adding or reordering an entry in one list means doing so in the others.
const QStringList SaleRates = {QStringLiteral("O1"), QStringLiteral("O2"), QStringLiteral("O3")};
const QStringList Prices = {QStringLiteral("P_IN1"), QStringLiteral("P_IN2"), QStringLiteral("P_IN3")};
const QStringList FixedAmounts = {QStringLiteral("P_IN1K"), QStringLiteral("P_IN2K"), QStringLiteral("P_IN3K")};

// The cached prices of an object: the keys of a "1" record.
const QStringList GoodPriceKeys = {QStringLiteral("INP"), QStringLiteral("C1"), QStringLiteral("C2"),
                                   QStringLiteral("C3"),  QStringLiteral("K1"), QStringLiteral("K2"),
                                   QStringLiteral("K3"),  QStringLiteral("CN"), QStringLiteral("C_ID"),
                                   QStringLiteral("MN"),  QStringLiteral("M_ID")};

// The sign of the catalogue's first currency, its own.
QString CurrencySymbol()
{
    return CurrencySignOrDefault(QString());
}

// The decoded value of a stored column value; 0 for NULL.
double Decoded(const QVariant &Stored)
{
    return Stored.isValid() && !Stored.isNull() ? DecodeStoredValue(Stored.toDouble()) : 0.0;
}

// Reads the current row of the data set, so the caller has to position it first.
double DecodedField(const DataSet &DS, const QString &Name)
{
    return Decoded(DS.FieldByName(Name)->Value());
}

// Replaces each non-null column by its decoded (or encoded) value.
void ConvertColumns(DataSet &DS, const QStringList &Columns, double (*Convert)(double))
{
    for (const QString &column : Columns) {
        Field *field = DS.FieldByName(column);
        // NULL stays NULL; converting it would turn an empty price or rate into a number.
        if (!field->IsNull())
            field->SetAsFloat(Convert(field->AsFloat()));
    }
}

// NULL is cached as an empty text, which goodsCalcFields later shows as an empty column instead of
// 0.
void SetCachedFloat(TXMLItem &Record, const QString &Key, const QVariant &Value)
{
    Record.NamedItem(Key)->SetText(Value.isValid() && !Value.isNull() ? dmc::ExactText(Value.toDouble())
                                                                      : QString());
}

} // namespace

// --- the price cache ----------------------------------------------------------

TXMLItem &TDMC::CacheRecord(const QString &Section, const QString &Key)
{
    // Records are named by their key, so finding one is a hashed lookup
    // and adding one appends: the grids ask for thousands of them.
    TXMLItem &section = *FPriceCache->Root()->NamedItem(Section);
    // Finds the record of a key in a section or appends it. A new record has no Loaded mark, so
    // the callers see it as not yet read. FPriceCache must exist, which is why DataModuleCreate
    // creates it before it opens a table.
    const int at = section.IndexOfName(Key);
    if (at >= 0)
        return *section.SubItems(at);
    TXMLItem &record = *section.New(Key);
    // Section "2" is keyed by the text of a number and names its key item NAME; the other sections
    // name it ID.
    record.NamedItem(Section == QLatin1String("2") ? QStringLiteral("NAME") : IdField)->SetText(Key);
    return record;
}

// Decodes a value once and afterwards answers from section "2", keyed by the exact text of the
// stored number. Equal stored values in different rows share one record. A failure gives 0, so a
// calculated column never raises an exception from here.
double TDMC::GetDecodedValue(double f)
{
    try {
        TXMLItem &record = CacheRecord(QStringLiteral("2"), dmc::ExactText(f));
        TXMLItem &value = *record.NamedItem(QStringLiteral("Value"));
        if (!record.NamedItem(Loaded)->AsBoolean()) {
            value.SetText(dmc::ExactText(DecodeStoredValue(f)));
            record.NamedItem(Loaded)->SetAsBoolean(true);
        }
        return XMLTextToFloat(value.Text());
    } catch (const Exception &) {
        return 0;
    }
}

// Writes the decoded F1 into F2; a NULL F1 leaves F2 untouched.
void TDMC::DecodeField(const Field &F1, Field &F2)
{
    if (F1.IsNull())
        return;
    double value = GetDecodedValue(F1.AsFloat());
    // A negative rate is an inverse quotation: -4 becomes -1 / -4 = 0.25. Zero is not negative and
    // passes unchanged, so nothing is divided by it.
    if (value < 0)
        value = -1 / value;
    F2.SetAsFloat(value);
}

// Returns the cached prices of an object, loading them on first use or after
// MarkGoodPricesNotLoaded.
TXMLItem &TDMC::GoodPrices(int ID)
{
    TXMLItem &record = CacheRecord(QStringLiteral("1"), QString::number(ID));
    if (!record.NamedItem(Loaded)->AsBoolean()) {
        LoadGoodPrices(record, ID);
        // Set only after the load has returned, so an exception in it leaves the record unloaded
        // and the next request tries again.
        record.NamedItem(Loaded)->SetAsBoolean(true);
    }
    return record;
}

int TDMC::PriceRowOf(int ID)
{
    return FPriceRowsCopy.Find(ID);
}

// Fills a record from the price row of the object in MatPricesCopy. The copy is read by row
// number, and its calculated columns P_IN1C to P_IN3C already hold decoded prices.
void TDMC::LoadGoodPrices(TXMLItem &Record, int ID)
{
    // All keys are emptied first. A reloaded object may have lost its price row, and its former
    // prices must not remain; the empty record then counts as loaded.
    for (const QString &key : GoodPriceKeys)
        Record.NamedItem(key)->SetText(QString());
    const int row = PriceRowOf(ID);
    if (row < 0)
        return;
    const auto value = [this, row](const QString &Name) {
        return MatPricesCopy->ValueAt(row, MatPricesCopy->FieldByName(Name)->Index());
    };
    const QVariant stored = value(QStringLiteral("P_IN"));
    // Decoded turns NULL into 0, so the NULL is tested before it. INP then stays empty, which lets
    // goodsCalcFields fall back on GoodP_IN.
    if (!stored.isNull())
        SetCachedFloat(Record, QStringLiteral("INP"), Decoded(stored));
    for (int k = 0; k < 3; ++k) {
        const QString n = QString::number(k + 1);
        // Takes the calculated column, for example P_IN1C for key C1, so this value needs no
        // decoding here; the fixed amounts below have no such column and are decoded directly.
        SetCachedFloat(Record, QStringLiteral("C") + n, value(Prices.at(k) + QStringLiteral("C")));
        const QVariant fixed = value(FixedAmounts.at(k));
        if (!fixed.isNull())
            SetCachedFloat(Record, QStringLiteral("K") + n, Decoded(fixed));
    }
    const QVariant currency = value(QStringLiteral("C_ID"));
    const QVariant margin = value(QStringLiteral("M_ID"));
    Record.NamedItem(QStringLiteral("C_ID"))->SetText(currency.isNull() ? QString() : currency.toString());
    Record.NamedItem(QStringLiteral("M_ID"))->SetText(margin.isNull() ? QString() : margin.toString());
    Record.NamedItem(QStringLiteral("CN"))->SetText(Currency->Lookup(IdField, currency, QStringLiteral("NAME")).toString());
    Record.NamedItem(QStringLiteral("MN"))->SetText(Margins->Lookup(IdField, margin, QStringLiteral("NAME")).toString());
}

// Keeps the record and clears only its flag; the next GoodPrices call reads the price row again.
void TDMC::MarkGoodPricesNotLoaded(int ID)
{
    CacheRecord(QStringLiteral("1"), QString::number(ID)).NamedItem(Loaded)->SetAsBoolean(false);
}

bool TDMC::PricesOpen() const
{
    // The price steps need the four tables together, and OpenPrices closes all of them if one
    // fails to open.
    return Currency->Active() && Margins->Active() && MatPrices->Active() && MatPricesCopy->Active();
}

// Returns the purchase total q and the purchase prices q1 to q3 of an object, or zeros when the ID
// is 0, the tables are closed or there is no price row. The parameters run q, q3, q2, q1, so a
// call must keep that order.
void TDMC::GetGoodInPrices(int ID, double &q, double &q3, double &q2, double &q1)
{
    q = q1 = q2 = q3 = 0;
    if (ID == 0 || !PricesOpen())
        return;
    const int row = FPriceRows.Find(ID);
    if (row < 0)
        return;
    const auto value = [this, row](const QString &Name) {
        return MatPrices->ValueAt(row, MatPrices->FieldByName(Name)->Index());
    };
    // A base value of 0 leaves the purchase price at 0 instead of dividing by it.
    const double base = BaseCurValue();
    // P_IN is stored multiplied by the base value, and goodsBeforePost multiplies again, so the
    // factor is taken out here. With P_IN 300 and a base of 3, q is 100.
    q = base == 0 ? 0.0 : Decoded(value(QStringLiteral("P_IN"))) / base;
    q1 = Decoded(value(Prices.at(0)));
    q2 = Decoded(value(Prices.at(1)));
    q3 = Decoded(value(Prices.at(2)));
}

// Returns whether the warning was shown. The answer Ignore switches ShowWarnings off through the
// reference, so later calls with the same flag return false without a dialog.
bool TDMC::WarningAnswered(const QString &Text, bool &ShowWarnings)
{
    if (!ShowWarnings)
        return false;
    if (MessageDlg(Text, TMsgDlgType::mtError, mbOK | mbIgnore) == mrIgnore)
        ShowWarnings = false;
    return true;
}

// --- objects ------------------------------------------------------------------

void TDMC::AddGoodsFields(DataSet &DataSet)
{
    // These fields must have the names that goodsCalcFields fills, and the seven price names are
    // also the item names of the cached record.
    dmc::AddCalculated(DataSet, QStringLiteral("ObjType"), FieldType::WideString, 20);
    for (const char *price : {"INP", "C1", "C2", "C3", "K1", "K2", "K3"})
        dmc::AddCalculated(DataSet, QString::fromLatin1(price), FieldType::Float);
    dmc::AddCalculated(DataSet, QStringLiteral("CurrencyName"), FieldType::WideString, 80);
    dmc::AddCalculated(DataSet, QStringLiteral("MarginsName"), FieldType::WideString, 80);
    dmc::AddLookup(DataSet, QStringLiteral("GoodCatName"), *goodcat_copy, QStringLiteral("NAME"), QStringLiteral("PID"));
    DataSet.FieldByName(QStringLiteral("C1"))->SetDisplayLabel(QStringLiteral("Себ.") + CurrencySymbol());
    // The two captions are translated once here, since goodsCalcFields needs one of them for each
    // row.
    FMaterialCaption = TranslateText(QStringLiteral("{Материал}"));
    FLinkCaption = TranslateText(QStringLiteral("{Линк}"));
}

void TDMC::goodsCalcFields(DataSet &DataSet)
{
    DataSet.FieldByName(QStringLiteral("ObjType"))
        ->SetAsString(DataSet.FieldByName(QStringLiteral("Mat_type"))->AsFloat() == 0 ? FLinkCaption
                                                                                       : FMaterialCaption);
    const DataSetState pricesState = MatPrices->State();
    // The cache is left aside while a price row is being edited or inserted or FGoodsEditing is
    // set. The price columns then stay empty, apart from the fallback of INP below.
    if (MatPricesCopy->Active() && !FGoodsEditing && pricesState != DataSetState::Edit &&
        pricesState != DataSetState::Insert) {
        TXMLItem &prices = GoodPrices(DataSet.FieldByName(IdField)->AsInteger());
        try {
            for (const char *key : {"INP", "C1", "C2", "C3", "K1", "K2", "K3"}) {
                const QString text = prices.NamedItem(QString::fromLatin1(key))->Text();
                if (!text.isEmpty())
                    DataSet.FieldByName(QString::fromLatin1(key))->SetAsFloat(XMLTextToFloat(text));
            }
            DataSet.FieldByName(QStringLiteral("CurrencyName"))->SetAsString(prices.NamedItem(QStringLiteral("CN"))->Text());
            DataSet.FieldByName(QStringLiteral("MarginsName"))->SetAsString(prices.NamedItem(QStringLiteral("MN"))->Text());
        } catch (const EConvertError &) {
            // A value the cache cannot read leaves its column empty.
        }
    }
    Field *inp = DataSet.FieldByName(QStringLiteral("INP"));
    const Field *older = DataSet.FieldByName(QStringLiteral("GoodP_IN"));
    // An object without INP from the price tables shows the decoded purchase price from its own
    // row.
    if (inp->IsNull() && !older->IsNull())
        inp->SetAsFloat(DecodeStoredValue(older->AsFloat()));
}

// Recalculates the stored prices of an object before it is posted. Closed price tables skip the
// calculation but not the post.
void TDMC::goodsBeforePost(DataSet &DataSet)
{
    ClearSpaces(DataSet);
    if (!PricesOpen())
        return;
    const int id = DataSet.FieldByName(IdField)->AsInteger();
    double q, q1, q2, q3;
    // The object named by price_id contributes its purchase prices to this one; an ID of 0 leaves
    // the four values at 0.
    GetGoodInPrices(DataSet.FieldByName(QStringLiteral("price_id"))->AsInteger(), q, q3, q2, q1);
    // Places MatPrices on the row of this object, because DecodedField and the edit below work on
    // the current row. An object without a price row keeps its own prices.
    if (FPriceRows.Locate(id)) {
        // With a price row, P_IN there takes over; clearing this column keeps goodsCalcFields from
        // falling back on an outdated price.
        DataSet.FieldByName(QStringLiteral("GoodP_IN"))->Clear();
        const QVariant rates = Currency->Lookup(IdField, MatPrices->FieldByName(QStringLiteral("C_ID"))->Value(),
                                                QStringLiteral("C1C;C2C;C3C;O1C;O2C;O3C"));
        if (rates.isValid()) {
            // The values come in the order of the names in the lookup: purchase rates first, then
            // sale rates. They are calculated columns, so they are decoded already and an empty
            // sale rate has become the purchase rate.
            const QVariantList r = rates.toList();
            const double c1 = r.at(0).toDouble(), c2 = r.at(1).toDouble(), c3 = r.at(2).toDouble();
            const double o1 = r.at(3).toDouble(), o2 = r.at(4).toDouble(), o3 = r.at(5).toDouble();
            const double a = DecodedField(*MatPrices, Prices.at(0));
            const double b = DecodedField(*MatPrices, Prices.at(1));
            const double c = DecodedField(*MatPrices, Prices.at(2));
            const double k1 = DecodedField(*MatPrices, FixedAmounts.at(0));
            const double k2 = DecodedField(*MatPrices, FixedAmounts.at(1));
            const double k3 = DecodedField(*MatPrices, FixedAmounts.at(2));
            // Purchase prices are checked against purchase rates, fixed amounts against sale
            // rates. A price of 50 at a rate of 0 adds nothing to the total, hence the warning;
            // the post goes on whatever the answer is.
            const bool atZeroRate = (a != 0 && c1 == 0) || (b != 0 && c2 == 0) || (c != 0 && c3 == 0) ||
                                    (k1 != 0 && o1 == 0) || (k2 != 0 && o2 == 0) || (k3 != 0 && o3 == 0);
            if (atZeroRate) {
                const QString name = DataSet.FieldByName(QStringLiteral("MAT_NAME"))->AsString();
                WarningAnswered(FillPlaceholders(TranslateText(QStringLiteral(
                                                     "{Внимание! Объект \"%s\" имеет заполненную цену при нулевом курсе валюты!}")),
                                                 {name}),
                                FShowPriceWarnings);
            }
            const double base = BaseCurValue();
            MatPrices->Edit();
            // Purchase total in the base currency: with a = 10, c1 = 2, b = 5, c2 = 3, c = 0, q =
            // 4 and a base of 1 it is 20 + 4 + 15 = 39.
            MatPrices->FieldByName(QStringLiteral("P_IN"))
                ->SetAsFloat(EncodeStoredValue((a * c1 + q + b * c2 + c * c3) * base));
            MatPrices->Post();

            const QVariant margin = Margins->Lookup(IdField, MatPrices->FieldByName(QStringLiteral("M_ID"))->Value(),
                                                    QStringLiteral("ZVALUE;ZVALUEC"));
            // ZVALUE is tested for NULL, and the decoded ZVALUEC is used as the factor. Without a
            // margin the sale prices of the object stay as they were.
            if (margin.isValid() && !margin.toList().at(0).isNull()) {
                const double m = margin.toList().at(1).toDouble();
                // Both kinds of sale price are reset first, so that a change of PricesByCurrency
                // leaves no price of the former kind behind.
                for (const char *price : {"Price_1", "Price_2", "Price_3"})
                    DataSet.FieldByName(QString::fromLatin1(price))->Clear();
                DataSet.FieldByName(GoodP_OUT)->SetAsFloat(0);
                if (Configurator().PricesByCurrency) {
                    // By currency, no rate is applied: with k1 = 10, m = 1.5, a = 100 and q1 = 0,
                    // Price_1 is 10 + 150 = 160.
                    DataSet.FieldByName(QStringLiteral("Price_1"))->SetAsFloat(k1 + m * (a + q1));
                    DataSet.FieldByName(QStringLiteral("Price_2"))->SetAsFloat(k2 + m * (b + q2));
                    DataSet.FieldByName(QStringLiteral("Price_3"))->SetAsFloat(k3 + m * (c + q3));
                } else {
                    // The margin applies to the purchase prices but not to the fixed amounts. With
                    // a = 100, o1 = 2, m = 1.5, k1 = 10, a base of 1 and the rest 0, the price is
                    // 300 + 20 = 320.
                    DataSet.FieldByName(GoodP_OUT)
                        ->SetAsFloat((m * q + a * o1 * m + b * o2 * m + c * o3 * m + k1 * o1 + k2 * o2 + k3 * o3) *
                                     base);
                }
            }
        }
    }
    // Reached whenever the price tables are open, with or without a price row, so that the object
    // shows its new prices at the next calculation.
    MarkGoodPricesNotLoaded(id);
}

// --- currencies, margins and price rows -----------------------------------------

void TDMC::AddCurrencyFields(DataSet &DataSet)
{
    // Each currency gets three columns: CnC for the purchase rate, OnC for the sale rate in effect
    // and OnCC for a sale rate that differs from the purchase rate.
    const QString symbol = CurrencySymbol();
    for (int k = 1; k <= 3; ++k) {
        const QString n = QString::number(k);
        dmc::AddCalculated(DataSet, QStringLiteral("C") + n + QStringLiteral("C"), FieldType::Float);
        dmc::AddCalculated(DataSet, QStringLiteral("O") + n + QStringLiteral("C"), FieldType::Float);
        dmc::AddCalculated(DataSet, QStringLiteral("O") + n + QStringLiteral("CC"), FieldType::Float);
    }
    DataSet.FieldByName(QStringLiteral("C1C"))->SetDisplayLabel(symbol);
    const QString sale = symbol + TranslateText(QStringLiteral(" {прод.}"));
    DataSet.FieldByName(QStringLiteral("O1C"))->SetDisplayLabel(sale);
    DataSet.FieldByName(QStringLiteral("O1CC"))->SetDisplayLabel(sale);
}

void TDMC::AddMarginsFields(DataSet &DataSet)
{
    dmc::AddCalculated(DataSet, QStringLiteral("ZVALUEC"), FieldType::Float);
}

void TDMC::AddMatPricesFields(DataSet &DataSet)
{
    // Both lookups refer to other tables, so Currency and Margins are opened before MatPrices.
    dmc::AddLookup(DataSet, QStringLiteral("CurrName"), *Currency, QStringLiteral("NAME"), QStringLiteral("C_ID"));
    dmc::AddLookup(DataSet, QStringLiteral("MrName"), *Margins, QStringLiteral("NAME"), QStringLiteral("M_ID"));
}

void TDMC::AddMatPricesCopyFields(DataSet &DataSet)
{
    for (const QString &price : Prices)
        dmc::AddCalculated(DataSet, price + QStringLiteral("C"), FieldType::Float);
}

void TDMC::CurrencyAfterEdit(DataSet &DataSet)
{
    // The record is edited in plain values and encoded again before posting.
    ConvertColumns(DataSet, PurchaseRates + SaleRates, DecodeStoredValue);
}

// Counterpart of PricesBeforePost for the margin; without it an untouched value would be encoded
// twice.
void TDMC::MarginsAfterEdit(DataSet &DataSet)
{
    ConvertColumns(DataSet, {QStringLiteral("ZVALUE")}, DecodeStoredValue);
}

// Shared by Currency and Margins. A data set other than Currency is taken to have a ZVALUE column.
void TDMC::PricesBeforePost(DataSet &DataSet)
{
    Field *id = DataSet.FieldByName(IdField);
    // A new row receives its ID from the generator of its own table.
    if (id->AsInteger() == 0)
        id->SetAsInteger(FModule.ReservePId(ModuleDataSetTable(DataSet)));
    ConvertColumns(DataSet, &DataSet == Currency ? PurchaseRates + SaleRates : QStringList{QStringLiteral("ZVALUE")},
                   EncodeStoredValue);
}

void TDMC::CurrencyCalcFields(DataSet &DataSet)
{
    for (int k = 0; k < 3; ++k) {
        const QString n = QString::number(k + 1);
        Field &purchase = *DataSet.FieldByName(QStringLiteral("C") + n + QStringLiteral("C"));
        Field &sale = *DataSet.FieldByName(QStringLiteral("O") + n + QStringLiteral("C"));
        DecodeField(*DataSet.FieldByName(PurchaseRates.at(k)), purchase);
        DecodeField(*DataSet.FieldByName(SaleRates.at(k)), sale);
        // A currency without a sale rate sells at its purchase rate.
        if (sale.AsFloat() == 0)
            sale.SetValue(purchase.Value());
        // Filled only where the rates differ: purchase 2.5 and no sale rate give O1C 2.5 and an
        // empty O1CC, while a sale rate of 3 appears in both.
        if (sale.AsFloat() != purchase.AsFloat())
            DataSet.FieldByName(QStringLiteral("O") + n + QStringLiteral("CC"))->SetValue(sale.Value());
    }
}

void TDMC::MarginsCalcFields(DataSet &DataSet)
{
    const Field *value = DataSet.FieldByName(QStringLiteral("ZVALUE"));
    if (!value->IsNull())
        DataSet.FieldByName(QStringLiteral("ZVALUEC"))->SetAsFloat(GetDecodedValue(value->AsFloat()));
}

void TDMC::MatPricesCopyCalcFields(DataSet &DataSet)
{
    for (const QString &price : Prices) {
        const Field *stored = DataSet.FieldByName(price);
        if (!stored->IsNull())
            DataSet.FieldByName(price + QStringLiteral("C"))->SetAsFloat(GetDecodedValue(stored->AsFloat()));
    }
}

// Raises Message when a price row refers to ID in the given column, which stops the operation that
// called it.
void TDMC::CheckPriceRowsUnused(const QString &Column, int ID, const QString &Message)
{
    // Holding Shift skips the check.
    if (IsShiftDown())
        return;
    // With MatPrices closed there is nothing to look in, so the check passes.
    if (MatPrices->Active() && MatPrices->Lookup(Column, ID, IdField).isValid())
        throw EDatabaseError(Message);
}
