// The station's scan: tokens decoded, the item looked up and its pass recorded.

#include "production/ui/draft_preview_f.h"

#include "calc/document/calc_document.h"
#include "calc/state/calc_state.h"
#include "data/batch_levels.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/dm/dm_hooks.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/text_helpers.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "offers/exchange/offers_report_host.h"
#include "offers/ui/view_offers_f.h"
#include "platform/ui/report/report_preview.h"
#include "production/keyboard_wedge.h"
#include "production/production_pass.h"
#include "production/scan_code.h"
#include "production/scan_state.h"
#include "production/scan_tokens.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <optional>

namespace {

// The lookups and the pass writer use this one transaction, so they work on the same view of the
// data.
FbTransaction &Orders()
{
    return DM->Module().IBTransactionO();
}

// Enables the scan controls again however the token ends.
class ScanControlsLock {
public:
    // The button sits inside the panel but is disabled on its own, so enabling the panel would not
    // bring it back. That is why both are held and both are enabled again.
    ScanControlsLock(QWidget *Button, QWidget *Panel)
        : FButton(Button)
        , FPanel(Panel)
    {
        FButton->setEnabled(false);
        FPanel->setEnabled(false);
    }
    ~ScanControlsLock()
    {
        FButton->setEnabled(true);
        FPanel->setEnabled(true);
    }
    // A copy would enable the controls in its own destructor while the scan is still running.
    ScanControlsLock(const ScanControlsLock &) = delete;
    ScanControlsLock &operator=(const ScanControlsLock &) = delete;

private:
    // The widgets are not owned and must outlive the lock.
    QWidget *FButton;
    QWidget *FPanel;
};

// An order in a batch that the orders list shows without a name: the batch
// was made after the lists were read, so both are read again.
bool StationOrderHasUnnamedBatch(const DataSet &Offers)
{
    // A level counts when its ID is set and its name is empty: ID 7 without a name gives true, ID
    // 0 means no batch at that level. Levels whose fields the dataset lacks are skipped.
    for (int level = 1; level <= BatchLevelCount; ++level) {
        const Field *id = Offers.FindField(BatchLevelField(level, QStringLiteral("ID")));
        const Field *name = Offers.FindField(BatchLevelField(level, QStringLiteral("Name")));
        if (id && name && id->AsInteger() > 0 && name->AsString().isEmpty())
            return true;
    }
    return false;
}

} // namespace

// Takes the field apart into tokens and passes them to ScanToken one by one. The first Exception
// leaves the loop, so the remaining tokens are dropped, while passes recorded before it are not
// undone here.
void TDraftPreviewF::UpdateDraftAExecute()
{
    // The pass clears the lists once; the report's constructions then share them.
    const KeptCalcLists kept;
    MemoError->hide();
    try {
        const QString field = LatinKeys(EditBarCode->text()).trimmed();
        if (field.isEmpty())
            throw Exception(QStringLiteral("{Штрихкод не введён}"));
        // ScanToken calls Area() at once, so a station without areas has to stop here.
        if (FAreas.isEmpty())
            throw Exception(QStringLiteral("{Не найдет участок для текущего пользователя}!"));
        ScanTokens tokens(field);
        QString token;
        // ScanToken gets the same token list and may append to it, so one scanned code can lead to
        // several rounds of this loop.
        while (tokens.Next(FAreas, FArea, token))
            if (!token.isEmpty())
                ScanToken(tokens, token);
    } catch (const Exception &error) {
        MemoError->setPlainText(error.Message());
        MemoError->show();
        ClearPreview();
        PlayError();
    }
}

