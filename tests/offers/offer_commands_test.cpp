/*
 * Runs the order commands, colour and reserve marks and the buffer paste against a scratch
 * database and checks what they leave behind. The fixture fills three orders with four positions,
 * starts the data module, and puts recorders in place of the message dialog and the position
 * loader. A test then picks the current order or the selected rows, sets the dialog's answer, runs
 * a command, and compares committed rows, change records, recorded loads and the host's log.
 * Commands also work through the global Recalc(), Calc() and OffersHooks(), so tests look for
 * modes left switched on, and TearDown clears the hooks and the recalculation session.
 */
#include "../data/dm/dm_test_support.h"
#include "command_test_support.h"

#include "calc/state/calc_state.h"
#include "common/widget_support.h"
#include "calc/stored/recalc_session.h"
#include "calc/model_file/model_reader.h"
#include "data/maintenance/writer_threads.h"
#include "foundation/utils/crc32.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/offer_command_host.h"
#include "offers/offer_buffer_paste.h"
#include "offers/offer_commands.h"
#include "offers/offer_marks.h"
#include "offers/ui/offer_buffer_f.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "pricing/closing/position_steps.h"

#include <QListWidget>
#include <QPushButton>

namespace {

// The loader and designer as the commands reach them: each load is recorded
// with the modes it found; a split yields SplitInto models; the stored
// model is read as the loader reads it, so a damaged one raises its error.
struct LoadRecord {
    // The ID of the row current in the constructions data set when the loader was called, so it
    // also shows whether a command moved to the right position first.
    int PositionID;
    bool Split;
    bool NewPosition;
    // Read from Calc(), while the other modes come from the recalculation session; a command has
    // to set and reset both places.
    bool Stored;
    bool ChangeModel;
    bool Refreshed; // the positions applied and read again first
    bool Silent;
    bool Save; // the closing is to save the position
};

// Order 1 has three positions (11, 12, 13), order 2 has one (21) and order 3 has none; the tests
// choose an order by which of these cases they need.
class OfferCommandsTest : public DMTest {
protected:
    // The rows must exist before Start, and the hooks are set last because they use the data sets
    // of the started module.
    void SetUp() override
    {
        DMTest::SetUp();
        // The number is ten times the ID, so a message that shows 20 can be told from one that
        // shows the ID 2.
        const QString order = QStringLiteral("insert into offers (id, ztype, nonakl) values (?, 0, ?)");
        for (int id : {1, 2, 3})
            Exec(Orders, order, {id, id * 10});
        // The sums of order 1 are 10.5, 2.25 and 0, which the mounting cost test expects to add up
        // to 12.75.
        const QString position = QStringLiteral("insert into constructions (id, pid, pos, zsumm, model) values (?, ?, ?, ?, ?)");
        for (const QVariantList &row : QList<QVariantList>{{11, 1, QStringLiteral("K1"), 10.5, Model(QStringLiteral("one"))},
                                                           {12, 1, QStringLiteral("K2"), 2.25, Model(QStringLiteral("two"))},
                                                           {13, 1, QStringLiteral("K3"), 0, Model(QStringLiteral("three"))},
                                                           {21, 2, QStringLiteral("K1"), 0, Model(QStringLiteral("only"))}})
            Exec(Orders, position, row);
        // The next generated position ID is 101, so any ID above 100 belongs to a position added
        // during the test.
        Exec(Orders, QStringLiteral("set generator constructions_id to 100"));
        Start();
        module->ReFilterOffersByQuery(QStringLiteral("offers.ID in (1, 2, 3)"));
        dm->offers->Close();
        dm->offers->Open();
        // The handler reads the answer at the moment of the question, so a test may change it
        // between two commands.
        SetMessageDialogHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            messages << text;
            return answer;
        });
        // The record is appended before the model is parsed, so a load that fails on a damaged
        // model is still found in loads.
        OffersHooks().LoadConstructionFromBase = [this](bool RefreshConstr) {
            const RecalcSession &session = Recalc();
            loads.append({dm->constructions->FieldByName(QStringLiteral("ID"))->AsInteger(),
                          session.SplitIntoPositionsMode, session.NewPositionMode, Calc().StoredRecalculation,
                          session.ChangeModelMode, RefreshConstr, session.SilentRecalc, session.ConstructionChanged});
            TECXMLParser stored;
            ReadModelDocument(dm->constructions->FieldByName(QStringLiteral("MODEL"))->AsBytes(), stored);
            if (session.SplitIntoPositionsMode) {
                // Parts are numbered from 1 in Frame, which lets a test match each saved position
                // to the part it came from.
                for (int i = 1; i <= splitInto; ++i) {
                    auto &part = Recalc().SplitModels.emplace_back(std::make_unique<TECXMLParser>());
                    part->Root()->SetName(QStringLiteral("BrelmoxModelFile"));
                    part->Root()->NamedItem(QStringLiteral("Frame"))->SetAsInteger(i);
                    // Gives each part a CRC child, so that a stored model without one proves that
                    // the command removed it.
                    part->Root()->NamedItem(QStringLiteral("CRC"))->NamedItem(QStringLiteral("OID"))->SetAsInteger(1);
                }
            }
        };
        // The rows are read at each call, so a test can fill them after SetUp.
        TDM::Hooks().SelectedOfferRows = [this] { return rows; };
    }
    void TearDown() override
    {
        // Change records are written on this thread; waiting for it first keeps it from running on
        // while the data module is taken down.
        JoinWriter(WriterThread::Statistics);
        // The hooks are global and their lambdas hold this fixture, so they must not outlive it.
        OffersHooks() = {};
        Recalc().Clear();
        DMTest::TearDown();
    }

    // Each position gets a model with its own name, saved uncompressed and under the root name
    // that the split parts use too.
    static QByteArray Model(const QString &Name)
    {
        TECXMLParser model;
        model.Root()->SetName(QStringLiteral("BrelmoxModelFile"));
        model.Root()->NamedItem(QStringLiteral("Name"))->SetText(Name);
        return model.SaveToBytes();
    }
    // ASSERT_TRUE returns from this helper only; after a failed search the test body still goes
    // on.
    void GoTo(int OrderID) { ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), OrderID)); }
    // Moves the current order as a side effect. It uses EXPECT_TRUE because the ASSERT macros
    // cannot be used in a function that returns a value.
    quint64 Row(int OrderID)
    {
        EXPECT_TRUE(dm->offers->Locate(QStringLiteral("ID"), OrderID));
        return dm->offers->GetBookmark();
    }
    // The change records of an order, oldest first: "action/CID".
    QStringList ChangeRecords(int OrderID)
    {
        // Without the wait the count could be taken before the writer thread has stored the last
        // record.
        JoinWriter(WriterThread::Statistics);
        QStringList records;
        // Committed gives a single value, so the number of records comes first and each is then
        // fetched by its place: for n = 2 the clause is "rows 2 to 2".
        const int count = Committed(Orders, QStringLiteral("select count(*) from offers_ch where oid = ?"), {OrderID}).toInt();
        for (int n = 1; n <= count; ++n) {
            TECXMLParser record;
            record.LoadFromBytesCompressed(
                Committed(Orders, QStringLiteral("select data from offers_ch where oid = ? order by id rows ? to ?"),
                          {OrderID, n, n})
                    .toByteArray(),
                0, 0, 0);
            records << record.Root()->NamedItem(QStringLiteral("Action"))->Text() + u'/'
                           + record.Root()->NamedItem(QStringLiteral("CID"))->Text();
        }
        return records;
    }
    // Reads any integer value, not just counts; the split test uses it for a stored checksum.
    int CountOf(const QString &Sql, const QVariantList &Params) { return Committed(Orders, Sql, Params).toInt(); }

    RecordingHost host;
    // Yes is the default answer; tests of commands that ask for an OK set mrOk themselves.
    int answer = mrYes;
    int splitInto = 3;
    QList<LoadRecord> loads;
    // Bookmarks of the selected orders, in the order in which the marks are to handle them.
    QList<quint64> rows;
};

} // namespace

