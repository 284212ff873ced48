/*
 * Compares each position calculated from its stored classic results with the same position
 * converted to the graphic editor. CheckNewDesignAExecute walks the selected orders, and
 * CheckPosition loads a position twice through CalculateCurrent and shows the first difference
 * CompareDesigns finds. Both loads leave their figures in the shared calculation state, from which
 * CurrentDesignResult copies price and rows before the next load. For the classic load a temporary
 * hook calls RestoreStoredDesignResults, which puts the stored rows where a calculation would have
 * left its own.
 */
#include "offers/design_check.h"

#include "calc/document/calc_document.h"
#include "calc/stages/position_check_hook.h"
#include "calc/state/calc_state.h"
#include "calc/state/scoped_mode.h"
#include "calc/stored/recalc_session.h"
#include "data/dm/dm_f.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/message_list.h"
#include "offers/new_positions.h"
#include "offers/offer_command_host.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace {

using ScopedCalcMode = ScopedMode<CalcState, Calc>;

bool SameRow(const DesignSpecRow &A, const DesignSpecRow &B)
{
    return A.Id == B.Id && A.Znach == B.Znach && A.Qty == B.Qty;
}

// One load of the current position as the check needs it: unattended and
// strict, as an order position whose closing prices it (the conversion's
// calculation included) and, collecting data, saves nothing.
DesignResult CalculateCurrent(DataSet &Positions, bool Converted)
{
    ScopedCalcMode stored(&CalcState::StoredRecalculation);
    ScopedRecalcMode strict(&RecalcSession::StrictCalc);
    ScopedRecalcMode silent(&RecalcSession::SilentRecalc);
    ScopedRecalcMode position(&RecalcSession::ConstructionChanged);
    Recalc().Requests.ReportData = true;
    // The hook holds a reference to Positions, so it must not outlive this call. The guard clears
    // it and ReportData on a raised error too; otherwise a later load would pick up stored results
    // it never asked for.
    const auto forget = qScopeGuard([] {
        ClassicStoredResults() = nullptr;
        Recalc().Requests.ReportData = false;
    });
    if (Converted) {
        // A model the conversion left classic has nothing to stand for it.
        ScopedRecalcMode convert(&RecalcSession::ConvertDesignerMode);
        LoadCurrentPosition();
    } else {
        ClassicStoredResults() = [&Positions] { RestoreStoredDesignResults(Positions); };
        LoadCurrentPosition();
    }
    // Evaluated before the modes and the guard above unwind, and returned by value, so nothing in
    // it depends on the shared state afterwards.
    return CurrentDesignResult();
}

} // namespace

DesignDifference CompareDesigns(const DesignResult &Classic, const DesignResult &Converted)
{
    // Truncation compares whole tenths, not distance: 100.11 and 100.19 both become 1001 and
    // agree, while 100.19 and 100.21 become 1001 and 1002 and differ.
    if (std::trunc(Classic.Price * 10) != std::trunc(Converted.Price * 10))
        return DesignDifference::Price;
    if (Classic.Rows.size() != Converted.Rows.size())
        return DesignDifference::RowCount;
    // A working copy, because matches are struck off as they are found. Row order does not matter,
    // and with equal counts a match for each classic row leaves no converted row over.
    QList<DesignSpecRow> unmatched = Converted.Rows;
    for (const DesignSpecRow &row : Classic.Rows) {
        auto match = std::find_if(unmatched.begin(), unmatched.end(),
                                  [&row](const DesignSpecRow &other) { return SameRow(row, other); });
        if (match == unmatched.end())
            return DesignDifference::Rows;
        // a matched row cannot match a second time
        match->Qty = 0;
    }
    return DesignDifference::None;
}

QString DesignDifferenceMessage(DesignDifference Difference)
{
    switch (Difference) {
    case DesignDifference::Price:
        return QStringLiteral("{Конструкция \"%s\" не совпадает по ценам}!");
    case DesignDifference::RowCount:
        return QStringLiteral("{Конструкция \"%s\" не совпадает по количеству спецификации}!");
    case DesignDifference::Rows:
        return QStringLiteral("{Конструкция \"%s\" отличается по спецификации}!");
    case DesignDifference::None:
        break;
    }
    return QString();
}

