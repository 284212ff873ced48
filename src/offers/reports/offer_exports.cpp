/*
 * Turns the selected orders into spreadsheet arrays, clipboard text, a map route and a price
 * matrix. ForEachSelectedOrder makes one order after another current in the data module, and the
 * position dataset is then walked within it. Calculations run through the load hook under modes
 * set in the recalculation session, and their results are read back from shared state straight
 * afterwards. The matrix gathers in a static document that is cleared at the start of each build
 * and printed only when no position was refused.
 */
#include "offers/reports/offer_exports.h"

#include "calc/model_file/model_reader.h"
#include "calc/state/calc_state.h"
#include "calc/state/scoped_mode.h"
#include "calc/stored/recalc_session.h"
#include "data/dm/dm_f.h"
#include "foundation/lang/translation.h"
#include "foundation/money_right.h"
#include "foundation/utils/number_text.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/message_list.h"
#include "offers/offer_command_host.h"
#include "offers/exchange/offers_report_host.h"
#include "offers/reports/offer_script.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "pricing/pricing_panel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScopeGuard>

#include <cmath>
#include <utility>

namespace {

// A column the dataset lacks reads as empty text.
QString TextOf(const DataSet &Set, const char *Name)
{
    const Field *field = Set.FindField(QLatin1String(Name));
    return field ? field->AsString() : QString();
}

void Run(const std::function<void()> &Hook)
{
    // The hooks may be unset, and calling an empty std::function throws.
    if (Hook)
        Hook();
}

void ShowCompileError(const QString &Error)
{
    MessageDlg(Error, TMsgDlgType::mtError, mbOK);
}

// The selected orders made current one after another.
template <class Step> void ForEachSelectedOrder(TDM &DM, Step step)
{
    DM.CollectSelectedOfferIds();
    // The copy fixes both the number of steps and the selection, which is put back before each
    // locate whatever the step did to it.
    const QStringList selected = DM.SelectedOffers;
    for (int i = 0; i < selected.size(); ++i) {
        DM.SelectedOffers = selected;
        DM.LocateSelectedOffer(i);
        // Steps count from 1, matching the lower bound of the arrays filled by them.
        step(i + 1);
    }
}

// Halves go to the even neighbour.
int RoundEven(double Value)
{
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(Value));
}

} // namespace

TECXMLParser &PriceMatrixDoc()
{
    // One document serves the whole program run and keeps the last matrix until the next build
    // clears it.
    static TECXMLParser document;
    return document;
}

std::pair<int, int> MatrixGrid(const QString &Remark)
{
    const int star = Remark.indexOf(u'*');
    // "3*4" gives {3, 4} and "3" alone gives {3, 0}. Text that is no number becomes 0, which
    // AddPositionMatrix refuses as too small a grid.
    if (star < 0)
        return {Remark.trimmed().toInt(), 0};
    return {Remark.left(star).trimmed().toInt(), Remark.mid(star + 1).trimmed().toInt()};
}

OfferExports::OfferExports(TDM &DM, OfferCommandHost &Host, OffersReportHost &Report)
    : FDM(DM)
    , FHost(Host)
    , FReport(Report)
{
}

void OfferExports::LoadSilently()
{
    ScopedRecalcMode silent(&RecalcSession::SilentRecalc);
    if (OffersHooks().LoadConstructionFromBase)
        OffersHooks().LoadConstructionFromBase(false);
}

// --- to and from a spreadsheet

