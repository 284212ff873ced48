/*
 * Walks the selected orders, gathers their material lines in the shared combined list and packs
 * them into nested arrays for a spreadsheet script. CollectRows drives the walk and decides, by
 * grouping, when AddCalculationRow closes a row; closing also empties the list and the running
 * totals. The combined-document switch must be on while lines are gathered and off while a row is
 * made. The finished rows stay in a static array that outlives the export.
 */
#include "offers/reports/calc_export.h"

#include "calc/state/combined_list.h"
#include "calc/state/scoped_mode.h"
#include "calc/stored/recalc_session.h"
#include "data/dm/dm_f.h"
#include "data/settings/access_passwords.h"
#include "foundation/lang/translation.h"
#include "foundation/money_right.h"
#include "foundation/utils/date_format.h"
#include "offers/combined_calculation.h"
#include "offers/offer_command_host.h"
#include "offers/exchange/offers_report_host.h"
#include "offers/reports/offer_script.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QDir>
#include <QScopeGuard>

namespace {

// A column the dataset lacks counts as 0, so the sums in CollectRows go on without it.
double FloatOf(const DataSet &Set, const char *Name)
{
    const Field *field = Set.FindField(QLatin1String(Name));
    return field ? field->AsFloat() : 0;
}

// Prices go into the rows only for the holder of access right 0; a refusal
// or a failure of the question means none.
bool PricesGranted()
{
    // Hidden money settles the matter first, so the user gets no password question.
    if (MoneyHidden())
        return false;
    try {
        return CheckAccessPassword(0, QString(), QString());
    } catch (const Exception &) {
        return false;
    }
}

OfferArray LineArray(int PositionID, const matlist &Line, bool WithPrices)
{
    // Cells 12..20 stay empty. Without prices, cells 6 and 7 still hold the number 0.0, not an
    // empty value.
    OfferArray line(0, 20);
    // a line that names its construction keeps it
    line[0] = Line.c_id != 0 ? Line.c_id : PositionID;
    line[1] = Line.id;
    line[2] = Line.znach;
    line[3] = Line.recyclers;
    line[4] = Line.redid;
    line[5] = Line.prof;
    line[6] = WithPrices ? Line.inprize : 0.0;
    line[7] = WithPrices ? Line.prize : 0.0;
    line[8] = Line.edizm;
    line[9] = Line.matgroup;
    line[10] = Line.articul;
    line[11] = Line.matgroup1;
    return line;
}

} // namespace

// Running totals of the row being gathered. Numbers ends with ", " after each entry, which
// AddCalculationRow cuts off.
struct CalcExport::Row {
    double Quantity = 0;
    double Area = 0;
    QString Numbers;
};

OfferArray &LastCalcRows()
{
    static OfferArray rows;
    return rows;
}

CalcExport::CalcExport(TDM &DM, OfferCommandHost &Host, OffersReportHost &Report)
    : FDM(DM)
    , FHost(Host)
    , FReport(Report)
{
}

// The lines of the position the data module stands on, added to the
// combined list.
void CalcExport::CollectLines()
{
    bool &combined = CombinedDocSwitch();
    combined = true;
    // The guard clears the switch even when the calculation throws; left on, it would spoil the
    // ordering AddCalculationRow relies on.
    const auto clear = qScopeGuard([&combined] { combined = false; });
    GetCalculationOfConstr();
}

void CalcExport::AddCalculationRow(Row &Current, OfferArray &Rows, int &Count, bool WithPrices)
{
    // Count is the index of the last row used, so the check comes before the write: at 100000 the
    // next row is refused.
    if (Count >= MaxRows)
        throw ERangeError(QStringLiteral("{Индекс вне диапазона}: %s"), {QString::number(Count + 1)});
    // with the switch clear the combined list is ordered by goods ID
    GetCalculationOfConstr();
    MaterialList &list = CombinedList();
    const DataSet &offers = *FDM.offers;
    const int positionID = FDM.constructions->Active() && !FDM.constructions->IsEmpty()
                               ? FDM.constructions->FieldByName(QStringLiteral("ID"))->AsInteger()
                               : 0;
    // Last is an index, not a count, so the bounds and the loop include it: Last = 4 gives five
    // cells, 0..4.
    OfferArray lines(0, list.Last);
    for (int i = 0; i <= list.Last; ++i)
        lines[i] = LineArray(positionID, list.Rows[size_t(i)], WithPrices);
    // Cells 2, 9 and 10 stay empty. The order fields come from the order the data module stands
    // on, which for a single row over all orders is the last one located.
    OfferArray row(0, 10);
    row[0] = offers.FieldByName(QStringLiteral("ID"))->AsInteger();
    row[1] = offers.FieldByName(QStringLiteral("NOACT"))->AsString();
    row[3] = offers.FieldByName(QStringLiteral("ACTDATE"))->AsDateTime();
    row[4] = Current.Quantity;
    row[5] = list.Last;
    row[6] = lines;
    // Drops the closing separator: "12, 15, " becomes "12, 15".
    row[7] = Current.Numbers.left(Current.Numbers.size() - 2);
    row[8] = Current.Area;
    // Incrementing first puts the first row at index 1, the lower bound of Rows.
    Rows[++Count] = row;
    // Without this reset the materials of this row would run on into the next one.
    list.Reset();
    Current = {};
}

