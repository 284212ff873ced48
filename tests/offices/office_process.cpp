/*
 * Runs several copies of this test program against one database server, to see how concurrent
 * sessions treat each other's changes. OfficeRun is the parent side: it starts a copy with its
 * work in environment variables, collects the tagged lines the copy prints and can answer on its
 * input. The disabled test at the end is the child side: it opens an OfficeSession and dispatches
 * to one of the work functions, which tell their results through Report. Barrier files in the
 * shared folder line the copies up, while lines on standard input let a test decide when a waiting
 * copy goes on.
 */
#include "office_process.h"

#include "common/fb_test_server.h"
#include "data_test_support.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/clear_thread.h"
#include "data/settings/settings_values.h"
#include "foundation/connection_values.h"
#include "foundation/lang/translation.h"
#include "offers/offer_updates.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"
#include "platform/message_dialog.h"
#include "pricing/closing/position_steps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSettings>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// Report writes this tag followed by a tab, and Read picks out lines by the same pair, so the test
// framework's own output on that stream is passed over.
const QString Prefix = QStringLiteral("office:");

// --- the test's side ---------------------------------------------------------------

QProcessEnvironment OfficeEnvironment(const QString &Folder, const QString &Name, const QStringList &Work,
                                      int Offices, const QString &Lock)
{
    // Starts from the parent's environment and adds the office's values to it. The work items are
    // joined by tabs and split again by the child, so no item may contain a tab.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("BRELMOX_OFFICE_WORK"), Work.join(QLatin1Char('\t')));
    environment.insert(QStringLiteral("BRELMOX_OFFICE_NAME"), Name);
    environment.insert(QStringLiteral("BRELMOX_OFFICE_FOLDER"), Folder);
    environment.insert(QStringLiteral("BRELMOX_OFFICE_COUNT"), QString::number(Offices));
    environment.insert(QStringLiteral("BRELMOX_OFFICE_SERVER"), FbTestServer::Instance()->Prefix());
    // Every database goes through the server; the lock folder is the office's own all the same.
    environment.insert(QStringLiteral("FIREBIRD_LOCK"), Lock);
    return environment;
}

// --- the office's side -------------------------------------------------------------

void Report(const QStringList &Values)
{
    QString line = Prefix;
    // Each value is taken by copy because replace changes it in place. Tabs and line ends would
    // break the format of one line with tab-separated values: a message of two lines "a" and "b"
    // is sent as "a|b".
    for (QString value : Values)
        line += QLatin1Char('\t') + value.replace(QLatin1Char('\t'), QLatin1Char(' '))
                                        .replace(QLatin1Char('\r'), QLatin1Char('|'))
                                        .replace(QLatin1Char('\n'), QLatin1Char('|'));
    std::printf("%s\n", line.toUtf8().constData());
    // Output to a pipe is buffered in blocks, so without the flush a parent in WaitFor would not
    // see the line while the office waits for its answer.
    std::fflush(stdout);
}

QString Env(const char *Name)
{
    return qEnvironmentVariable(Name);
}

// Waits until every office of the run reached the barrier Round.
void Barrier(const QString &Round)
{
    // Each office leaves a file named after the round and itself, then counts the files of that
    // round. With two offices, barrier-start0-1 and barrier-start0-2 open round start0. The marks
    // are not removed, so office names must differ and a round name may be used once per folder.
    const QDir folder(Env("BRELMOX_OFFICE_FOLDER"));
    QFile mark(folder.filePath(QStringLiteral("barrier-") + Round + QLatin1Char('-') + Env("BRELMOX_OFFICE_NAME")));
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    mark.close();
    const int offices = Env("BRELMOX_OFFICE_COUNT").toInt();
    // Polls every 2 ms for 15000 turns, about 30 seconds or somewhat more. After that the failure
    // is recorded and the caller carries on without the others.
    for (int waited = 0; waited < 30000; waited += 2) {
        const QStringList arrived =
            folder.entryList({QStringLiteral("barrier-") + Round + QStringLiteral("-*")}, QDir::Files);
        if (arrived.size() >= offices)
            return;
        QThread::msleep(2);
    }
    ADD_FAILURE() << "the other offices did not reach " << Round.toStdString();
}