// Runs one token through fixed steps: decode, take into the state, look up, record, show and
// perhaps print. An Exception in one step skips the later ones.
void TDraftPreviewF::ScanToken(ScanTokens &Tokens, const QString &Token)
{
    ScanState &state = StationScanState();
    state.Area = Area().ID;
    setWindowTitle(Area().NAME);
    LabelOffer->clear();
    PanelError->clear();
    // The code stays visible but selected, so the next scan typed into the field replaces it.
    EditBarCode->selectAll();
    ScanControlsLock lock(BitBtn2, Panel2);
    // Checked before decoding; a token of exactly MaxScanCodeLength characters still passes.
    if (Token.size() > MaxScanCodeLength)
        throw Exception(QStringLiteral("{Штрихкод длиннее %d символов}"), {QString::number(MaxScanCodeLength)});

    const ScanCode code = DecodeScanCode(Token, Area().FreeScan == 1);
    // False ends the token here without a lookup, a pass or a report, as for an employee code.
    if (!TakeCode(Tokens, code))
        return;
    // The lookup has to come first: it sets the order and construction IDs that the pass stores,
    // and it throws for an unknown item before anything is written.
    LookUpItem();
    RecordPass();
    QString caption = Area().NAME;
    if (const QVariant name = DM->Reports->Active() ? DM->Reports->Lookup(QStringLiteral("ID"), Area().RepNo,
                                                                          QStringLiteral("NAME"))
                                                    : QVariant();
        name.isValid() && !name.isNull())
        caption += QStringLiteral(" // ") + QString::number(Area().RepNo) + QStringLiteral(" : ") + name.toString();
    // With report 12 the title reads "area // 12 : report name". If the report list is closed or
    // lacks that number, the area name stands alone.
    setWindowTitle(caption);
    ShowReport();
    if (Area().PrintAfter == 1)
        frxReportPreview->Print();
}