// Order 1 has three positions, hence the -3 in the older record. With false as its argument the
// command asks nothing, and the permission to delete is withdrawn again afterwards.
TEST_F(OfferCommandsTest, DeletingAnOrderRecordsTheNegativePositionCountBeforeTheDataSetsOwnRecord)
{
    GoTo(1);
    OfferCommands(*dm, host).DeleteAExecute(false);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(CountOf(QStringLiteral("select count(*) from offers where id = ?"), {1}), 0);
    EXPECT_EQ(ChangeRecords(1), (QStringList{QStringLiteral("4/-3"), QStringLiteral("4/3")}));
    EXPECT_FALSE(dm->AllowOfferDelete);
}

// The grid moves to another order: the strip shows that order's positions,
// not the deleted order's.
TEST_F(OfferCommandsTest, AfterADeleteThePositionsAreThoseOfTheNewCurrentOrder)
{
    // Both deletions run in one database. After the second only order 3 is left, which has no
    // positions, so the empty strip is covered too: the count is 0 and the loop below does not
    // run.
    for (const int deleted : {2, 1}) {
        SCOPED_TRACE(deleted);
        GoTo(deleted);
        // Makes sure the positions did follow the order before the deletion; otherwise the checks
        // after it would prove little.
        ASSERT_EQ(dm->constructions->FieldByName(QStringLiteral("PID"))->AsInteger(), deleted);
        OfferCommands(*dm, host).DeleteAExecute(false);
        ASSERT_FALSE(dm->offers->IsEmpty());
        const int current = dm->offers->FieldByName(QStringLiteral("ID"))->AsInteger();
        ASSERT_NE(current, deleted);
        EXPECT_EQ(dm->constructions->RecordCount(),
                  CountOf(QStringLiteral("select count(*) from constructions where pid = ?"), {current}));
        for (dm->constructions->First(); !dm->constructions->Eof(); dm->constructions->Next())
            EXPECT_EQ(dm->constructions->FieldByName(QStringLiteral("PID"))->AsInteger(), current);
    }
}