// An office's session: connection values of the server and folder, a
// registry of its own, messages reported and answered with OK.
class OfficeSession {
public:
    OfficeSession()
    {
        InstallExceptionTranslator();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FRegistry.filePath(QStringLiteral("user")));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, FRegistry.filePath(QStringLiteral("machine")));
        // Messages become reports and are answered with OK, since nobody sits in front of this
        // process to close a dialog.
        FPrevious = SetMessageDialogHandler([](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            Report({QStringLiteral("message"), text});
            return int(mrOk);
        });
        ConnectionValues &values = Connection();
        values.ServerPrefix = Env("BRELMOX_OFFICE_SERVER");
        values.DataFolder = Env("BRELMOX_OFFICE_FOLDER") + QLatin1Char('/');
        values.OffersFolder = values.DataFolder;
        values.DatabaseUser = FbTestServer::User();
        values.DatabasePassword = FbTestServer::Password();
        FModule = LoggedInModule();
        BRSRV = FModule.get();
    }
    // The data module was built on the login module, so it has to go first. The dialog handler is
    // put back last, which keeps messages raised during closing among the reports.
    ~OfficeSession()
    {
        Stop();
        BRSRV = nullptr;
        FModule.reset();
        SetMessageDialogHandler(FPrevious);
    }

    TBRSRV &Module() { return *FModule; }
    // The global DM is set once construction has succeeded, so a start that raises leaves it as it
    // was. Call Stop before starting again.
    TDM &Start()
    {
        FDM = std::make_unique<TDM>(*FModule);
        DM = FDM.get();
        return *FDM;
    }
    // May be called with no module started, as the destructor does after StartRounds. The global
    // pointer is cleared before the module it refers to is destroyed.
    void Stop()
    {
        DM = nullptr;
        FDM.reset();
        WaitForClearThread();
    }

private:
    QTemporaryDir FRegistry;
    MessageDialogHandler FPrevious;
    std::unique_ptr<TBRSRV> FModule;
    std::unique_ptr<TDM> FDM;
};

void StartRounds(OfficeSession &Session, int Rounds)
{
    for (int round = 0; round < Rounds; ++round) {
        // Every round has a barrier name of its own, so the offices start their modules together
        // each time. A failed start is reported and not passed on; otherwise this office would be
        // missing at the next barrier.
        Barrier(QStringLiteral("start") + QString::number(round));
        try {
            Session.Start();
            Report({QStringLiteral("started")});
        } catch (const std::exception &error) {
            Report({QStringLiteral("failed"), QString::fromUtf8(error.what())});
        }
        Session.Stop();
    }
}

// The numbering settings "C13,C53" (common) or "U1014,U13" (personal) switched on, every other off.
void SetNumbering(TDM &DM, const QString &Settings)
{
    for (const int id : {13, 51, 52, 53, 10015, 10017, 102200, 102201})
        DM.Values().Value<bool>(SettingTable::Catalogue, id) = false;
    for (const int id : {13, 51, 52, 53, 1014, 1015, 1016, 102200, 102201})
        DM.Values().Value<bool>(SettingTable::Personal, id) = false;
    // For "C13,C53" the loops above have switched everything listed off, and this turns on 13 and
    // 53 in the catalogue table. "U1014" turns on 1014 in the personal table instead. An empty
    // string leaves all of them off.
    for (const QString &setting : Settings.split(QLatin1Char(','), Qt::SkipEmptyParts))
        DM.Values().Value<bool>(setting.startsWith(QLatin1Char('U')) ? SettingTable::Personal : SettingTable::Catalogue,
                                setting.mid(1).toInt()) = true;
    DM.UpdateUserNP();
}