// Sorts the codes into three groups: those that name an item or batch, those that add an error or
// a cell to the current item, and those that only append tokens, set the employee or show a
// report. True lets ScanToken look up and record what the state now holds.
bool TDraftPreviewF::TakeCode(ScanTokens &Tokens, const ScanCode &Code)
{
    ScanState &state = StationScanState();
    // A code that names an item starts it afresh.
    auto startItem = [&state, &Code, this](int Type) {
        state.Code = Code.Code;
        state.ScannedText = Code.Code;
        state.ItemKey = Code.ItemKey;
        state.Construction = Code.Construction;
        state.ConstructionID = Code.ConstructionID;
        state.ItemType = Type;
        state.Error = 0;
        // In mode 1 the cell is scanned after the item, so a new item must not inherit the
        // previous one. In mode 2 the cell comes first and stays for the items that follow.
        if (Area().CWMode == 1) {
            state.Rack = 0;
            state.Cell = 0;
        }
    };
    switch (Code.Kind) {
    case ScanKind::FreeText:
        // Type -1 matches no branch of LookUpItem, so the pass goes without an order or
        // construction. Rack and cell are cleared here in every mode.
        startItem(-1);
        state.Rack = 0;
        state.Cell = 0;
        return true;
    case ScanKind::RowCode: {
        FbStatement rows(Orders(), QStringLiteral("select c.ID from constructions c, offers o where c.pid = o.id and "
                                                  "o.notext = ? order by c.id"));
        rows.SetParam(0, Code.OrderText);
        rows.Execute();
        // Counts the order's constructions by ascending ID from 1, so row 3 is the third one
        // fetched. If there are fewer, no token is appended and the scan ends without a pass.
        for (int row = 1; rows.Fetch(); ++row)
            if (row == Code.Row) {
                Tokens.Append(ConstructionPieceToken(rows.Value(0).toLongLong(), Code.RowNOR, Code.RowCQ));
                break;
            }
        return false;
    }
    case ScanKind::Product:
        startItem(1);
        state.CopyNumber = 0;
        // If positions 4 and 7 belong to the product, two position tokens are appended and this
        // code records nothing itself. If none are found, the product is recorded as type 1.
        return !AppendPositions(Tokens,
                                QStringLiteral("select POSNO from constructions_npos where constructions_id = ? "
                                               "and ids = ?"),
                                {Code.ConstructionID, Code.ItemKey});
    case ScanKind::Checked:
        // The code contained in this one goes back into the token list and is decoded in a later
        // round.
        Tokens.Append(Code.Next);
        return false;
    case ScanKind::ProfilePiece:
        startItem(1);
        // The copy number also narrows the query below, so only positions of this copy are
        // appended.
        state.CopyNumber = Code.CopyNumber;
        return !AppendPositions(Tokens,
                                QStringLiteral("select POSNO from constructions_npos where constructions_id = ? "
                                               "and ids = ? and CQ = ?"),
                                {Code.ConstructionID, Code.ItemKey, Code.CopyNumber});
    case ScanKind::Error:
        // An error belongs to the item scanned before it. With no current item the code is ignored
        // without a message.
        if (state.ItemType == 0)
            return false;
        if (!DM->NPErrors->Locate(QStringLiteral("ID"), Code.ID))
            throw Exception(QStringLiteral("{Неверный штрихкод ошибки}!"));
        PanelError->setText(DM->NPErrors->FieldByName(QStringLiteral("NAME"))->AsString());
        // Returning true records another pass for the same item, now with the error. The next item
        // code sets the error back to 0.
        state.Error = int(Code.ID);
        return true;
    case ScanKind::Employee:
        // The list was opened with the station, so it is refreshed before the search to find
        // employees added since.
        DM->nusers->Refresh();
        if (!DM->nusers->Locate(QStringLiteral("ID"), Code.ID))
            throw Exception(QStringLiteral("{Неверный штрихкод сотрудника}!"));
        LabelUser->setText(DM->nusers->FieldByName(QStringLiteral("NAME"))->AsString());
        // The employee stays in the state for the following scans until another employee code
        // replaces it; the code itself records no pass.
        state.Employee = int(Code.ID);
        ClearPreview();
        return false;
    case ScanKind::Batch:
        LoadBatch(Code);
        state.ScannedText = Code.Code;
        // The fields of the previous item are emptied so that the batch pass does not carry them.
        state.ItemKey.clear();
        state.Construction.clear();
        state.ConstructionID = 0;
        state.Number = 0;
        state.Error = 0;
        state.ItemType = Code.BatchType;
        return true;
    case ScanKind::Position:
        startItem(3);
        state.Number = Code.Number;
        return true;
    case ScanKind::RackCell:
        return TakeRackCell(Code);
    case ScanKind::ConstructionPiece:
        startItem(6);
        state.PieceNOR = Code.PieceNOR;
        state.PieceCQ = Code.PieceCQ;
        return true;
    case ScanKind::Print:
        if (OffersReport()) {
            // Shows the report with the number given in the code. It neither records a pass nor
            // sends anything to the printer.
            FPages = PreparedReport();
            if (const QByteArray pages = OffersReport()->PrepareReportPages(int(Code.ID)); !pages.isEmpty())
                FPages.FromBytes(pages);
            frxReportPreview->SetPages(&FPages, windowTitle());
            PanelFR->show();
        }
        return false;
    case ScanKind::OrderItem:
        startItem(8);
        state.OrderNumber = Code.OrderNumber;
        state.OrderID = Code.OrderID;
        state.Number = Code.Number;
        return true;
    }
    return false;
}

// The caller must have run startItem before, because the tokens are built from the construction in
// the state. Params fill the question marks of Sql in order, and the result tells whether a row
// was found.
bool TDraftPreviewF::AppendPositions(ScanTokens &Tokens, const QString &Sql, const QVariantList &Params)
{
    FbStatement positions(Orders(), Sql);
    for (int i = 0; i < Params.size(); ++i)
        positions.SetParam(i, Params.at(i));
    positions.Execute();
    bool any = false;
    while (positions.Fetch()) {
        Tokens.Append(PositionToken(StationScanState().Construction, positions.Value(0).toInt()));
        any = true;
    }
    return any;
}

