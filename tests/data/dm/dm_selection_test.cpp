/*
 * Exercises how the data module edits a whole selection of rows at once. The fixture keeps three
 * orders in the list and hands the module a list of bookmarks through a hook. The module turns the
 * bookmarks into order IDs, finds each order again in the list and writes the new value. The tests
 * then read the result back through committed queries, not through the edited data set. A last
 * test does the same for a dictionary table, where the user is asked first.
 */
#include "dm_test_support.h"

#include "data/brsrv.h"
#include "data/maintenance/writer_threads.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

namespace {

// Orders 1 to 3 shown; the grid's selection is a list of bookmarks.
class DMSelectionTest : public DMTest {
protected:
    // The rows go in before Start, and the list is closed and opened again after the filter is
    // set, so that it holds orders 1 to 3 when a test takes bookmarks. Order numbers are the ID
    // times ten: 10, 20 and 30.
    void SetUp() override
    {
        DMTest::SetUp();
        for (int id : {1, 2, 3})
            Exec(Orders, QStringLiteral("insert into offers (id, ztype, nonakl, zrem) values (?, 0, ?, 'r')"), {id, id * 10});
        Exec(Orders, QStringLiteral("insert into makers (id, name) values (1, 'a')"));
        Exec(Orders, QStringLiteral("insert into makers (id, name) values (2, 'b')"));
        Start();
        module->ReFilterOffersByQuery(QStringLiteral("offers.ID in (1, 2, 3)"));
        dm->offers->Close();
        dm->offers->Open();
        // The hook reads the member at the time of the call, so a test may fill rows after SetUp.
        TDM::Hooks().SelectedOfferRows = [this] { return rows; };
        TDM::Hooks().ShowProgress = [this](const QString &) { ++progressShown; };
        TDM::Hooks().CloseProgress = [this] { --progressShown; };
    }
    void TearDown() override
    {
        // The Statistics writer is joined before the base class tears down what the tests used.
        JoinWriter(WriterThread::Statistics);
        DMTest::TearDown();
    }
    // Moves the cursor of the list to the order as a side effect. A failed Locate is only
    // reported, and the bookmark returned is then that of whatever record is current.
    quint64 Row(DataSet &list, int id)
    {
        EXPECT_TRUE(list.Locate(QStringLiteral("ID"), id));
        return list.GetBookmark();
    }
    QString Remark(int id)
    {
        return Committed(Orders, QStringLiteral("select zrem from offers where id = ?"), {id}).toString();
    }

    QList<quint64> rows;
    // Shows minus closes: it is back at 0 only when each progress window shown was also closed,
    // even if the edit ended in an exception.
    int progressShown = 0;
};

} // namespace

TEST_F(DMSelectionTest, SelectedOrdersAreCollectedOnceEach)
{
    // Order 3 is selected twice. The IDs must keep the order of selection without the repeat,
    // giving 3 and 1, and the single message must carry the number 30 of order 3.
    rows = {Row(*dm->offers, 3), Row(*dm->offers, 1), Row(*dm->offers, 3)};
    messages.clear();
    dm->CollectSelectedOfferIds();
    EXPECT_EQ(dm->SelectedOffers, (QStringList{QStringLiteral("3"), QStringLiteral("1")}));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).contains(QStringLiteral("30"))) << messages.at(0).toStdString();
    // With this hook answering true the same rows give an empty list, so the IDs of the call
    // before must not survive.
    TDM::Hooks().OffersGridMode = [] { return true; };
    dm->CollectSelectedOfferIds();
    EXPECT_TRUE(dm->SelectedOffers.isEmpty());
}

TEST_F(DMSelectionTest, AGroupEditSetsEverySelectedOrder)
{
    rows = {Row(*dm->offers, 1), Row(*dm->offers, 3)};
    messages.clear();
    dm->SetOfferValue(QStringLiteral("ZREM"), QStringLiteral("группа"));
    EXPECT_EQ(Remark(1), QStringLiteral("группа"));
    EXPECT_EQ(Remark(2), QStringLiteral("r"));
    EXPECT_EQ(Remark(3), QStringLiteral("группа"));
    EXPECT_EQ(progressShown, 0);
    EXPECT_EQ(messages.last(), QStringLiteral("Операция выполнена."));
}

// The database refuses the second order once: the group edit ends there,
// without its success message or the change record of the refused order.
TEST_F(DMSelectionTest, ARefusedOrderEndsTheGroupEditWithoutSuccess)
{
    Exec(Orders, QStringLiteral("create exception remarks_closed 'remarks are closed'"));
    Exec(Orders, QStringLiteral("create trigger remarks_closed for offers before update as begin "
                                "if (new.id = 3) then exception remarks_closed; end"));
    // The refused order stands in the middle: order 1 must stay committed although the call
    // throws, and order 2 after it must not be touched.
    rows = {Row(*dm->offers, 1), Row(*dm->offers, 3), Row(*dm->offers, 2)};
    messages.clear();
    EXPECT_THROW(dm->SetOfferValue(QStringLiteral("ZREM"), QStringLiteral("группа")), EUpdateRefused);
    // Joining the writer first keeps the counts in offers_ch below from being read while it is
    // still at work.
    JoinWriter(WriterThread::Statistics);
    EXPECT_EQ(Remark(1), QStringLiteral("группа"));
    EXPECT_EQ(Remark(3), QStringLiteral("r"));
    EXPECT_EQ(Remark(2), QStringLiteral("r"));
    EXPECT_FALSE(messages.contains(QStringLiteral("Операция выполнена."))) << messages.join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(progressShown, 0);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from offers_ch where oid = 3")).toInt(), 0);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from offers_ch where oid = 1")).toInt(), 1);
}

TEST_F(DMSelectionTest, ASelectedOrderMissingFromTheListStopsTheEdit)
{
    // The IDs are set directly, and the argument of LocateSelectedOffer is an index into them: 0
    // means order 1, 1 means order 99.
    dm->SelectedOffers = {QStringLiteral("1"), QStringLiteral("99")};
    dm->LocateSelectedOffer(0);
    try {
        dm->LocateSelectedOffer(1);
        ADD_FAILURE();
    } catch (const EDatabaseError &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Не обнаружена выделенная запись в наборе данных! Повторите выделение данных!"));
    }
    // The grid has it, the list does not.
    TDM::Hooks().LocateOfferInGrid = [](int) { return true; };
    EXPECT_THROW(dm->LocateSelectedOffer(1), EDatabaseError);
}

TEST_F(DMSelectionTest, ADictionaryIsFilledForItsBookmarkedRowsAfterTheQuestion)
{
    DataSet &makers = *dm->makers;
    makers.Close();
    makers.Open();
    QList<quint64> selected = {Row(makers, 1), Row(makers, 2)};
    // The first answer is Cancel, which must leave both rows as they were. Only the second pass,
    // answered with OK, may write.
    SetMessageDialogHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
        messages << text;
        return int(mrCancel);
    });
    dm->SetDataSetValue(makers, selected, true, QStringLiteral("новое"), QStringLiteral("NAME"));
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from makers where name = 'новое'")).toInt(), 0);
    SetMessageDialogHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
        messages << text;
        return int(mrOk);
    });
    dm->SetDataSetValue(makers, selected, true, QStringLiteral("новое"), QStringLiteral("NAME"));
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from makers where name = 'новое'")).toInt(), 2);
    // The selection is the caller's list and must still hold both bookmarks after the edit.
    EXPECT_EQ(selected.size(), 2);
    EXPECT_EQ(progressShown, 0);
}