// Each order as the orders window makes one: a new record, its number, the post.
void MakeOrders(TDM &DM, int Count, int Client, const QString &Settings)
{
    SetNumbering(DM, Settings);
    DM.AllowOfferInsert = true;
    // The clients the orders window has read.
    DM.Clients->Close();
    DM.Clients->SetCommandText(QStringLiteral("select * from clients"));
    DM.Clients->Open();
    DataSet &offers = *DM.offers;
    // Placed after the settings and the client list are ready, so the clock measures the making of
    // orders and the offices compete from the first one.
    Barrier(QStringLiteral("orders"));
    QElapsedTimer clock;
    clock.start();
    for (int made = 0; made < Count; ++made) {
        // Has no condition of its own: it ends by the break after a successful post or by the
        // return at the twentieth refusal, in which case no "made" report follows.
        for (int attempt = 1;; ++attempt) {
            try {
                offers.Append();
                offers.FieldByName(QStringLiteral("ZTYPE"))->SetAsInteger(0);
                offers.FieldByName(QStringLiteral("CLIENTID"))->SetAsInteger(Client);
                DM.GetNewOfNo();
                offers.Post();
                Report({QStringLiteral("order"), offers.FieldByName(QStringLiteral("ID"))->AsString(),
                        offers.FieldByName(QStringLiteral("NONAKL"))->AsString(),
                        offers.FieldByName(QStringLiteral("NOTEXT"))->AsString(),
                        QString::number(offers.ChangeCount())});
                break;
            } catch (const Exception &error) {
                // Drops the refused record before the next attempt appends a fresh one and asks
                // for its number again.
                offers.Cancel();
                Report({QStringLiteral("refused"), error.Message()});
                if (attempt == 20) {
                    ADD_FAILURE() << "an order was refused 20 times";
                    return;
                }
            }
        }
    }
    Report({QStringLiteral("made"), QString::number(clock.elapsed())});
}

// Reads the column straight from the database, past the dataset and its pending edits. The column
// name has to be put into the text, as SQL parameters can stand for values only.
QVariant StoredValue(TBRSRV &Module, const QString &Field, int ID)
{
    return FbSelectValue(Module.IBTransactionO(),
                         QStringLiteral("select ") + Field + QStringLiteral(" from constructions where id = ?"), {ID});
}

// Moves the pending edits that an apply stored (their rows left the change
// log) to those the office takes for stored.
void TakeStored(DataSet &Positions, QHash<int, double> &Pending, QHash<int, double> &Told)
{
    // Locate moves the cursor of Positions, so callers must not count on the current row
    // afterwards. Erase returns the following entry, which is why only the branch that keeps an
    // edit advances the iterator.
    for (auto at = Pending.begin(); at != Pending.end();) {
        if (Positions.Locate(QStringLiteral("ID"), at.key()) &&
            Positions.RecordUpdateStatus() != UpdateStatus::Unmodified) {
            ++at;
            continue;
        }
        Told.insert(at.key(), at.value());
        at = Pending.erase(at);
    }
}

