#include "../data/dm/dm_test_support.h"
#include "command_test_support.h"

#include "calc/model_file/model_reader.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/stored/recalc_session.h"
#include "data/maintenance/writer_threads.h"
#include "data/settings/access_passwords.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/calc_warnings.h"
#include "offers/offer_recalc.h"
#include "offers/offer_updates.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"

#include <QRegularExpression>
#include <QScopeGuard>

namespace {

// What the loader found when it opened a position.
struct Load {
    // LoadPosition() fills this struct by position in a braced list, so a new field must be added
    // at the same place in both.
    int PositionID;
    bool Silent;
    bool Saves; // the closing saves the stored position
    // Taken from the session's OfferLoad request.
    bool ClientDiscounts;
    bool WarningsShown;
    bool Quiet;
    // A copy of the session's OptionsDialogMode: true tells the loader to use the remembered
    // values that follow.
    bool RememberedAccepted;
    std::array<double, 9> Remembered;
    std::array<double, 4> RememberedMV;
    // The default margins as they stood during the load. A command may replace them for its run,
    // so they are compared with the values found after it.
    std::array<double, 9> DefaultMargins;
    QList<double> OrderMargins; // GI1, GI3, GI9 of the order
};

// Orders 1 (number 10, client "Петров") with positions 11 and 12 and 2
// (number 20, no client) with position 21. The session's loader is played
// by a stand-in that reads the stored model as the loader does, raises the
// warnings and failures a test asks for and saves a new price.
class OfferRecalcTest : public DMTest {
protected:
    void SetUp() override
    {
        DMTest::SetUp();
        // The client's margins 4, 6, 9 differ from the orders' own 2, 3, 1, so a load shows which
        // of the two were in force.
        Exec(Orders, QStringLiteral("insert into clients (id, name, i1, i3, i9) values (5, 'Петров', 4, 6, 9)"));
        const QString order = QStringLiteral("insert into offers (id, ztype, nonakl, clientid, gi1, gi3, gi9) "
                                             "values (?, 0, ?, ?, 2, 3, 1)");
        Exec(Orders, order, {1, 10, 5});
        Exec(Orders, order, {2, 20, 0});
        // Each position starts with the price 10 and a save stores 99, so the price alone tells
        // whether a position was saved.
        const QString position = QStringLiteral("insert into constructions (id, pid, pos, zsumm, model) values (?, ?, ?, 10, ?)");
        for (const QVariantList &row : QList<QVariantList>{{11, 1, QStringLiteral("K1"), Model()},
                                                           {12, 1, QStringLiteral("K2"), Model()},
                                                           {21, 2, QStringLiteral("K1"), Model()}})
            Exec(Orders, position, row);
        Start();
        module->ReFilterOffersByQuery(QStringLiteral("offers.ID in (1, 2)"));
        dm->offers->Close();
        dm->offers->Open();
        // the session's clients list
        dm->Clients->Close();
        dm->Clients->SetCommandText(QStringLiteral("select * from clients"));
        dm->Clients->Open();
        // All message boxes of a test get the same answer, mrOk unless the test changes it, and
        // their texts are kept in the order shown.
        SetMessageDialogHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            messages << text;
            return answer;
        });
        OffersHooks().LoadConstructionFromBase = [this](bool) { LoadPosition(); };
        // The default margins live in the fixture, so a command that replaces them for its run can
        // be checked for putting them back.
        OffersHooks().DefaultGroupMargins = [this] { return margins; };
        OffersHooks().SetDefaultMargins = [this](const std::array<double, 9> &Margins) { margins = Margins; };
        // Nine different values, so a discount that lands in the wrong place is noticed.
        OffersHooks().DefaultDiscounts = [] { return std::array<double, 9>{10, 20, 30, 40, 50, 60, 70, 80, 90}; };
        TDM::Hooks().SelectedOfferRows = [this] { return rows; };
    }
    void TearDown() override
    {
        // The change records are written by a thread of their own; it has to finish before the
        // databases are closed.
        JoinWriter(WriterThread::Statistics);
        OffersHooks() = {};
        Recalc().Clear();
        Calc().ShowCalcWarnings = true;
        DMTest::TearDown();
    }

    // The smallest document the reader takes as a model: only the root with its name, without
    // compression.
    static QByteArray Model()
    {
        TECXMLParser model;
        model.Root()->SetName(QStringLiteral("BrelmoxModelFile"));
        return model.SaveToBytes();
    }
    // The order of the steps matters. The state is noted first, so a position that fails still
    // appears in loads; the model is read next, so a damaged one stops here; a warning is added
    // before a failure, so it is not lost with it. Saving comes last and is skipped by the capture
    // and the trial run.
    void LoadPosition()
    {
        DataSet &positions = *dm->constructions;
        const int id = positions.FieldByName(QStringLiteral("ID"))->AsInteger();
        const RecalcSession &session = Recalc();
        batchLoads << session.OrderBatchMode;
        QList<double> orderMargins;
        // Read from the order's row at this moment, which shows whether a command changed the
        // margins before the first position or only afterwards.
        for (const char *name : {"GI1", "GI3", "GI9"})
            orderMargins << dm->offers->FieldByName(QLatin1String(name))->AsFloat();
        loads.append({id, session.SilentRecalc, session.ConstructionChanged, session.Requests.OfferLoad, Calc().ShowCalcWarnings, session.QuietWarnings,
                      session.OptionsDialogMode, session.CapturedDiscounts, session.CapturedMV, margins, orderMargins});
        TECXMLParser stored;
        ReadModelDocument(positions.FieldByName(QStringLiteral("MODEL"))->AsBytes(), stored);
        if (warnOn.contains(id))
            warnings.AddCalcWarning(QStringLiteral("{Нет цены}"));
        // failOn = 0 means no failure, as the positions' ids begin at 11.
        if (id == failOn)
            throw Exception(QStringLiteral("{Расчет прерван}"));
        // The profile change's capture shows the user's choices and its trial
        // run calculates; neither saves.
        if (ModelLoad().CapturePass) {
            captures << id;
            // Plays the user closing the dialog with OK or Cancel. The option's value is set to 1
            // as well, so the test can see whether the command restores the 2 it held before.
            Recalc().OptionsDialogMode = captureOK;
            Calc().Environment().TableCacheDoc().Root()->NamedItem(QStringLiteral("OfferOptions"))->SubItems(0)
                ->NamedItem(QStringLiteral("OC_Value"))->SetAsInteger(1);
            return;
        }
        // The trial run ends here with nothing saved. A position that failed above is missing from
        // tried although it is in loads.
        if (session.BatchLoad) {
            tried << id;
            return;
        }
        positions.Edit();
        positions.FieldByName(QStringLiteral("ZSUMM"))->SetAsFloat(99);
        positions.Post();
        // Sends the posted row to the database; if another user holds it, this raises and ends the
        // run.
        ApplyOrRaise(*dm, positions);
    }
    quint64 Row(int OrderID)
    {
        EXPECT_TRUE(dm->offers->Locate(QStringLiteral("ID"), OrderID));
        return dm->offers->GetBookmark();
    }
    // The change records of an order, oldest first: "action/CID/caption".
    QStringList ChangeRecords(int OrderID)
    {
        // Without waiting for the writer the count could be taken before the last records are
        // stored.
        JoinWriter(WriterThread::Statistics);
        QStringList records;
        const int count = Committed(Orders, QStringLiteral("select count(*) from offers_ch where oid = ?"), {OrderID}).toInt();
        // "rows n to n" counts from 1, so with n = 2 only the second oldest record is read. The -1
        // in the CID of records such as "7/-1/..." marks one that belongs to no single position.
        for (int n = 1; n <= count; ++n) {
            TECXMLParser record;
            record.LoadFromBytesCompressed(
                Committed(Orders, QStringLiteral("select data from offers_ch where oid = ? order by id rows ? to ?"),
                          {OrderID, n, n})
                    .toByteArray(),
                0, 0, 0);
            TXMLItem *root = record.Root();
            records << root->NamedItem(QStringLiteral("Action"))->Text() + u'/' + root->NamedItem(QStringLiteral("CID"))->Text()
                           + u'/' + root->NamedItem(QStringLiteral("CMake"))->Text();
        }
        return records;
    }
    // Lists loads of every kind, so a position of a profile change appears again for each pass
    // that reached it.
    QList<int> LoadedPositions() const
    {
        QList<int> ids;
        for (const Load &load : loads)
            ids << load.PositionID;
        return ids;
    }
    double Stored(const char *Sql, int ID) { return Committed(Orders, QString::fromLatin1(Sql), {ID}).toDouble(); }
    // To be called after failed runs too: these flags and the host's lock must be released
    // whichever way a command ends. The lock is checked by counting, since one Unlock missing
    // would leave the two numbers apart.
    void ExpectFlagsReset()
    {
        EXPECT_FALSE(Recalc().QuietWarnings);
        EXPECT_FALSE(Recalc().SilentRecalc);
        EXPECT_FALSE(Recalc().ConstructionChanged);
        EXPECT_FALSE(Recalc().Requests.OfferLoad);
        EXPECT_TRUE(Calc().ShowCalcWarnings);
        EXPECT_EQ(host.Locks, host.Unlocks);
    }
    // Names the position under the two cursors, for example "10-K2". The name is therefore only
    // right while the position that gave the warning is still current.
    QString PositionName() const
    {
        QString name = dm->offers->FieldByName(QStringLiteral("No"))->AsString();
        name += u'-';
        name += dm->constructions->FieldByName(QStringLiteral("POS"))->AsString();
        return name;
    }
    // A fresh command for each run, while the warnings object is shared, so warnings left over
    // from one run would show up in the next.
    OfferRecalc Command() { return OfferRecalc(*dm, host, warnings, true); }

    RecordingHost host;
    CalcWarnings warnings{[this](const QString &s, int dtype) { host.Log(s, dtype); }, [this] { return PositionName(); }};
    int answer = mrOk;
    QList<quint64> rows;
    QList<Load> loads;
    // Whether each load ran in the orders window's batch mode.
    QList<bool> batchLoads;
    // Positions for which LoadPosition() reports a missing price.
    QSet<int> warnOn;
    int failOn = 0;
    // The profile change: the positions of its capture and of its trial run,
    // and the user's answer to its dialog.
    QList<int> captures;
    QList<int> tried;
    bool captureOK = true;
    std::array<double, 9> margins{1, 2, 3, 4, 5, 6, 7, 8, 9};
};