// With true the command asks first. The question must name the order by its number, 20, and a
// cancel must leave both the row and the history untouched.
TEST_F(OfferCommandsTest, AnOrderDeletionTheUserCancelsChangesNothing)
{
    GoTo(2);
    answer = mrCancel;
    OfferCommands(*dm, host).DeleteAExecute(true);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).contains(QStringLiteral("20"))) << messages.at(0).toStdString();
    EXPECT_EQ(CountOf(QStringLiteral("select count(*) from offers where id = ?"), {2}), 1);
    EXPECT_TRUE(ChangeRecords(2).isEmpty());
}

// Position 21 is the only one of order 2, so the data set is empty once the command is done; the
// change record must still carry the ID of the deleted row.
TEST_F(OfferCommandsTest, DeletingTheLastPositionRecordsThatPosition)
{
    GoTo(2);
    answer = mrOk;
    OfferCommands(*dm, host).DeleteConstrAExecute();
    EXPECT_EQ(CountOf(QStringLiteral("select count(*) from constructions where pid = ?"), {2}), 0);
    EXPECT_EQ(ChangeRecords(2), QStringList{QStringLiteral("4/21")});
    EXPECT_EQ(host.Logged, QStringList{QStringLiteral("2:Конструкция удалена.")});
}

// Follows a split from source to stored rows: position 11 is loaded once in split mode, then each
// of the three parts is loaded as a new position and saved.
TEST_F(OfferCommandsTest, SplittingIntoThreeAddsThreeSavedPositionsAndKeepsTheSource)
{
    GoTo(1);
    ASSERT_TRUE(dm->constructions->Locate(QStringLiteral("ID"), 11));
    answer = mrOk;
    OfferCommands(*dm, host).UngroupConstrAExecute();
    ASSERT_EQ(loads.size(), 4);
    // The source is only read: it is loaded silently from its stored data, with neither the new
    // position mode nor the save flag set.
    EXPECT_TRUE(loads[0].Split && loads[0].Stored && loads[0].Silent && !loads[0].NewPosition && !loads[0].Save);
    EXPECT_EQ(loads[0].PositionID, 11);
    QList<int> added;
    for (int i = 1; i < 4; ++i) {
        EXPECT_TRUE(loads[i].NewPosition && loads[i].Stored && loads[i].Silent && loads[i].Save && !loads[i].Split) << i;
        EXPECT_GT(loads[i].PositionID, 100) << i;
        added << loads[i].PositionID;
    }
    // A set drops repeated values, so a size of 3 means that no two parts were given the same ID.
    EXPECT_EQ(QSet<int>(added.begin(), added.end()).size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QByteArray model = Committed(Orders, QStringLiteral("select model from constructions where id = ?"), {added[i]}).toByteArray();
        // The checksum is unsigned but the column is read as a signed int, so both sides are
        // compared as int; 0xFFFFFFFF, for example, would be -1 on each.
        EXPECT_EQ(CountOf(QStringLiteral("select crcmodel from constructions where id = ? and pid = 1"), {added[i]}),
                  int(CRC32OfBuffer(model)));
        TECXMLParser stored;
        ReadModelDocument(model, stored);
        // The position added first must hold part 1, the next part 2, and so on.
        EXPECT_EQ(stored.Root()->NamedItem(QStringLiteral("Frame"))->AsInteger(), i + 1);
        // The loader hook gave each part a CRC item with an OID inside; the stored model must have
        // none of it left.
        EXPECT_EQ(stored.Root()->NamedItem(QStringLiteral("CRC"))->Count(), 0);
    }
    // Three positions from SetUp and three parts make six, so the source was not replaced.
    EXPECT_EQ(CountOf(QStringLiteral("select count(*) from constructions where pid = 1"), {}), 6);
    EXPECT_EQ(CountOf(QStringLiteral("select count(*) from constructions where id = 11"), {}), 1);
    // These modes are global; one left on would change how the next command loads a position.
    EXPECT_FALSE(Recalc().SplitIntoPositionsMode || Recalc().NewPositionMode || Calc().StoredRecalculation
                 || Recalc().SilentRecalc || Recalc().ConstructionChanged);
    EXPECT_EQ(host.Logged, QStringList{QStringLiteral("2:Операция выполнена.")});
    EXPECT_EQ(host.Locks, host.Unlocks);
}