bool TDraftPreviewF::TakeRackCell(const ScanCode &Code)
{
    ScanState &state = StationScanState();
    if (Area().CWMode == 0)
        throw Exception(QStringLiteral("{Данный участок не сконфигурирован для работы с ячейками}!"));
    // In mode 1 a cell is assigned to the item scanned before it, so without an item the code has
    // no effect.
    if (Area().CWMode == 1 && state.ItemType == 0)
        return false;
    // An unknown rack is ignored and leaves the earlier rack and cell in place.
    if (!DM->NRacks->Locate(QStringLiteral("ID"), Code.RackID))
        return false;
    state.Rack = int(Code.RackID);
    state.Cell = Code.Cell;
    LabelRack->setText(DM->NRacks->FieldByName(QStringLiteral("NAME"))->AsString() + TranslateText(QStringLiteral(" {ячейка} ")) +
                       QString::number(Code.Cell));
    if (Area().CWMode != 2)
        return true;
    // In mode 2 the cell only prepares the next items. Clearing the type ends the current item, so
    // an error code scanned right after the cell is ignored too.
    state.ItemType = 0;
    return false;
}

void TDraftPreviewF::LoadBatch(const ScanCode &Code)
{
    // The table comes from the decoder's fixed list, never from the scan.
    FbStatement batch(Orders(), QStringLiteral("select ID, NAME from ") + Code.BatchTable +
                                    QStringLiteral(" where id = ?"));
    // The ID can be bound as a parameter, unlike the table name, which SQL requires in the text
    // itself.
    batch.SetParam(0, Code.ID);
    batch.Execute();
    const bool found = batch.Fetch();
    // A batch that is not found raises no error: its row ID becomes 0 and the label is emptied.
    FBatchRowID = found ? batch.Value(0).toInt() : 0;
    LabelPart->setText(found ? batch.Value(1).toString() : QString());
}

// Empties the text keys after a failed lookup. ItemType, ConstructionID and Number keep their
// values.
void TDraftPreviewF::ClearItem()
{
    ScanState &state = StationScanState();
    state.Code.clear();
    state.ItemKey.clear();
    state.Construction.clear();
    state.OrderNumber.clear();
}

void TDraftPreviewF::SelectOrder(int OrderID)
{
    // The dataset is closed while the filter changes and opened again with this order. The filter
    // stays until another order or a batch is scanned.
    DM->offers->Close();
    DM->Module().FilterOffersByID(OrderID);
    DM->offers->Open();
    DM->offers->Locate(QStringLiteral("ID"), OrderID);
    if (StationOrderHasUnnamedBatch(*DM->offers)) {
        DM->ReopenDS(*DM->Parts_all);
        DM->offers->Close();
        DM->offers->Open();
        // Reopening loses the current record, so the order has to be located a second time.
        DM->offers->Locate(QStringLiteral("ID"), OrderID);
    }
    // The area's report prints the grid's selection: this order alone.
    if (TDM::Hooks().SelectOfferInGrid)
        TDM::Hooks().SelectOfferInGrid(OrderID);
}