TEST_F(OfferRecalcTest, RecalculatingTwoOrdersRecordsStartAndEndOfEachAndOneSummary)
{
    // Position 11 gives no warning, so the summary must name only one position of each order.
    rows = {Row(1), Row(2)};
    warnOn = {12, 21};
    QList<std::pair<int, int>> progress;
    OfferRecalc command = Command();
    command.Progress = [&progress](int Done, int Count) { progress.append({Done, Count}); };
    command.RecalcOfAExecute();

    EXPECT_EQ(LoadedPositions(), (QList<int>{11, 12, 21}));
    // The designer adds none of them to an order again.
    EXPECT_EQ(batchLoads, (QList<bool>{true, true, true}));
    EXPECT_FALSE(Recalc().OrderBatchMode);
    // The loads run silently with the warnings held back; what was collected is shown once, after
    // the last order.
    for (const Load &load : loads) {
        EXPECT_TRUE(load.Silent && load.Saves && load.Quiet) << load.PositionID;
        EXPECT_FALSE(load.WarningsShown || load.ClientDiscounts || load.RememberedAccepted) << load.PositionID;
    }
    // The run's start is recorded with action 7 and its end with 9, once for each order and not
    // for each position.
    EXPECT_EQ(ChangeRecords(1), (QStringList{QStringLiteral("7/-1/пересчет"), QStringLiteral("9/-1/пересчет")}));
    EXPECT_EQ(ChangeRecords(2), (QStringList{QStringLiteral("7/-1/пересчет"), QStringLiteral("9/-1/пересчет")}));
    // Reported after each order, with the number done and the number selected.
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{1, 2}, {2, 2}}));
    EXPECT_EQ(Stored("select zsumm from constructions where id = ?", 21), 99);

    // Position 12 is K2 of order number 10 and 21 is K1 of order number 20. A blank line made of
    // two "\r" parts the entries.
    const QString summary = QStringLiteral("10-K2: Нет цены\r\r20-K1: Нет цены");
    // The question before the run and the summary after it; no box for a single warning.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], QStringLiteral("Пересчитать выделенные заказы?"));
    EXPECT_EQ(messages[1], summary);
    ASSERT_GE(host.Logged.size(), 2);
    EXPECT_EQ(host.Logged[host.Logged.size() - 2], QStringLiteral("0:") + summary);
    // The closing entry ends with a time to the millisecond, which differs on each run, so only
    // its form is checked.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^2:Операция выполнена\\. \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d$"))
                    .match(host.Logged.last())
                    .hasMatch())
        << host.Logged.last().toStdString();
    ExpectFlagsReset();
}