// One part means there is nothing to split: only the source is loaded and no row is added, yet the
// command still reports that it is done.
TEST_F(OfferCommandsTest, SplittingASingleConstructionAddsNothing)
{
    GoTo(2);
    answer = mrOk;
    splitInto = 1;
    OfferCommands(*dm, host).UngroupConstrAExecute();
    EXPECT_EQ(loads.size(), 1);
    EXPECT_EQ(CountOf(QStringLiteral("select count(*) from constructions where pid = 2"), {}), 1);
    EXPECT_EQ(host.Logged, QStringList{QStringLiteral("2:Операция выполнена.")});
}

// Both commands run on the same damaged model, one after the other, so the second also shows that
// the first left no lock or mode behind.
TEST_F(OfferCommandsTest, ADamagedStoredConstructionGivesTheLoadersErrorAndResetsEverything)
{
    Exec(Orders, QStringLiteral("update constructions set model = ? where id = 21"), {QByteArray("no model at all")});
    // The model was changed directly in the database, so the data set must be opened again to see
    // it.
    dm->offers->Close();
    dm->offers->Open();
    GoTo(2);
    OffersHooks().ChooseModel = [] { return true; };
    const QString before = Committed(Orders, QStringLiteral("select model from constructions where id = 21")).toString();
    EXPECT_THROW(OfferCommands(*dm, host).ChModelAExecute(), EConvertError);
    EXPECT_EQ(host.Locks, 1);
    EXPECT_EQ(host.Unlocks, 1);
    // The window is hidden for the model choice and has to be shown again even when the loader
    // throws.
    EXPECT_EQ(host.ShownChanges, (QList<bool>{false, true}));
    ASSERT_EQ(loads.size(), 1);
    // The mode was on during the load and is off after the error, so it is reset on the way out of
    // the exception.
    EXPECT_TRUE(loads[0].ChangeModel);
    EXPECT_FALSE(Recalc().ChangeModelMode);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select model from constructions where id = 21")).toString(), before);

    answer = mrOk;
    EXPECT_THROW(OfferCommands(*dm, host).UngroupConstrAExecute(), EConvertError);
    EXPECT_EQ(host.Locks, host.Unlocks);
    EXPECT_FALSE(Recalc().SplitIntoPositionsMode || Calc().StoredRecalculation);
    EXPECT_EQ(CountOf(QStringLiteral("select count(*) from constructions where pid = 2"), {}), 1);
    EXPECT_TRUE(host.Logged.isEmpty());
}