DesignResult CurrentDesignResult()
{
    const CalcState &calc = Calc();
    DesignResult result;
    result.Price = calc.MatPriceSum;
    const MaterialList &list = calc.CalcSpisok;
    // Last is the index of the last used row, -1 for an empty list. Rows can hold more entries
    // than are in use, so both bounds are tested.
    for (int i = 0; i <= list.Last && i < int(list.Rows.size()); ++i) {
        const matlist &row = list.Rows[size_t(i)];
        result.Rows << DesignSpecRow{row.id, row.znach, row.qty};
    }
    return result;
}

void RestoreStoredDesignResults(DataSet &Positions)
{
    TECXMLParser info;
    LoadFromBlob(info, *Positions.FieldByName(QStringLiteral("INFO")), 0, 0, 0);
    TXMLItem *root = info.Root();
    // Leaves before the current calculation is touched, so its rows and CalcValid stay as they
    // were.
    if (root->NamedItem(QStringLiteral("FastLoad"))->AsInteger() != 1)
        return;
    // As the calculation leaves them: the offer adds its mounting row itself.
    const StoredCalcFigures figures = ReadStoredCalcFigures(Recalc().CurrModelDoc.Root(), nullptr);
    CalcState &calc = Calc();
    MaterialList &rows = calc.CalcSpisok;
    rows.Last = -1;
    LoadSpecRowsFromXML(root->NamedItem(QStringLiteral("CALCU")), rows.Last, rows.Rows, figures);
    ExpandAllCellRefs(rows.Last, rows.Rows);
    // Copied after the rows are loaded and their cell references expanded, so both lists hold the
    // same finished rows.
    calc.KomPredList = rows;
    calc.CalcValid = true;
}

DesignCheck::DesignCheck(TDM &DM, OfferCommandHost &Host)
    : FDM(DM)
    , FHost(Host)
{
}

void DesignCheck::CheckNewDesignAExecute()
{
    ControlsLock lock(FHost);
    DataSet &offers = *FDM.offers;
    DataSet &positions = *FDM.constructions;
    FDM.CollectSelectedOfferIds();
    for (int i = 0; i < FDM.SelectedOffers.size(); ++i) {
        FDM.LocateSelectedOffer(i);
        // Lets the window handle its pending events once per order, since a long selection would
        // otherwise block it for the whole run.
        QCoreApplication::processEvents();
        const QString orderNo = offers.FieldByName(QStringLiteral("No"))->AsString();
        if (!positions.Active())
            continue;
        for (positions.First(); !positions.Eof(); positions.Next()) {
            // graphic-editor models have nothing to convert
            if (positions.FieldByName(QStringLiteral("MT"))->AsInteger() != 7)
                CheckPosition(orderNo);
        }
    }
    // a check that found nothing says so as well
    FHost.Log(TranslateText(QStringLiteral("{Операция выполнена}.")), MessageList::Information);
}

void DesignCheck::CheckPosition(const QString &OrderNo)
{
    DataSet &positions = *FDM.constructions;
    // The order of the two loads sets the order of CompareDesigns' arguments; each result is a
    // copy, so the second load cannot change the first.
    const DesignResult classic = CalculateCurrent(positions, false);
    const DesignResult converted = CalculateCurrent(positions, true);
    const DesignDifference difference = CompareDesigns(classic, converted);
    if (difference == DesignDifference::None)
        return;
    const QString position = OrderNo + u'-' + FDM.constructions->FieldByName(QStringLiteral("POS"))->AsString();
    // Translated first and filled in afterwards, so the position's label is not part of the text
    // looked up. Order 125 with POS 3 is shown as "125-3".
    MessageDlg(FillPlaceholders(TranslateText(DesignDifferenceMessage(difference)), {position}), TMsgDlgType::mtError,
               mbOK);
}