OfferArray CalcExport::CollectRows(Grouping Mode, bool WithPrices, int &Count)
{
    OfferArray rows(1, MaxRows);
    Count = 0;
    // Lines left over from an earlier calculation must not enter the first row.
    CombinedList().Reset();
    Row current;
    FDM.CollectSelectedOfferIds();
    const QStringList selected = FDM.SelectedOffers;
    DataSet &offers = *FDM.offers;
    DataSet &positions = *FDM.constructions;
    for (int i = 0; i < selected.size(); ++i) {
        // The saved selection is put back before each locate, so the walk does not depend on what
        // the steps in between do to SelectedOffers.
        FDM.SelectedOffers = selected;
        FDM.LocateSelectedOffer(i);
        const QString number = offers.FieldByName(QStringLiteral("No"))->AsString();
        // Order totals add up across orders until a row is closed. By position they are
        // overwritten below with the position's own figures.
        current.Quantity += FloatOf(offers, "ZQTY");
        current.Area += FloatOf(offers, "ZSQR");
        current.Numbers += number + QStringLiteral(", ");
        for (positions.First(); !positions.Eof(); positions.Next()) {
            CollectLines();
            if (Mode != Grouping::PerPosition)
                continue;
            {
                ScopedRecalcMode silent(&RecalcSession::SilentRecalc);
                if (OffersHooks().LoadConstructionFromBase)
                    OffersHooks().LoadConstructionFromBase(false);
            }
            current.Quantity = FloatOf(positions, "QQ");
            // With Q = 3 and S = 1.5 the row gets an area of 4.5.
            current.Area = FloatOf(positions, "Q") * FloatOf(positions, "S");
            current.Numbers = number + QStringLiteral(" - ")
                              + positions.FieldByName(QStringLiteral("POS"))->AsString() + QStringLiteral(", ");
            AddCalculationRow(current, rows, Count, WithPrices);
        }
        if (Mode == Grouping::PerOrder)
            AddCalculationRow(current, rows, Count, WithPrices);
    }
    // The single row can be closed only after the last order has added its lines and totals.
    if (Mode == Grouping::AllOrders)
        AddCalculationRow(current, rows, Count, WithPrices);
    return rows;
}

void CalcExport::CalcXlAExecute(bool ShiftHeld)
{
    const bool withPrices = PricesGranted();
    Grouping mode = Grouping::PerPosition;
    // Shift skips the question. An answer other than Yes, closing the box included, merges all
    // orders into one row.
    if (!ShiftHeld)
        mode = MessageDlg(TranslateText(QStringLiteral("{Разгруппировать?}")), TMsgDlgType::mtConfirmation,
                          mbYes | mbNo)
                       == mrYes
                   ? Grouping::PerOrder
                   : Grouping::AllOrders;
    ControlsLock lock(FHost);
    int count = 0;
    LastCalcRows() = CollectRows(mode, withPrices, count);
    const QDate date = CalendarDate.isValid() ? CalendarDate : QDate::currentDate();
    QString folder = QDir::toNativeSeparators(StartFolder);
    // The script gets a folder ending in a separator, so it can append a file name directly.
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    QString error;
    // The array is always MaxRows long, so QC tells the script how many rows from 1 on are filled.
    if (!RunOfferScript(FReport, {623, 23, QStringLiteral("specification1.txt")},
                        {{QStringLiteral("FDIR"), folder},
                         {QStringLiteral("SDATE"), FormatMonthYear(date)},
                         {QStringLiteral("LDATE"), date.toString(QStringLiteral("yyyy-MM-dd"))},
                         {QStringLiteral("QC"), count},
                         {QStringLiteral("CALC"), LastCalcRows()}},
                        error))
        MessageDlg(error, TMsgDlgType::mtError, mbOK);
}