void TDraftPreviewF::LookUpItem()
{
    ScanState &state = StationScanState();
    // Reset before the lookup so that the IDs of the previous scan cannot reach the pass of a free
    // text or a batch.
    FOrderID = 0;
    FConstructionID = 0;
    // Throws, so the code after a call to it can rely on a valid order.
    auto orderMissing = [this] {
        ClearItem();
        throw Exception(QStringLiteral("{Заказ не найден в базе данных}!"));
    };
    const int type = state.ItemType;
    if (type == 1 || type == 3 || type == 6) {
        // These codes carry only the construction, and its PID leads to the order. The query goes
        // to the database because the offers dataset may still be filtered to another order.
        const QVariant order = FbSelectValue(Orders(), QStringLiteral("select PID from constructions where id = ?"),
                                             {state.ConstructionID});
        if (!order.isValid() || order.isNull())
            orderMissing();
        FOrderID = order.toInt();
        FConstructionID = int(state.ConstructionID);
        SelectOrder(FOrderID);
        // Makes the construction current, since the label below reads POS from the current record.
        DM->constructions->Locate(QStringLiteral("ID"), FConstructionID);
        LabelOffer->setText(DM->offers->FieldByName(QStringLiteral("No"))->AsString() + QStringLiteral(" - ") +
                            DM->constructions->FieldByName(QStringLiteral("POS"))->AsString());
        if (type != 3)
            return;
        // Type 3 also names a position, which must exist in this construction; otherwise the scan
        // stops before a pass is recorded.
        const QVariant position = FbSelectValue(
            Orders(), QStringLiteral("select POSNO from constructions_npos where constructions_id = ? and POSNO = ?"),
            {state.ConstructionID, state.Number});
        if (!position.isValid() || position.isNull()) {
            ClearItem();
            throw Exception(QStringLiteral("{Позиция не найдена в базе данных}!"));
        }
        LabelOffer->setText(LabelOffer->text() + QStringLiteral(" - ") + TwoDigits(state.Number));
    } else if (type == 8) {
        // Type 8 carries the order ID itself, so only its existence is checked. FConstructionID
        // stays 0.
        const QVariant order =
            FbSelectValue(Orders(), QStringLiteral("select ID from offers where id = ?"), {state.OrderID});
        if (!order.isValid() || order.isNull())
            orderMissing();
        FOrderID = order.toInt();
        SelectOrder(FOrderID);
        DM->constructions->First();
        LabelOffer->setText(DM->offers->FieldByName(QStringLiteral("No"))->AsString() + QStringLiteral(" - ") +
                            TwoDigits(state.Number));
    } else if (type >= 920 && type <= 924) {
        // A batch is not tied to one order, so the filter left by an earlier item is removed.
        DM->offers->Close();
        DM->Module().ClearOffersFilter();
        DM->offers->Open();
    }
}

void TDraftPreviewF::RecordPass()
{
    ScanState &state = StationScanState();
    ClearCalcLists(false);
    // Nobody at the station answers a calculation warning.
    Calc().ShowCalcWarnings = false;
    if (ViewOffersF)
        ViewOffersF->CheckBox1->setChecked(false);
    // Filled for type 1 alone; for the other types MakeProductionPass receives it empty.
    std::optional<BarsParams> bars;
    if (state.ItemType == 1) {
        FbStatement read(Orders(), QStringLiteral("select nor,nos,cq from barsparams where bid = ?"));
        read.SetParam(0, state.ItemKey);
        read.Execute();
        // A missing piece stops the scan before a history ID is reserved or a pass is written.
        if (!read.Fetch()) {
            state.ItemKey.clear();
            state.Construction.clear();
            throw Exception(QStringLiteral("{Заготовка не найдена в базе данных}!"));
        }
        bars = BarsParams{read.Value(0).toInt(), read.Value(1).toInt(), read.Value(2).toInt()};
    }
    TBRSRV &module = DM->Module();
    // Reserves one ID for the new pass and takes the time from the server, so that passes from
    // several stations share one clock.
    const PassContext context{.ID = module.ReserveOId(QStringLiteral("NHistory"), 1),
                              .ServerTime = module.GetServerTime(),
                              .OrderID = FOrderID,
                              .ConstructionID = FConstructionID,
                              .BatchRowID = FBatchRowID,
                              .UserID = module._UserId};
    const ProductionPass pass = MakeProductionPass(state, Area(), context, bars);
    // A rescan of a piece replaces its pass; free text and batches only add.
    const bool item = state.ItemType == 3 || state.ItemType == 6 || state.ItemType == 8;
    // Type 1 replaces in any area. Types 3, 6 and 8 replace unless FreeScan is 1: type 3 with
    // FreeScan 0 gives true, with 1 false. Types -1 and 920 to 924 give false.
    const bool replaces = state.ItemType == 1 || (item && Area().FreeScan != 1);
    ProductionPassWriter(Orders()).Record(pass, Area(), replaces);
    // Set only after Record has returned. From then on the timer refreshes the report and no
    // longer repeats the scan.
    state.LastPass = pass.id;
}