// Edits of the positions of one order through the orders window's apply. What
// the office was told is kept per position: the value it holds for stored. A
// refusal may be of an earlier edit still pending, the new one stored.
void EditPositions(TDM &DM, TBRSRV &Module, int Order, int Count, const QString &FieldName)
{
    DM.offers->Close();
    Module.FilterOffersByID(Order);
    DM.offers->Open();
    DataSet &positions = *DM.constructions;
    const int office = Env("BRELMOX_OFFICE_NAME").toInt();
    QHash<int, double> told;
    QHash<int, double> pending;
    Barrier(QStringLiteral("edits"));
    for (int edit = 1; edit <= Count; ++edit) {
        // The random number runs from 0 to one below the count while record numbers start at 1, so
        // four positions give 1 to 4. The order needs at least one position.
        positions.SetRecNo(1 + int(QRandomGenerator::global()->bounded(positions.RecordCount())));
        const int id = positions.FieldByName(QStringLiteral("ID"))->AsInteger();
        // Makes each value tell who wrote it and when: edit 7 of office 2 is 200007. This needs
        // numeric office names and fewer than 100000 edits. QString::number prints six significant
        // digits by default, so offices 1 to 9 are reported in full.
        const double value = office * 100000 + edit;
        positions.Edit();
        positions.FieldByName(FieldName)->SetAsFloat(value);
        positions.Post();
        pending.insert(id, value);
        try {
            ApplyOrRaise(DM, positions);
            // Nothing told, so the office takes the edit for stored.
            if (positions.ChangeCount() > 0)
                Report({QStringLiteral("unreported"), QString::number(id), QString::number(value)});
            // An apply that raised nothing settles earlier refused edits along with this one, so
            // the whole of pending moves over, replacing older values of the same positions.
            told.insert(pending);
            pending.clear();
            Report({QStringLiteral("stored"), QString::number(id), QString::number(value)});
        } catch (const EUpdateRefused &refusal) {
            TakeStored(positions, pending, told);
            // The refusal was about some earlier edit: this one has left the change log and counts
            // as stored.
            if (!pending.contains(id)) {
                Report({QStringLiteral("stored"), QString::number(id), QString::number(value)});
                continue;
            }
            // Asks the database whether the value arrived despite the refusal. Comparing doubles
            // exactly works here because the values are whole numbers.
            const bool stored = StoredValue(Module, FieldName, id).toDouble() == value;
            Report({QStringLiteral("refused"), QString::number(id), QString::number(value),
                    QString::number(positions.ChangeCount()), stored ? QStringLiteral("stored") : QString(),
                    refusal.Message()});
        } catch (const Exception &error) {
            const bool stored = StoredValue(Module, FieldName, id).toDouble() == value;
            Report({QStringLiteral("error"), QString::number(id), QString::number(value),
                    QString::number(positions.ChangeCount()), stored ? QStringLiteral("stored") : QString(),
                    error.Message()});
        }
    }
    // Keeps the retries below from starting while another office is still editing, as its edits
    // could cause further refusals.
    Barrier(QStringLiteral("edited"));
    // What is still refused goes once the other office is done.
    for (int attempt = 0; attempt < 50 && positions.ChangeCount() > 0; ++attempt) {
        try {
            ApplyOrRaise(DM, positions);
        } catch (const Exception &) {
            // With 50 attempts this adds up to at most 2.5 seconds of sleep; what is left then
            // shows in the final "pending" count.
            QThread::msleep(50);
        }
        // An apply that raised for one row may have stored the others.
        TakeStored(positions, pending, told);
    }
    // Lists the last value this office believes stored for each position, so that a test can
    // compare the claims of the offices with the database.
    for (auto at = told.constBegin(); at != told.constEnd(); ++at)
        Report({QStringLiteral("holds"), QString::number(at.key()), QString::number(at.value())});
    Report({QStringLiteral("pending"), QString::number(positions.ChangeCount())});
}

// A new position as the pricing panel adds it; after a refusal the office
// waits for a line on its input and tries again.
void AddPosition(TDM &DM, TBRSRV &Module, int Order)
{
    DM.offers->Close();
    Module.FilterOffersByID(Order);
    DM.offers->Open();
    DatabasePositionSteps steps;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // Stays 0 when AppendPosition itself raises, so a "refused" report with ID 0 means that no
        // position was appended.
        int id = 0;
        try {
            id = steps.AppendPosition(Order);
            steps.ApplyPositions();
            Report({QStringLiteral("added"), QString::number(id)});
            return;
        } catch (const Exception &error) {
            steps.CancelPositions();
            Report({QStringLiteral("refused"), QString::number(id), error.Message()});
        }
        // Reached after either refusal, so the office also waits for a line after the second one
        // before it ends.
        std::string line;
        std::getline(std::cin, line);
    }
}

// Renumbers an order as any change of a position does, and holds it
// uncommitted until a line comes on the office's input.
void HoldRenumbered(TBRSRV &Module, int Order)
{
    FbExecute(Module.IBTransactionO(),
              QStringLiteral("update constructions set r3 = 1 where id = (select min(id) from constructions where pid = ?)"),
              {Order});
    // Sent once the update has run, so a test that waits for it knows the row is changed and held
    // by the open transaction. The commit comes only after the line is read.
    Report({QStringLiteral("holding"), QString::number(Order)});
    std::string line;
    std::getline(std::cin, line);
    TBRSRV::CommitTransaction(Module.IBTransactionO());
    Report({QStringLiteral("committed")});
}