TEST_F(OfferRecalcTest, BothFittingsProposeTheTotalWithEveryDigitAndAcceptingItIsNoSmallerSum)
{
    // Eight significant digits. A conversion to the usual six would propose 135071, which is less
    // than the real total, and accepting that unchanged would count as asking for a smaller sum.
    Exec(Orders, QStringLiteral("update constructions set zsumb = 135071.48 where id = 21"));
    // read again, as the user would see the sum that was stored
    dm->offers->Close();
    dm->offers->Open();
    QStringList proposed;
    // Returning true with the value untouched plays the user accepting the proposal as it stands.
    const InputQueryHandler previous = SetInputQueryHandler([&proposed](const QString &, const QString &, QString &value) {
        proposed << value;
        return true;
    });
    SetAccessGranted(4, true); // the margins' fitting passed its password
    // A guard and not plain calls at the end, so the handler and the granted access are also
    // undone when the test leaves early. The handler refers to a local list and must not stay
    // behind.
    const auto restore = qScopeGuard([previous] {
        SetInputQueryHandler(previous);
        SetAccessGranted(4, false);
    });
    int choices = 0;
    for (const bool byMargins : {true, false}) {
        SCOPED_TRACE(byMargins ? "margins" : "discounts");
        Row(2);
        OfferRecalc command = Command();
        // An empty answer cancels the choice of groups, so neither command goes on to change the
        // order and both start from the same total. The counter proves that each got past the
        // check of the sum.
        command.ChooseGroups = [&choices]() -> std::optional<QList<int>> {
            ++choices;
            return std::nullopt;
        };
        EXPECT_NO_THROW(byMargins ? command.AdaptOfferSumAExecute() : command.AllignMarginsToSumAExecute());
    }
    EXPECT_EQ(proposed, QStringList(2, QStringLiteral("135071.48")));
    EXPECT_EQ(choices, 2);
}