// The choice comes before the load, so a cancel means no load at all; the window still has to come
// back.
TEST_F(OfferCommandsTest, CancellingTheModelChoiceLeavesThePositionAndShowsTheWindow)
{
    GoTo(1);
    OffersHooks().ChooseModel = [] { return false; };
    OfferCommands(*dm, host).ChModelAExecute();
    EXPECT_TRUE(loads.isEmpty());
    EXPECT_EQ(host.ShownChanges, (QList<bool>{false, true}));
    EXPECT_FALSE(Recalc().ChangeModelMode);
}

// Editing and changing a model load the position from its stored row read
// again; a split loads it as it stands.
TEST_F(OfferCommandsTest, TheEditCommandsLoadThePositionFromItsRowReadAgain)
{
    GoTo(1);
    OffersHooks().ChooseModel = [] { return true; };
    OfferCommands(*dm, host).EditModelAExecute();
    OfferCommands(*dm, host).ChModelAExecute();
    answer = mrOk;
    OfferCommands(*dm, host).UngroupConstrAExecute();
    ASSERT_GE(loads.size(), 3); // the split's parts follow its source
    // The commands ran in turn, so index 0 is the edit, 1 the model change and 2 the source of the
    // split.
    EXPECT_TRUE(loads[0].Refreshed && !loads[0].ChangeModel);
    EXPECT_TRUE(loads[1].Refreshed && loads[1].ChangeModel);
    EXPECT_FALSE(loads[2].Refreshed);
}

// 10.5 + 2.25 + 0 gives 12.75. The command has to read every position for this, and the current
// one must be 11 again when it is done.
TEST_F(OfferCommandsTest, TheMountingCostSumsThePositions)
{
    GoTo(1);
    OffersHooks().CurrencySign = [] { return QStringLiteral("грн"); };
    OfferCommands(*dm, host).MontCostAExecute();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Стоимость монтажа: 12.75 грн")});
    EXPECT_EQ(dm->constructions->FieldByName(QStringLiteral("ID"))->AsInteger(), 11);
}

// Three orders are changed but the log gets one entry for the whole command, not one for each row.
TEST_F(OfferCommandsTest, ColourMarksSetEverySelectedOrderAndLogOnce)
{
    rows = {Row(1), Row(2), Row(3)};
    OfferMarks(*dm, host).ChColorsClick(5);
    EXPECT_EQ(CountOf(QStringLiteral("select count(*) from offers where color = 5"), {}), 3);
    EXPECT_EQ(host.Logged, QStringList{QStringLiteral("2:Операция выполнена.")});
    EXPECT_EQ(host.Locks, host.Unlocks);

    // A cancelled mark writes no colour and adds no log entry, so the size stays at 1.
    answer = mrCancel;
    OfferMarks(*dm, host).ChColorsClick(7);
    EXPECT_EQ(CountOf(QStringLiteral("select count(*) from offers where color = 7"), {}), 0);
    EXPECT_EQ(host.Logged.size(), 1);
}