// Changes FIELD of the last position of ORDER to 7, goes to order OTHER and
// back, and reports what it shows; after a line on its input it applies
// what is pending.
void KeepRefusedChange(TDM &DM, TBRSRV &Module, int Order, int Other, const QString &FieldName)
{
    DataSet &offers = *DM.offers;
    offers.Close();
    Module.ReFilterOffersByQuery(QStringLiteral(" id in (%1, %2)").arg(Order).arg(Other));
    offers.Open();
    DataSet &positions = *DM.constructions;
    // Makes the given order current in the list; both orders were let through the filter above so
    // that moving between them needs no new query.
    const auto show = [&offers](int ID) {
        if (!offers.Locate(QStringLiteral("ID"), ID))
            ADD_FAILURE() << "order " << ID << " is not listed";
    };
    show(Order);
    positions.Last();
    const int id = positions.FieldByName(QStringLiteral("ID"))->AsInteger();
    positions.Edit();
    positions.FieldByName(FieldName)->SetAsFloat(7);
    positions.Post();
    try {
        ApplyOrRaise(DM, positions);
        Report({QStringLiteral("stored"), QString::number(id)});
    } catch (const EUpdateRefused &refusal) {
        Report({QStringLiteral("refused"), QString::number(id), refusal.Message()});
    }
    show(Other);
    // Counted while the other order is current, to show whether the refused change is still in the
    // log after leaving its order.
    Report({QStringLiteral("left"), QString::number(positions.ChangeCount())});
    show(Order);
    // Coming back to the order need not return to the same row, so the changed position is looked
    // up again before its field is read.
    positions.Locate(QStringLiteral("ID"), id);
    Report({QStringLiteral("back"), QString::number(positions.ChangeCount()),
            positions.FieldByName(FieldName)->AsString()});
    std::string line;
    std::getline(std::cin, line);
    try {
        ApplyOrRaise(DM, positions);
    } catch (const Exception &error) {
        Report({QStringLiteral("error"), error.Message()});
    }
    Report({QStringLiteral("pending"), QString::number(positions.ChangeCount())});
}

// Reads ORDER; after a line on its input sets FIELD of the order's first
// position to VALUE and saves it, over the row as it was read.
void SaveLater(TDM &DM, TBRSRV &Module, int Order, const QString &FieldName, double Value)
{
    DM.offers->Close();
    Module.FilterOffersByID(Order);
    DM.offers->Open();
    DataSet &positions = *DM.constructions;
    positions.First();
    // Tells the test that the row is in memory. Whatever another session stores before the
    // answering line arrives is unknown to this one, so the save below starts from old values.
    Report({QStringLiteral("read"), positions.FieldByName(QStringLiteral("ID"))->AsString()});
    std::string line;
    std::getline(std::cin, line);
    positions.Edit();
    positions.FieldByName(FieldName)->SetAsFloat(Value);
    positions.Post();
    try {
        ApplyOrRaise(DM, positions);
        Report({QStringLiteral("stored")});
    } catch (const EUpdateRefused &refusal) {
        Report({QStringLiteral("refused"), refusal.Message()});
    }
}

} // namespace

OfficeRun::OfficeRun(const QString &Folder, const QString &Name, const QStringList &Work, int Offices)
{
    // The child is the same executable, narrowed to the one disabled test that does the office's
    // work. Channels stay separate, so error output cannot land in the middle of a report line.
    // The clock starts before the process, so starting up counts towards the limit in Finish.
    FProcess.setProcessEnvironment(OfficeEnvironment(Folder, Name, Work, Offices, FLock.path()));
    FProcess.setProcessChannelMode(QProcess::SeparateChannels);
    FClock.start();
    FProcess.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_also_run_disabled_tests"),
                    QStringLiteral("--gtest_filter=OfficeProcess.DISABLED_Work")});
    if (!FProcess.waitForStarted())
        ADD_FAILURE() << "an office did not start";
}