TEST_F(OfferRecalcTest, AUserBarredFromDiscountsIsRefusedEveryCommandThatChangesThem)
{
    Exec(Orders, QStringLiteral("update users set adata = ? where id = ?"),
         {QByteArrayLiteral("<Rules><BlockRedicts>1</BlockRedicts></Rules>"), module->_UserId});
    // The rule was written straight to the database, so the users set is read again before the
    // rights are taken from it.
    dm->ReopenDS(*dm->users);
    dm->LoadRightsData();
    using Execute = void (OfferRecalc::*)();
    // Pointers to the methods let one loop run the three commands under the same checks; the title
    // names the failing one.
    const struct {
        const char *Title;
        Execute Run;
    } commands[] = {{"with the client's discounts", &OfferRecalc::ReCalcOfByClAExecute},
                    {"by purchase prices", &OfferRecalc::RecalcOfIntAExecute},
                    {"fitting the sum by discounts", &OfferRecalc::AllignMarginsToSumAExecute}};
    for (const auto &c : commands) {
        SCOPED_TRACE(c.Title);
        rows = {Row(1)};
        OfferRecalc command = Command();
        try {
            (command.*c.Run)();
            ADD_FAILURE() << "not refused";
        } catch (const ERightsRefused &refusal) {
            EXPECT_EQ(refusal.Message(), QStringLiteral("Права пользователя не позволяют изменять скидки!"));
        }
    }
    // No question was asked, no position loaded and no start recorded: the refusal comes before
    // the first step of the command.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(loads.isEmpty());
    EXPECT_TRUE(ChangeRecords(1).isEmpty());
    EXPECT_EQ(Stored("select gi1 from offers where id = ?", 1), 2);
    // margins are no discounts
    Command().RecalcWithOutRedictsAExecute();
    // The same user may still run the command that clears the margins, so the rule does not block
    // recalculating as such.
    EXPECT_EQ(LoadedPositions(), (QList<int>{11, 12}));
}