// Each click adds one asterisk to what is stored, so two clicks give "**" on the selected orders 1
// and 3, while order 2 stays empty. Each click is logged, but the order's history gets no entry.
TEST_F(OfferCommandsTest, AReserveMarkAppendsAnAsteriskWithoutAChangeRecord)
{
    rows = {Row(1), Row(3)};
    OfferMarks marks(*dm, host);
    marks.PR0Click(2, QStringLiteral("ZRes2"));
    marks.PR0Click(2, QStringLiteral("ZRes2"));
    EXPECT_EQ(Committed(Orders, QStringLiteral("select zres2 from offers where id = 1")).toString(), QStringLiteral("**"));
    EXPECT_EQ(Committed(Orders, QStringLiteral("select zres2 from offers where id = 3")).toString(), QStringLiteral("**"));
    EXPECT_TRUE(Committed(Orders, QStringLiteral("select zres2 from offers where id = 2")).toString().isEmpty());
    EXPECT_TRUE(ChangeRecords(1).isEmpty());
    EXPECT_EQ(host.Logged.size(), 2);
}

TEST_F(OfferCommandsTest, UnderAnotherUsersRowLockAMarkFailsClearlyAndLogsNoSuccess)
{
    rows = {Row(1), Row(3)};
    {
        // The inner block ends the other user's lock before the committed value is read below.
        OtherUserLock lock(folder.Path(Orders), 3);
        try {
            OfferMarks(*dm, host).PR0Click(2, QStringLiteral("ZRes2"));
            ADD_FAILURE() << "no error";
        } catch (const Exception &error) {
            // Only the start of the text is compared, as more may follow it.
            EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Запись таблицы OFFERS изменяется другим пользователем")))
                << error.Message().toStdString();
        }
    }
    EXPECT_TRUE(Committed(Orders, QStringLiteral("select zres2 from offers where id = 3")).toString().isEmpty());
    EXPECT_TRUE(host.Logged.isEmpty());
    EXPECT_EQ(host.Locks, host.Unlocks);
}

// The bookmarks are taken while order 1 still exists, so the data set goes on holding a row that
// the database has lost.
TEST_F(OfferCommandsTest, AMarkOnAnOrderAnotherUserDeletedReportsItAndWritesNoRow)
{
    rows = {Row(1), Row(2)};
    Exec(Orders, QStringLiteral("delete from offers where id = 1"));
    try {
        OfferMarks(*dm, host).ChColorsClick(5);
        ADD_FAILURE() << "no error";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Запись не найдена или изменена другим пользователем"));
    }
    EXPECT_EQ(messages.last(), QStringLiteral("{Изменения не сохранены}: Запись не найдена или изменена другим пользователем"));
    EXPECT_EQ(CountOf(QStringLiteral("select count(*) from offers where id = 1"), {}), 0);
    // Order 2 is second in the selection and stays unmarked as well: the error at order 1 ends the
    // command.
    EXPECT_EQ(CountOf(QStringLiteral("select count(*) from offers where color = 5"), {}), 0);
    EXPECT_TRUE(host.Logged.isEmpty());
}

TEST_F(OfferCommandsTest, UnderAnotherUsersRowLockADeleteFailsClearlyAndKeepsTheOrder)
{
    GoTo(3);
    {
        OtherUserLock lock(folder.Path(Orders), 3);
        try {
            OfferCommands(*dm, host).DeleteAExecute(false);
            ADD_FAILURE() << "no error";
        } catch (const Exception &error) {
            EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Запись таблицы OFFERS изменяется другим пользователем")))
                << error.Message().toStdString();
        }
    }
    EXPECT_EQ(CountOf(QStringLiteral("select count(*) from offers where id = ?"), {3}), 1);
    // The permission to delete must be withdrawn on the error path too, or a later deletion could
    // pass without the command.
    EXPECT_FALSE(dm->AllowOfferDelete);
    // the history of the order still there tells of no deletion
    EXPECT_TRUE(ChangeRecords(3).isEmpty());
}