OfferExports::ExcelData OfferExports::CollectExcelData()
{
    DataSet &offers = *FDM.offers;
    DataSet &positions = *FDM.constructions;
    ExcelData data;
    data.CFields = offers.FieldCount();
    FDM.CollectSelectedOfferIds();
    const int count = int(FDM.SelectedOffers.size());
    data.OFF = OfferArray(1, count);
    // Row -1 holds the visibility of the columns, row 0 their captions, and rows 1 and up the
    // orders, in step with OFF.
    data.OFFFull = OfferArray(-1, count);
    OfferArray visible(1, data.CFields);
    OfferArray labels(1, data.CFields);
    for (int f = 0; f < data.CFields; ++f) {
        // Dataset fields count from 0, the script's columns from 1.
        visible[f + 1] = offers.Fields().At(f)->Visible();
        labels[f + 1] = offers.Fields().At(f)->DisplayLabel();
    }
    data.OFFFull[-1] = visible;
    data.OFFFull[0] = labels;
    ForEachSelectedOrder(FDM, [&](int i) {
        QStringList systems;
        // The quantity is cleared for each order before its positions are loaded and read into
        // entry[7] after them, so nothing carries over from the previous order.
        Recalc().CalcBufferQty = 0;
        for (positions.First(); !positions.Eof(); positions.Next()) {
            LoadSilently();
            const QString system = TextOf(positions, "ProfName");
            // Each profile system is kept once, in the order first met; the comparison heeds case.
            if (!systems.contains(system))
                systems << system;
        }
        // Cells 12..100 stay empty.
        OfferArray entry(0, 100);
        entry[0] = offers.FieldByName(QStringLiteral("ID"))->AsInteger();
        entry[1] = TextOf(offers, "ACTDATE");
        entry[2] = TextOf(offers, "ClientName");
        entry[3] = TextOf(offers, "ManagerName");
        entry[4] = TextOf(offers, "No");
        entry[5] = TextOf(offers, "CUSTOMERADDR");
        entry[6] = TextOf(offers, "ZREADYD");
        entry[7] = Recalc().CalcBufferQty;
        entry[8] = int(systems.size());
        OfferArray names(1, int(systems.size()));
        for (int s = 0; s < systems.size(); ++s)
            names[s + 1] = systems.at(s);
        entry[9] = names;
        entry[10] = TextOf(offers, "NOBILL");
        entry[11] = TextOf(offers, "CONSTRUCTNAME");
        data.OFF[i] = entry;
        OfferArray values(1, data.CFields);
        for (int f = 0; f < data.CFields; ++f) {
            const Field &field = *offers.Fields().At(f);
            // A withheld amount goes out as empty text rather than being skipped, so the values
            // stay aligned with the captions.
            values[f + 1] = MoneyWithheld(field) ? QString() : field.AsString();
        }
        data.OFFFull[i] = values;
    });
    return data;
}

void OfferExports::OffersToExcelAExecute()
{
    ControlsLock lock(FHost);
    const ExcelData data = CollectExcelData();
    QString error;
    // QO is the upper bound of OFF, which equals the number of selected orders and is 0 for an
    // empty selection.
    if (!RunOfferScript(FReport, {613, 13, QStringLiteral("oftoexcel.txt")},
                        {{QStringLiteral("QO"), data.OFF.High()},
                         {QStringLiteral("OFF"), data.OFF},
                         {QStringLiteral("OFFFull"), data.OFFFull},
                         {QStringLiteral("CFields"), data.CFields}},
                        error))
        ShowCompileError(error);
}

void OfferExports::OffersFromExcelExecute()
{
    ControlsLock lock(FHost);
    QString error;
    if (!RunOfferScript(FReport, {621, 21, QStringLiteral("offromexcel.txt")}, {}, error))
        ShowCompileError(error);
}

// --- clipboard texts and the route

QString SelectedOrderNumbers(TDM &DM)
{
    QString text;
    ForEachSelectedOrder(DM, [&](int) {
        const QString number = TextOf(*DM.offers, "No");
        // An order without a number adds no separator: "12", "" and "15" give "12, 15".
        if (!text.isEmpty() && !number.isEmpty())
            text += QStringLiteral(", ");
        text += number;
    });
    return text;
}

QString OfferExports::PricesLine()
{
    QString line;
    DataSet &positions = *FDM.constructions;
    // Moving the dataset makes each position of the current order current in turn, and the offer
    // document is fetched anew for it.
    for (positions.First(); !positions.Eof(); positions.Next()) {
        TECXMLParser offer;
        FReport.CurrentOfferDocument(offer);
        const double total = offer.Root()->NamedItem(QStringLiteral("PT"))->AsFloat() * 1;
        line += u' ' + FormatFloat(QStringLiteral("0.##"), total);
    }
    // Each price was added with a space before it, so the first character goes: 1250 and 80 give
    // "1250 80".
    return line.mid(1);
}