TEST_F(OfferRecalcTest, ACancelledQuestionRecalculatesNothing)
{
    rows = {Row(1)};
    answer = mrCancel;
    Command().RecalcWithOutRedictsAExecute();
    EXPECT_TRUE(loads.isEmpty());
    // Not even the start of a run is recorded, so the question has to come before the first write.
    EXPECT_TRUE(ChangeRecords(1).isEmpty());
    EXPECT_EQ(Stored("select gi1 from offers where id = ?", 1), 2);
}

TEST_F(OfferRecalcTest, WithoutMarginsClearsTheOrdersMarginsBeforeItsPositions)
{
    rows = {Row(1)};
    Command().RecalcWithOutRedictsAExecute();
    // Stops here if nothing was loaded, as the loop below would then pass without checking
    // anything.
    ASSERT_EQ(LoadedPositions(), (QList<int>{11, 12}));
    for (const Load &load : loads)
        EXPECT_EQ(load.OrderMargins, (QList<double>{0, 0, 0})) << load.PositionID;
    // The zeros seen during the loads must also have reached the database and not only the open
    // set.
    for (const char *sql : {"select gi1 from offers where id = ?", "select gi3 from offers where id = ?",
                            "select gi9 from offers where id = ?"})
        EXPECT_EQ(Stored(sql, 1), 0) << sql;
    EXPECT_EQ(ChangeRecords(1).first(), QStringLiteral("7/-1/пересчет без наценок"));
    EXPECT_EQ(host.Logged.last(), QStringLiteral("2:Операция выполнена."));
}

TEST_F(OfferRecalcTest, WithClientDiscountsAnOrderWithoutClientIsSkippedWithItsWarning)
{
    // The order without a client comes first, which shows that skipping it does not end the run
    // for the next one.
    rows = {Row(2), Row(1)};
    Command().ReCalcOfByClAExecute();
    EXPECT_EQ(LoadedPositions(), (QList<int>{11, 12}));
    for (const Load &load : loads) {
        EXPECT_TRUE(load.ClientDiscounts) << load.PositionID;
        // The client's 4, 6 and 9 have replaced the order's own 2, 3 and 1 before the first
        // position is loaded.
        EXPECT_EQ(load.OrderMargins, (QList<double>{4, 6, 9})) << load.PositionID;
    }
    ASSERT_EQ(messages.size(), 2) << messages.join(u'|').toStdString();
    EXPECT_EQ(messages[1], QStringLiteral("Внимание! У заказа \"20\" не установлен клиент!"));
    EXPECT_EQ(Stored("select gi1 from offers where id = ?", 2), 2);
    EXPECT_EQ(Stored("select gi3 from offers where id = ?", 1), 6);
    const QString caption = QStringLiteral("/-1/пересчет с учетом скидок клиента");
    // The skipped order has a start record without an end, because the missing client is noticed
    // only after the start was written. Its margins stay as they were.
    EXPECT_EQ(ChangeRecords(2), QStringList{u'7' + caption});
    const QStringList recorded = ChangeRecords(1);
    EXPECT_EQ(recorded.first(), u'7' + caption);
    EXPECT_EQ(recorded.last(), u'9' + caption);
    ExpectFlagsReset();
}