namespace {

// The calculation panel's uniformity check as the paste reaches it: it
// refuses a source of another profile system than RequiredSystem.
class UniformityCheck : public PositionSteps {
public:
    // The system is noted before the check, so a refused position appears in Checked as well.
    void CheckUniform(const UniformityValues &Values) override
    {
        Checked << Values.ProfSysID;
        if (Values.ProfSysID != RequiredSystem)
            throw Exception(QStringLiteral("{Профильная система не совпадает}"));
    }
    int RequiredSystem = 70;
    QList<int> Checked;

    // The remaining steps do nothing and return zero or empty values; a paste that came to depend
    // on one of them would need a real body here.
    void CheckAddRights() override {}
    int AppendPosition(int) override { return 0; }
    void LocatePosition(int) override {}
    void SavePosition(PricingPanel &, bool) override {}
    void PostPosition() override {}
    void ApplyPositions() override {}
    void CancelPositions() override {}
    QString RunWriter() override { return {}; }
    void DiscardWriter() override {}
    void WatchWriter(std::function<void(const QString &)>) override {}
    void RemoveDetails(int) override {}
    void LogChange(int, int, int) override {}
    void PostOrder() override {}
    int OrderID() const override { return 0; }
    int PositionID() const override { return 0; }
    int PositionRecNo() const override { return 0; }
    QString PositionPOS() const override { return {}; }
};

using OfferCommandsScreenshots = OfferCommandsTest;

} // namespace

// Three positions are offered and the second is unticked, so two are checked and added: order 2
// goes from one position to three.
TEST_F(OfferCommandsTest, PastingTheBufferAddsTheTickedPositionsAsNewOnes)
{
    Exec(Orders, QStringLiteral("update constructions set psid = 70"));
    GoTo(2);
    UniformityCheck check;
    OfferBufferPaste paste(*dm, check);
    TOfferBufferF dialog({11, 12, 13}, paste);
    // The items start out ticked; the test clears one and still gets two pastes.
    ASSERT_EQ(dialog.CheckListBox1->count(), 3);
    EXPECT_EQ(dialog.CheckListBox1->item(2)->text(), QStringLiteral("Конструкция 3"));
    dialog.CheckListBox1->item(1)->setCheckState(Qt::Unchecked);
    answer = mrOk;
    dialog.BitBtn2->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(check.Checked, (QList<int>{70, 70}));
    EXPECT_EQ(CountOf(QStringLiteral("select count(*) from constructions where pid = 2"), {}), 3);
    ASSERT_EQ(loads.size(), 2);
    // A generated ID shows that the load was made for the added row and not for the source 11.
    EXPECT_GT(loads[0].PositionID, 100);
    EXPECT_TRUE(loads[0].Stored);
    EXPECT_EQ(messages.last(), QStringLiteral("Операция выполнена."));
}

// 58 differs from the required 70. The single entry in Checked shows that the paste stops at the
// first refusal, before any row is added or loaded.
TEST_F(OfferCommandsTest, APositionOfAnotherSystemStopsThePasteAtTheFirst)
{
    Exec(Orders, QStringLiteral("update constructions set psid = 58"));
    GoTo(2);
    UniformityCheck check;
    OfferBufferPaste paste(*dm, check);
    TOfferBufferF dialog({11, 12, 13}, paste);
    answer = mrOk;
    dialog.BitBtn2->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(check.Checked, QList<int>{58});
    // The exception carries the text in braces, and the user sees it without them.
    EXPECT_EQ(messages.last(), QStringLiteral("Профильная система не совпадает"));
    EXPECT_EQ(CountOf(QStringLiteral("select count(*) from constructions where pid = 2"), {}), 1);
    EXPECT_TRUE(loads.isEmpty());
}

// The fixture is the same under a second name, so the screenshots form a test suite of their own
// that can be run or left out by a filter.
TEST_F(OfferCommandsScreenshots, TheBufferDialog)
{
    GoTo(2);
    UniformityCheck check;
    OfferBufferPaste paste(*dm, check);
    TOfferBufferF dialog({11, 12, 13}, paste);
    dialog.show();
    EXPECT_FALSE(SaveScreenshot(dialog, QStringLiteral("offer_buffer.png")).isNull());
}
