// The marks of processed orders: the profile number in ZRes3 and the job
// names in OptHistory, written to the orders database.

#include "../data/dm/dm_test_support.h"

#include "data/brsrv.h"
#include "platform/dataset/data_set.h"
#include "production/order_marks.h"

namespace {

// The ", " goes in when both texts have content, so an empty history or an empty new name leaves
// no stray separator behind.
TEST(OrderMarks, TextsAreAppended)
{
    EXPECT_EQ(AppendListed(QString(), QStringLiteral("a")), QStringLiteral("a"));
    EXPECT_EQ(AppendListed(QStringLiteral("a"), QString()), QStringLiteral("a"));
    EXPECT_EQ(AppendListed(QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("a, b"));
    // The sign of the profile number is dropped and its digits follow the old text directly: "1"
    // and -12 give "112".
    EXPECT_EQ(MarkedZRes3(QStringLiteral("1"), -12), QStringLiteral("112"));
    EXPECT_EQ(MarkBatchName(QStringLiteral("П5"), QDate(2026, 3, 1)), QStringLiteral("П5"));
    // A batch without a name gets a text made without slashes; a named one keeps its name whatever
    // the date.
    EXPECT_FALSE(MarkBatchName(QString(), QDate(2026, 3, 1)).contains(u'/'));
}

// The record's date wins when the batch has a name and the date is a real one; otherwise the
// calendar's date is taken.
TEST(OrderMarks, ANamedBatchWithADateKeepsItsDate)
{
    // 30 December 1899 is day zero of a Delphi date, so a record holding it counts as undated,
    // just like a null QDate.
    const QDate calendar(2026, 3, 1), record(2026, 2, 20), zeroDay(1899, 12, 30);
    EXPECT_EQ(MarkBatchDate(QStringLiteral("П5"), record, calendar), record);
    EXPECT_EQ(MarkBatchDate(QString(), record, calendar), calendar);
    EXPECT_EQ(MarkBatchDate(QStringLiteral("П5"), QDate(), calendar), calendar);
    EXPECT_EQ(MarkBatchDate(QStringLiteral("П5"), zeroDay, calendar), calendar);
}

class OrderMarksTest : public DMTest {};

JobEntry Entry(int OrderID)
{
    JobEntry entry;
    entry.OrderID = OrderID;
    return entry;
}

TEST_F(OrderMarksTest, AnOrderInTwoJobsGetsBothNamesAndTheProfileOnce)
{
    Exec(Orders, QStringLiteral("insert into offers (id, ztype, nonakl, zres3, opthistory) values (1, 0, 10, '5', 'П1-2')"));
    Exec(Orders, QStringLiteral("insert into offers (id, ztype, nonakl) values (2, 0, 11)"));
    Start();
    module->ReFilterOffersByQuery(QStringLiteral("offers.ID in (1, 2)"));
    // Reopening makes the set read the inserted rows under the filter just given.
    dm->offers->Close();
    dm->offers->Open();
    std::vector<CutJob> jobs(3);
    for (int n = 0; n < 3; ++n)
        jobs[std::size_t(n)].Number = n + 1;
    // Order 1 sits in the first and third job, order 2 in the second and third, so both collect
    // two job names.
    jobs[0].Entries.push_back(Entry(1));
    jobs[1].Entries.push_back(Entry(2));
    jobs[2].Entries.push_back(Entry(2));
    jobs[2].Entries.push_back(Entry(1));
    MarkProcessedOrders(*dm, {1, 2}, jobs, -3, [](int Job) { return MarkJobName(QStringLiteral("П5"), 7, Job); });
    // The number -3 adds one "3" to the stored "5" although two jobs hold the order. The names
    // follow the earlier history in job order: numbering starts at 7, so the first job is П5-7 and
    // the third П5-9.
    EXPECT_EQ(Committed(Orders, QStringLiteral("select zres3 || '|' || opthistory from offers where id = 1")).toString(),
              QStringLiteral("53|П1-2, П5-7, П5-9"));
    EXPECT_EQ(Committed(Orders, QStringLiteral("select zres3 || '|' || opthistory from offers where id = 2")).toString(),
              QStringLiteral("3|П5-8, П5-9"));
}

// The database refuses the first order's mark once: the marking ends there,
// shown once, and the next order is not marked.
TEST_F(OrderMarksTest, ARefusedOrderEndsTheMarking)
{
    Exec(Orders, QStringLiteral("insert into offers (id, ztype, nonakl) values (1, 0, 10)"));
    Exec(Orders, QStringLiteral("insert into offers (id, ztype, nonakl) values (2, 0, 11)"));
    Exec(Orders, QStringLiteral("create exception marks_closed 'marks are closed'"));
    // The trigger refuses order 1 alone. Order 2 would pass it, so finding order 2 unmarked at the
    // end shows that the marking stopped, not that the database refused it too.
    Exec(Orders, QStringLiteral("create trigger marks_closed for offers before update as begin "
                                "if (new.id = 1 and new.zres3 is not null) then exception marks_closed; end"));
    Start();
    module->ReFilterOffersByQuery(QStringLiteral("offers.ID in (1, 2)"));
    dm->offers->Close();
    dm->offers->Open();
    std::vector<CutJob> jobs(1);
    jobs[0].Number = 1;
    jobs[0].Entries.push_back(Entry(1));
    jobs[0].Entries.push_back(Entry(2));
    messages.clear();
    EXPECT_THROW(
        MarkProcessedOrders(*dm, {1, 2}, jobs, -3, [](int Job) { return MarkJobName(QStringLiteral("П5"), 7, Job); }),
        EUpdateRefused);
    EXPECT_EQ(messages.size(), 1) << messages.join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(messages.value(0).contains(QStringLiteral("marks are closed"))) << messages.value(0).toStdString();
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from offers where zres3 is not null")).toInt(), 0);
}

} // namespace