bool OfferExports::CopyPricesToClipAExecute()
{
    // Hidden prices end the command before the question. The result is true only when the text was
    // put on the clipboard.
    if (FDM.PricesHidden())
        return false;
    if (MessageDlg(TranslateText(QStringLiteral("{Скопировать строку цен в буфер обмена?}")),
                   TMsgDlgType::mtConfirmation, mbOK | mbCancel)
        != mrOk)
        return false;
    QGuiApplication::clipboard()->setText(PricesLine());
    FHost.Log(TranslateText(QStringLiteral("{Операция выполнена}.")), MessageList::Information);
    return true;
}

QUrl SelectedOrdersRoute(TDM &DM, const QString &MapService)
{
    QString path;
    ForEachSelectedOrder(DM, [&](int) {
        // Spaces become plus signs, and an order without an address is passed over, so the route
        // has no empty stop.
        const QString address = TextOf(*DM.offers, "CUSTOMERADDR").replace(u' ', u'+');
        if (address.isEmpty())
            return;
        if (!path.isEmpty())
            path += u'/';
        path += address;
    });
    QString base = MapService;
    // Trailing slashes are cut so that the fixed path below does not start with a doubled one.
    while (base.endsWith(u'/'))
        base.chop(1);
    return QUrl(base + QStringLiteral("/maps/dir/") + path);
}

// --- the price matrix