void OfficeRun::Read()
{
    const QByteArray errors = FProcess.readAllStandardError();
    FOutput += QString::fromUtf8(errors);
    FPending += QString::fromUtf8(FProcess.readAllStandardOutput());
    qsizetype end = 0;
    // Only complete lines are taken; the rest waits in FPending for the next read. If "office:", a
    // tab and "ad" arrive first, nothing is reported until the remaining "ded", a tab, "5" and the
    // line end come, giving the kind "added" with the value 5.
    while ((end = FPending.indexOf(QLatin1Char('\n'))) >= 0) {
        const QString line = FPending.left(end);
        FPending.remove(0, end + 1);
        FOutput += line + QLatin1Char('\n');
        if (line.startsWith(Prefix + QLatin1Char('\t')))
            FReports << line.mid(Prefix.size() + 1).split(QLatin1Char('\t'));
    }
}

void OfficeRun::Finish(int Limit)
{
    // The limit counts from the start of the process: with 60000 and 45000 ms gone, 15000 remain.
    // The floor of 1 matters because a negative timeout would make waitForFinished wait without
    // end.
    if (!FProcess.waitForFinished(std::max(1, Limit - int(FClock.elapsed())))) {
        FProcess.kill();
        FProcess.waitForFinished();
        ADD_FAILURE() << "an office ran longer than " << Limit << " ms";
    }
    FElapsed = FClock.elapsed();
    // Fetches what the office wrote up to its end, so reports are complete only after Finish. An
    // office that crashed or was killed gets exit code -1.
    Read();
    FExitCode = FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
}

QList<QStringList> OfficeRun::Reports(const QString &Kind) const
{
    QList<QStringList> found;
    for (const QStringList &report : FReports)
        if (report.first() == Kind)
            found << report.mid(1);
    return found;
}

QStringList OfficeRun::WaitFor(const QString &Kind, int Limit)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < Limit) {
        Read();
        // Searches from the first report on, including those already returned, so a second wait
        // for the same kind gives the earliest one again. A kind sent without values, such as
        // "committed", yields an empty list just as a timeout does.
        for (const QStringList &report : std::as_const(FReports))
            if (report.first() == Kind)
                return report.mid(1);
        if (FProcess.state() == QProcess::NotRunning)
            break;
        FProcess.waitForReadyRead(50);
    }
    return {};
}

void OfficeRun::Tell(const QString &Line)
{
    // The line end releases the getline the office is blocked in. Waiting for the write matters
    // because no event loop need be running here to send the bytes.
    FProcess.write((Line + QLatin1Char('\n')).toUtf8());
    FProcess.waitForBytesWritten();
}

// The office's side: runs the work its environment names.
TEST(OfficeProcess, DISABLED_Work)
{
    // Splitting an unset variable still gives one empty item, so first() is valid and the check
    // below stops a run that no OfficeRun started.
    const QStringList work = Env("BRELMOX_OFFICE_WORK").split(QLatin1Char('\t'));
    ASSERT_FALSE(work.first().isEmpty()) << "only an office runs this";
    OfficeSession session;
    const QString &kind = work.first();
    // Handled before the module is started, because StartRounds does the starting itself, behind
    // its barriers.
    if (kind == QLatin1String("start")) {
        StartRounds(session, work.value(1).toInt());
        return;
    }
    TDM &dm = session.Start();
    // Missing items come back from value() as empty strings and turn into 0, so short work lists
    // do not fail here.
    if (kind == QLatin1String("orders"))
        MakeOrders(dm, work.value(1).toInt(), work.value(2).toInt(), work.value(3));
    else if (kind == QLatin1String("edits"))
        EditPositions(dm, session.Module(), work.value(1).toInt(), work.value(2).toInt(), work.value(3));
    else if (kind == QLatin1String("add"))
        AddPosition(dm, session.Module(), work.value(1).toInt());
    else if (kind == QLatin1String("hold"))
        HoldRenumbered(session.Module(), work.value(1).toInt());
    else if (kind == QLatin1String("keep"))
        KeepRefusedChange(dm, session.Module(), work.value(1).toInt(), work.value(2).toInt(), work.value(3));
    else if (kind == QLatin1String("save"))
        SaveLater(dm, session.Module(), work.value(1).toInt(), work.value(2), work.value(3).toDouble());
    else
        ADD_FAILURE() << "unknown work " << kind.toStdString();
}
