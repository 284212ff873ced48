/*
 * Selects rows in the orders window in two ways. SelectEntries looks typed entries up in the data
 * sets and has the grids select the rows found. SelectOffersByParts goes from the selected batches
 * to their orders: it builds a condition, counts the matches in the database, reopens the orders
 * list under that condition, selects everything and compares the two numbers. Scope guards undo
 * the locks and suspensions on each way out, exceptions included.
 */
#include "offers/order_selection.h"

#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/text_helpers.h"
#include "offers/batch_filters.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"
#include "platform/message_dialog.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <utility>

QStringList SelectionEntries(const QString &Typed)
{
    QString text = Typed;
    // Blanks inside an entry go too: "12, 1 3,,A 1" gives "12", "13" and "A1".
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

namespace {

void NotFound(const char *Message, const QString &Entry)
{
    MessageDlg(FillPlaceholders(TranslateText(QString::fromUtf8(Message)), {Entry}), TMsgDlgType::mtWarning, mbOK);
}

// An invalid Entry or a closed set counts as not found. ID is written only on success, and a
// successful Locate also moves the set's current row.
bool FoundIn(DataSet &Set, const QString &KeyField, const QVariant &Entry, int &ID)
{
    if (!Entry.isValid() || !Set.Active() || !Set.Locate(KeyField, Entry))
        return false;
    ID = Set.FieldByName(QStringLiteral("ID"))->AsInteger();
    return true;
}

} // namespace

void SelectEntries(TDM &DM, SelectionGrids &Grids, const QStringList &Entries, SelectionKind Kind, bool Add)
{
    if (!Add)
        Grids.ClearSelections();
    for (const QString &entry : Entries) {
        if (entry.isEmpty())
            continue;
        int id = 0;
        switch (Kind) {
        case SelectionKind::OrderNumbers:
        case SelectionKind::OrderTexts: {
            const bool numeric = Kind == SelectionKind::OrderNumbers;
            bool number = false;
            const int value = entry.toInt(&number);
            // An entry that is no integer, such as "12a", becomes an invalid key when numbers are
            // wanted and ends in the warning. "007" is looked up as the number 7 among order
            // numbers but as the text "007" among order texts.
            const QVariant key = !numeric ? QVariant(entry) : number ? QVariant(value) : QVariant();
            // The order of the tests matters: FoundIn fills id before SelectOffer uses it. An
            // order that is in the data set but not in the grid gets the same warning.
            if (!FoundIn(*DM.offers, numeric ? QStringLiteral("nonakl") : QStringLiteral("notext"), key, id) ||
                !Grids.SelectOffer(id))
                NotFound("{Заказ \"%s\" не найден}!", entry);
            break;
        }
        case SelectionKind::BatchNames:
            if (!FoundIn(*DM.parts, QStringLiteral("name"), entry, id) || !Grids.SelectPart(id))
                NotFound("{Партия \"%s\" не найдена}!", entry);
            break;
        }
    }
}

OfferCondition BatchOrdersCondition(int Level, const QList<SelectedBatch> &Batches, const QString &BatchLabel)
{
    const QString suffix = BatchLevelSuffix(Level);
    OfferCondition result;
    for (const SelectedBatch &batch : Batches) {
        result.Text = AddStrValue(result.Text,
                                  QStringLiteral("( ") + BatchLabel + QStringLiteral(" = \"") + batch.Name +
                                      QStringLiteral("\" )"),
                                  QStringLiteral(" или "));
        // The SQL takes the numeric ID, while the name goes into the caption alone, so quotes in a
        // batch name cannot disturb the query. Batches 4 and 9 give two comparisons joined by " or
        // ".
        result.Sql = AddStrValue(result.Sql,
                                 QStringLiteral("offers.part") + suffix + QStringLiteral("id = ") +
                                     QString::number(batch.ID),
                                 QStringLiteral(" or "));
    }
    return result;
}

namespace {

// The batch grid's change handler stays out while the batches are visited
// and runs once at the end.
class BatchFollowPaused {
public:
    BatchFollowPaused()
        : FReload(std::exchange(TDM::Hooks().ReloadOffers, nullptr))
    {
    }
    ~BatchFollowPaused()
    {
        // Put back before the call, so the handler is in place again while it runs.
        TDM::Hooks().ReloadOffers = FReload;
        if (FReload)
            FReload();
    }
    // A copy would restore and run the handler a second time.
    BatchFollowPaused(const BatchFollowPaused &) = delete;
    BatchFollowPaused &operator=(const BatchFollowPaused &) = delete;

private:
    std::function<void()> FReload;
};

// The orders list of the module filtered by Condition and opened again.
void ReopenOrders(TDM &DM, const QString &Condition)
{
    DM.offers->Close();
    DM.Module().ReFilterOffersByQuery(Condition);
    DM.offers->Open();
}

} // namespace

void SelectOffersByParts(TDM &DM, BatchOrdersHost &Host)
{
    DM.CollectSelectedPartIds();
    if (DM.SelectedParts.isEmpty())
        return;
    Host.LockControls();
    const auto unlock = qScopeGuard([&Host] { Host.UnlockControls(); });
    // Declared between the two guards on purpose of order: locals are destroyed in reverse, so at
    // the end the grid resumes first, then the handler runs, then the controls are unlocked.
    BatchFollowPaused paused;
    QList<SelectedBatch> batches;
    for (int i = 0; i < DM.SelectedParts.size(); ++i) {
        DM.LocateSelectedPart(i);
        batches << SelectedBatch{DM.parts->FieldByName(QStringLiteral("ID"))->AsInteger(),
                                 DM.parts->FieldByName(QStringLiteral("NAME"))->AsString()};
    }
    const QString nameField = BatchLevelField(DM.Module().BatchKind, QStringLiteral("Name"));
    // FindField may give null, in which case the plain field name serves as the label.
    const Field *label = DM.offers->FindField(nameField);
    const OfferCondition batchesOrders =
        BatchOrdersCondition(DM.Module().BatchKind, batches, label ? label->DisplayLabel() : nameField);
    {
        TBRSRV &module = DM.Module();
        // The flag covers just the switch to the orders tab; the inner block ends before the list
        // is really opened below.
        module.SuppressOffersList = true;
        const auto listAgain = qScopeGuard([&module] { module.SuppressOffersList = false; });
        Host.ShowOrdersTabEmpty();
    }
    Host.SuspendOrdersGrid(true);
    const auto resume = qScopeGuard([&Host] { Host.SuspendOrdersGrid(false); });
    // The parentheses are needed because "and" binds tighter than "or": without them ztype = 0
    // would apply to the first batch alone.
    const QString condition = QStringLiteral("offers.ztype = 0 and (") + batchesOrders.Sql + u')';
    const int counted =
        FbSelectValue(DM.Module().IBTransactionO(), QStringLiteral("select count(*) from offers where ") + condition)
            .toInt();
    DM.offers->Close();
    Host.ShowFilterLabel(batchesOrders.Text);
    ReopenOrders(DM, condition);
    Host.SelectAllOffers();
    DM.CollectSelectedOfferIds();
    // If the database counted 12 orders and the grid selected 11, the code below drops the
    // selection rather than leave a partial one.
    if (DM.SelectedOffers.size() == counted)
        return;
    Host.ClearOfferSelection();
    MessageDlg(TranslateText(QStringLiteral("{Внимание}! {Ошибка выделения набора данных}!")), TMsgDlgType::mtError,
               mbOK);
    DM.offers->Close();
    Host.ShowFilterLabel(QString());
    // A condition that is never true leaves the list open but empty.
    ReopenOrders(DM, QStringLiteral("1=2"));
}
