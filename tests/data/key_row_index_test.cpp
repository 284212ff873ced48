/*
 * Checks that an index from key to row position gives the same answers as the data set's own
 * search, whatever happens to the rows in between. The first test fills the index, changes the
 * rows in one way and compares hits and misses; the second covers moving the data set through the
 * index, including a pending insert and a closed data set.
 */
#include "data/key_row_index.h"

#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Price rows with IDs 10, 20, ... 50 in an in-memory data set.
void MakeRows(DataSet &Rows)
{
    Rows.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    Rows.FieldDefs().Add(QStringLiteral("P_IN"), FieldType::Float);
    Rows.CreateDataSet();
    for (int id = 10; id <= 50; id += 10) {
        Rows.Append();
        Rows.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        Rows.FieldByName(QStringLiteral("P_IN"))->SetAsFloat(id / 10.0);
        Rows.Post();
    }
}

void Move(DataSet &Rows, int ID)
{
    // A failed ASSERT returns from Move only; the change that called it goes on from the current
    // record.
    ASSERT_TRUE(Rows.Locate(QStringLiteral("ID"), ID));
}

// Every change that moves, adds, removes or renames a record keeps the index
// answering as the data set's own search does, hits and misses alike.
TEST(KeyRowIndexTest, FollowsEveryChangeOfTheRows)
{
    const struct {
        const char *Change;
        std::function<void(DataSet &)> Apply;
    } changes[] = {
        {"value edit", [](DataSet &Rows) {
             Move(Rows, 30);
             Rows.Edit();
             Rows.FieldByName(QStringLiteral("P_IN"))->SetAsFloat(9);
             Rows.Post();
         }},
        {"insert at the front", [](DataSet &Rows) {
             // Inserting before the first record shifts the position of all the others: ID 10 goes
             // from row 0 to row 1.
             Rows.First();
             Rows.Insert();
             Rows.FieldByName(QStringLiteral("ID"))->SetAsInteger(60);
             Rows.Post();
         }},
        {"append", [](DataSet &Rows) {
             Rows.Append();
             Rows.FieldByName(QStringLiteral("ID"))->SetAsInteger(70);
             Rows.Post();
         }},
        {"delete", [](DataSet &Rows) {
             Move(Rows, 20);
             Rows.Delete();
         }},
        {"key edit", [](DataSet &Rows) {
             // The old key must become a miss and the new one a hit: 40 is gone and 45 stands in
             // its row.
             Move(Rows, 40);
             Rows.Edit();
             Rows.FieldByName(QStringLiteral("ID"))->SetAsInteger(45);
             Rows.Post();
         }},
        {"key swapped with another row", [](DataSet &Rows) {
             // In between, two rows have key 50. Afterwards the keys and the row count are the
             // same as before and only the positions of 10 and 50 are exchanged, so comparing
             // counts would not notice it.
             Move(Rows, 10);
             Rows.Edit();
             Rows.FieldByName(QStringLiteral("ID"))->SetAsInteger(50);
             Rows.Post();
             Rows.Last();
             Rows.Edit();
             Rows.FieldByName(QStringLiteral("ID"))->SetAsInteger(10);
             Rows.Post();
         }},
        {"descending sort", [](DataSet &Rows) {
             // Turns the order round without changing a record: ID 50 moves to row 0 and ID 10 to
             // row 4.
             Rows.SetSortCompare(QStringLiteral("ID"), [](const QVariant &a, const QVariant &b) {
                 return b.toInt() - a.toInt();
             });
             Rows.SetIndexFieldNames(QStringLiteral("ID"));
         }},
        {"filter", [](DataSet &Rows) {
             // Positions count visible rows only: 30, 40 and 50 become rows 0 to 2, while 10 and
             // 20 are misses.
             Rows.SetFilter(QStringLiteral("ID > 20"));
             Rows.SetFiltered(true);
         }},
        {"reload", [](DataSet &Rows) {
             // Saved before the delete, so loading brings ID 50 back and the index must find it
             // again.
             const QByteArray saved = Rows.SaveToBytes();
             Move(Rows, 50);
             Rows.Delete();
             Rows.LoadFromBytes(saved);
         }},
        {"changes while controls are disabled", [](DataSet &Rows) {
             // Controls stay disabled while the answers are checked, so the index must not depend
             // on their being enabled again.
             Rows.DisableControls();
             Rows.First();
             Rows.Insert();
             Rows.FieldByName(QStringLiteral("ID"))->SetAsInteger(80);
             Rows.Post();
             Move(Rows, 30);
             Rows.Edit();
             Rows.FieldByName(QStringLiteral("ID"))->SetAsInteger(35);
             Rows.Post();
         }},
        {"emptied", [](DataSet &Rows) { Rows.EmptyDataSet(); }},
        {"closed", [](DataSet &Rows) { Rows.Close(); }},
    };
    for (const auto &change : changes) {
        SCOPED_TRACE(change.Change);
        // Each change gets fresh rows. The index refers to them, so it is declared after them and
        // destroyed first.
        DataSet rows;
        MakeRows(rows);
        KeyRowIndex index(rows, QStringLiteral("ID"));
        // Made before the change, so every answer after it must notice the change.
        for (int id = 0; id <= 90; id += 5)
            index.Find(id);
        change.Apply(rows);
        for (int id = 0; id <= 90; id += 5) {
            SCOPED_TRACE(id);
            if (!rows.Active()) {
                // Find on a closed data set reports a miss instead of throwing.
                EXPECT_EQ(index.Find(id), -1);
                continue;
            }
            const bool found = rows.Locate(QStringLiteral("ID"), id);
            // RecNo counts from 1 and Find from 0: in the unchanged rows ID 30 has RecNo 3 and
            // Find gives 2.
            EXPECT_EQ(index.Find(id), found ? rows.RecNo() - 1 : -1);
        }
    }
}

TEST(KeyRowIndexTest, LocateMovesLikeTheDataSetAndPostsAPendingEdit)
{
    DataSet rows;
    MakeRows(rows);
    KeyRowIndex index(rows, QStringLiteral("ID"));
    ASSERT_TRUE(index.Locate(40));
    EXPECT_EQ(rows.FieldByName(QStringLiteral("ID"))->AsInteger(), 40);
    EXPECT_FALSE(index.Locate(41));
    // A miss leaves the current record where it was.
    EXPECT_EQ(rows.FieldByName(QStringLiteral("ID"))->AsInteger(), 40);

    // A new record still being inserted is posted before the search sees it.
    rows.Append();
    rows.FieldByName(QStringLiteral("ID"))->SetAsInteger(90);
    ASSERT_TRUE(index.Locate(90));
    // The search ended the insert by posting it, so the record is kept and not cancelled.
    EXPECT_EQ(rows.State(), DataSetState::Browse);
    EXPECT_EQ(rows.FieldByName(QStringLiteral("ID"))->AsInteger(), 90);

    rows.Close();
    // Unlike Find, Locate needs an open data set and throws on a closed one.
    EXPECT_THROW(index.Locate(10), EDatabaseError);
}

} // namespace