TEST_F(OfferRecalcTest, AtPurchasePricesUsesTheDefaultDiscountsAndRestoresEverythingAlsoAfterAFailure)
{
    // Sevens and fives appear in none of the defaults, so finding them again afterwards means they
    // were really put back.
    const std::array<double, 9> kept{7, 7, 7, 7, 7, 7, 7, 7, 7};
    // 0 is a run without failure. 12 is the second position, so that run breaks off when one
    // position is already done.
    for (const int fail : {0, 12}) {
        SCOPED_TRACE(fail);
        loads.clear();
        failOn = fail;
        Recalc().CapturedDiscounts = kept;
        Recalc().CapturedMV = {5, 5, 5, 5};
        Recalc().OptionsDialogMode = false;
        rows = {Row(1)};
        if (fail)
            EXPECT_THROW(Command().RecalcOfIntAExecute(), Exception);
        else
            Command().RecalcOfIntAExecute();
        ASSERT_FALSE(loads.isEmpty());
        for (const Load &load : loads) {
            EXPECT_TRUE(load.RememberedAccepted);
            // The defaults 10 to 90 with the second one set to 0. The remembered MV values, the
            // default margins and the order's margins are all zero during the run.
            EXPECT_EQ(load.Remembered, (std::array<double, 9>{10, 0, 30, 40, 50, 60, 70, 80, 90}));
            EXPECT_EQ(load.RememberedMV, (std::array<double, 4>{}));
            EXPECT_EQ(load.DefaultMargins, (std::array<double, 9>{}));
            EXPECT_EQ(load.OrderMargins, (QList<double>{0, 0, 0}));
        }
        // Holds after both runs: the values replaced for the recalculation return even when an
        // exception ends it.
        EXPECT_EQ(margins, (std::array<double, 9>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
        EXPECT_FALSE(Recalc().OptionsDialogMode);
        EXPECT_EQ(Recalc().CapturedDiscounts, kept);
        EXPECT_EQ(Recalc().CapturedMV, (std::array<double, 4>{5, 5, 5, 5}));
        ExpectFlagsReset();
    }
}

TEST_F(OfferRecalcTest, ADamagedStoredConstructionStopsTheRunWithTheLoadersMessage)
{
    Exec(Orders, QStringLiteral("update constructions set model = ? where id = 21"), {QByteArray("no model at all")});
    rows = {Row(1), Row(2)};
    warnOn = {11};
    EXPECT_THROW(Command().RecalcSelOffers(QStringLiteral("пересчет"), false, false), EConvertError);
    // Position 21 is listed although its model cannot be read, because the load is noted before
    // the reading.
    EXPECT_EQ(LoadedPositions(), (QList<int>{11, 12, 21}));
    // Order 1 has its start and its end; order 2 has only its start, since the exception left
    // before the end could be recorded.
    EXPECT_EQ(ChangeRecords(1).size(), 2);
    EXPECT_EQ(ChangeRecords(2).size(), 1);
    // The warning collected at position 11 is still shown although the run failed. It is the only
    // box, as RecalcSelOffers() asks no question itself.
    EXPECT_EQ(messages, QStringList{QStringLiteral("10-K1: Нет цены")});
    ExpectFlagsReset();
}

TEST_F(OfferRecalcTest, AnotherUsersLockOnAPositionEndsClearlyAndKeepsThePositionsDone)
{
    rows = {Row(1), Row(2)};
    warnOn = {11};
    {
        // The lock lives only in this block, so it is gone before the stored prices are read.
        OtherUserLock lock(folder.Path(Orders), QStringLiteral("update constructions set zsumm = 1 where id = ?"), {21});
        try {
            Command().RecalcSelOffers(QStringLiteral("пересчет"), false, false);
            ADD_FAILURE() << "no error";
        } catch (const Exception &error) {
            EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Запись таблицы CONSTRUCTIONS изменяется другим пользователем")))
                << error.Message().toStdString();
        }
    }
    // Each position is committed as it is saved, so the two of order 1 keep 99. Position 21 has
    // its first price 10, neither the new 99 nor the 1 of the other user.
    EXPECT_EQ(Stored("select zsumm from constructions where id = ?", 11), 99);
    EXPECT_EQ(Stored("select zsumm from constructions where id = ?", 12), 99);
    EXPECT_EQ(Stored("select zsumm from constructions where id = ?", 21), 10);
    EXPECT_TRUE(messages.contains(QStringLiteral("10-K1: Нет цены")));
    EXPECT_TRUE(host.Logged.contains(QStringLiteral("0:10-K1: Нет цены")));
    ExpectFlagsReset();
}

} // namespace

// Изменить профили on orders 1 and 2: the first position shows the user's
// choices and saves nothing; with OK every position is first calculated
// unsaved, then recalculated and saved. Cancel, or a position failing in the
// trial run, leaves every position as it was; the remembered values and the
// options' states are as found afterwards.
TEST_F(OfferRecalcTest, TheProfileChangeCapturesOnTheFirstPositionAndChangesAllOrNone)
{
    // The environment and the document are bound by address and must stay alive for all three
    // cases. The guard is declared after them and so unbinds before they are destroyed.
    CalcEnvironment environment;
    TECXMLParser tableCache;
    tableCache.Root()->NamedItem(QStringLiteral("OfferOptions"))->New()->NamedItem(QStringLiteral("OC_Value"))->SetAsInteger(2);
    environment.BindDocument(QStringLiteral("TableCacheDoc"), &tableCache);
    Calc().BindEnvironment(&environment);
    const auto unbind = qScopeGuard([] { Calc().BindEnvironment(nullptr); });
    struct Case {
        bool OK;
        int FailOn;
        // The positions expected to get through the trial run, in order.
        QList<int> Tried;
        double Stored; // position 21's price afterwards
    };
    // Cancel ends after the capture: nothing tried, price 10. A failure at 21 lets 11 and 12
    // through the trial, and both keep 10 because saving has not begun. The last case saves 99
    // everywhere, so it must stay last: the others count on the first price.
    for (const Case &c : {Case{false, 0, {}, 10}, Case{true, 21, {11, 12}, 10}, Case{true, 0, {11, 12, 21}, 99}}) {
        SCOPED_TRACE(testing::Message() << c.OK << '/' << c.FailOn);
        loads.clear();
        captures.clear();
        tried.clear();
        captureOK = c.OK;
        failOn = c.FailOn;
        rows = {Row(1), Row(2)};
        if (c.FailOn)
            EXPECT_THROW(Command().ChProfilesAExecute(), Exception);
        else
            Command().ChProfilesAExecute();
        // One capture in each case, though two orders are selected: the user's choices are asked
        // for once and hold for the whole run.
        EXPECT_EQ(captures, QList<int>{11});
        EXPECT_EQ(tried, c.Tried);
        EXPECT_EQ(Stored("select zsumm from constructions where id = ?", 11), c.Stored);
        EXPECT_EQ(Stored("select zsumm from constructions where id = ?", 21), c.Stored);
        EXPECT_FALSE(Recalc().OptionsDialogMode);
        EXPECT_FALSE(Recalc().ArticlesDialogMode);
        EXPECT_FALSE(Recalc().BatchLoad);
        EXPECT_FALSE(ModelLoad().CapturePass);
        // The capture had set this to 1; the command must bring back the 2, whether it was
        // cancelled, failed or went through.
        EXPECT_EQ(tableCache.Root()->NamedItem(QStringLiteral("OfferOptions"))->SubItems(0)->NamedItem(QStringLiteral("OC_Value"))->AsInteger(), 2);
        ExpectFlagsReset();
    }
}