bool OfferExports::AddPositionMatrix()
{
    DataSet &positions = *FDM.constructions;
    LoadSilently();
    const auto [columns, rows] = MatrixGrid(TextOf(*FDM.offers, "ZREM"));
    TECXMLParser model;
    ReadModelDocument(positions.FieldByName(QStringLiteral("MODEL"))->AsBytes(), model);
    TXMLItem *root = model.Root();
    // A position without a grid or without both size ranges has no matrix.
    const auto widths = SizeRange(root->NamedItem(QStringLiteral("OfferDSC"))->Text());
    const auto heights = SizeRange(root->NamedItem(QStringLiteral("DrawingDSC"))->Text());
    // Two columns and two rows are the least, because the size steps below divide by columns - 1
    // and rows - 1.
    if (columns < 2 || rows < 2 || !widths || !heights) {
        // The refusal says what to enter where, as many lines as are missing.
        QStringList missing{TranslateText(QStringLiteral("{На основе данного заказа невозможно сформировать матрицу цен}!"))};
        if (columns < 2 || rows < 2)
            missing << TranslateText(QStringLiteral("{Примечание заказа: столбцы и строки матрицы, например 3*3}"));
        if (!widths)
            missing << TranslateText(
                QStringLiteral("{Прочие условия для ком.предложения позиции: ширины, мм, например 600-1800}"));
        if (!heights)
            missing << TranslateText(QStringLiteral("{Прочие условия для чертежа позиции: высоты, мм, например 600-1800}"));
        MessageDlg(missing.join(u'\n'), TMsgDlgType::mtError, mbOK);
        // False makes BuildPriceMatrix stop at this position.
        return false;
    }
    const auto [a, b] = *widths;
    const auto [c, d] = *heights;
    TXMLItem *entry = PriceMatrixDoc().Root()->New();
    entry->NamedItem(QStringLiteral("OID"))->SetAsInteger(FDM.offers->FieldByName(QStringLiteral("ID"))->AsInteger());
    entry->NamedItem(QStringLiteral("CID"))->SetAsInteger(positions.FieldByName(QStringLiteral("ID"))->AsInteger());
    entry->NamedItem(QStringLiteral("X"))->SetAsInteger(columns);
    entry->NamedItem(QStringLiteral("Y"))->SetAsInteger(rows);
    TXMLItem *prices = entry->NamedItem(QStringLiteral("Prices"));
    // PositionTotal, when set, takes the place of the pricing panel as the source of the price;
    // with neither, the price is 0.
    const std::function<double()> total =
        PositionTotal ? PositionTotal : [] { return Ctrl ? Ctrl->Offer.PositionTotal : 0.0; };
    for (int j = 1; j <= rows; ++j)
        for (int i = 1; i <= columns; ++i) {
            // The first and last columns hit the ends of the range exactly: 600-1800 in 3 columns
            // gives 600, 1200 and 1800. The double keeps fractions until the rounding, so 600-1801
            // has its middle at 1200.5, which becomes 1200.
            const int width = RoundEven(a + double(b - a) / (columns - 1) * (i - 1));
            const int height = RoundEven(c + double(d - c) / (rows - 1) * (j - 1));
            // Cleared before each load, so a load that sets no total cannot repeat the price of
            // the previous point.
            if (Ctrl)
                Ctrl->Offer.PositionTotal = 0;
            {
                ScopedRecalcMode resize(&RecalcSession::ChangeSizeMode);
                RecalcSession &session = Recalc();
                session.NewWidth = width;
                session.NewHeight = height;
                // Asked anew for every point, so the user can press or release Ctrl while the
                // matrix runs. An unset CtrlHeld means the load stays unseen.
                const bool shown = CtrlHeld && CtrlHeld();
                session.SilentRecalc = !shown;
                // Unseen, the closing composes the offer at the new size for
                // the matrix and stores nothing: the position keeps its size.
                session.ConstructionChanged = !shown;
                session.Requests.ReportData = !shown;
                // Warnings are held back for shown loads too, as one could otherwise come up at
                // every point of the grid.
                Calc().ShowCalcWarnings = false;
                // Runs even when the load throws; otherwise later loads would stay silent, without
                // warnings and marked as changed. The flags get fixed values, not the ones they
                // had before.
                const auto reset = qScopeGuard([&session] {
                    session.SilentRecalc = false;
                    session.ConstructionChanged = false;
                    session.Requests.ReportData = false;
                    Calc().ShowCalcWarnings = true;
                });
                if (OffersHooks().LoadConstructionFromBase)
                    OffersHooks().LoadConstructionFromBase(false);
            }
            // The point is written after the block above has ended, so total() reads the result
            // with the session flags already reset.
            TXMLItem *point = prices->New();
            // the matrix of a user barred from prices keeps its sizes only
            point->NamedItem(QStringLiteral("price"))->SetAsFloat(FDM.PricesHidden() ? 0.0 : total());
            // Here X and Y are the size in question, while on the entry itself they are the grid's
            // column and row counts. XT and YT give the place in the grid, from 1.
            point->NamedItem(QStringLiteral("X"))->SetAsInteger(width);
            point->NamedItem(QStringLiteral("Y"))->SetAsInteger(height);
            point->NamedItem(QStringLiteral("XT"))->SetAsInteger(i);
            point->NamedItem(QStringLiteral("YT"))->SetAsInteger(j);
        }
    return true;
}

bool OfferExports::BuildPriceMatrix()
{
    PriceMatrixDoc().Clear();
    bool refused = false;
    DataSet &positions = *FDM.constructions;
    ForEachSelectedOrder(FDM, [&](int) {
        // ForEachSelectedOrder cannot be left early, so after a refusal the remaining orders are
        // still located but none of their positions is loaded.
        for (positions.First(); !refused && !positions.Eof(); positions.Next())
            refused = !AddPositionMatrix();
    });
    return !refused;
}

void OfferExports::MakePriceXYAExecute()
{
    if (MessageDlg(TranslateText(QStringLiteral("{Сформировать матрицу цен?}")), TMsgDlgType::mtConfirmation,
                   mbOK | mbCancel)
        != mrOk)
        return;
    ControlsLock lock(FHost);
    Run(OffersHooks().SaveMainOptions);
    // Set up right after the saving, so the options come back whether the build succeeds, is
    // refused or throws. Being declared after the lock, it runs before the lock is released.
    const auto restore = qScopeGuard([] { Run(OffersHooks().LoadMainOptions); });
    // After a refusal the points gathered so far stay in the document, but no report is made from
    // them.
    if (BuildPriceMatrix())
        FReport.ExecuteStandartReport(27, true);
}
