// The reports of one cut job: the profile filter, the standard set, the
// retry box, the outputs recorded and the batch window's output menu.

#include "../data/dm/dm_test_support.h"
#include "../offers/recording_report_host.h"

#include "data/brsrv.h"
#include "foundation/utils/keyboard_state.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "production/cut_job_reports.h"
#include "production/ui/add_to_man_f.h"
#include "reports/calc_buffer.h"
#include "reports/optimisation_cache.h"
#include "reports/report_start.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Takes the place of the desktop's file opener. QDesktopServices calls Open by its name through
// the meta-object system, so it must stay a slot of a Q_OBJECT class, and the moc include at the
// end of the file has to stay with it.
class OpenedFiles : public QObject {
    Q_OBJECT
public:
    QStringList Paths;
public Q_SLOTS:
    void Open(const QUrl &Address) { Paths << Address.toLocalFile(); }
};

// Report 40 runs for profiles 2 and 5 only, 45 and 80 run after the
// optimisation too, 81 does not; 7 runs after the optimisation for every
// profile.
class CutJobReportsTest : public DMTest {
protected:
    void SetUp() override
    {
        DMTest::SetUp();
        // The optprofiles column is a comma-separated list of profiles, and an empty string means
        // no restriction.
        const QString report =
            QStringLiteral("insert into reports (id, name, optprofiles, executeafteropt) values (?, ?, ?, ?)");
        Exec(Catalogue, report, {40, QStringLiteral("Раскрой"), QStringLiteral("2,5"), 0});
        Exec(Catalogue, report, {45, QStringLiteral("Этикетки"), QString(), 1});
        Exec(Catalogue, report, {80, QStringLiteral("После"), QString(), 1});
        Exec(Catalogue, report, {81, QStringLiteral("Обычный"), QString(), 0});
        Exec(Catalogue, report, {7, QStringLiteral("Стеклопакеты"), QString(), 1});
        Start();
        DM = dm.get();
        BRSRV = module.get();
        SetOffersReport(&host);
        SetProfile(2);
        // Only jobs 1 and 2 get snapshot files. BadJobsFailBeforeAnyReportRuns depends on job 3
        // having none, so do not extend this list without changing that test.
        for (int job : {1, 2})
            for (DataSet *set : SnapshotDataSets())
                SaveDataSetToCacheFile(*set, job);
    }
    void TearDown() override
    {
        // The host is a member of the fixture, so the global pointer to it has to be cleared
        // before the fixture is destroyed. The cache files, the result document and the keyboard
        // modifiers also outlive a test and would leak into the next one.
        SetOffersReport(nullptr);
        DeleteOptimisationCacheFiles();
        OptResultDoc().Clear();
        SetKeyboardModifiersForTests(std::nullopt);
        DM = nullptr;
        BRSRV = nullptr;
        DMTest::TearDown();
    }
    // Writes into the shared optimisation result document. The profile is therefore global to the
    // test, not a setting of a CutJobReports object.
    static void SetProfile(int Profile)
    {
        OptResultDoc().Root()->NamedItem(QStringLiteral("Settings"))->NamedItem(QStringLiteral("OptProfile"))->SetAsInteger(
            Profile);
    }
    // The numbers of the reports the host ran, in order.
    QList<int> Ran() const
    {
        // A recorded call starts with the word report and the number, so "report 40 1 ..." gives
        // 40, the section between the first and the second space. Calls of other kinds are
        // skipped.
        QList<int> numbers;
        for (const QString &call : host.Calls)
            if (call.startsWith(QLatin1String("report ")))
                numbers << call.section(u' ', 1, 1).toInt();
        return numbers;
    }
    // The stage callback for tests that do not look at the stage codes.
    static void Nothing(const QString &) {}

    RecordingReportHost host;
};

TEST_F(CutJobReportsTest, TheStandardSetRuns39To69ThenTheAfterOptimisationReportsOnceEach)
{
    CutJobReports reports(*dm->Reports);
    reports.SetCurrentJob(1);
    QStringList stages;
    reports.RunCutJobsReports([&stages](const QString &Code) { stages << Code; });
    // The range gives 31 numbers. Report 40 is among them because SetUp chose profile 2, which is
    // on its list.
    QList<int> expected;
    for (int no = 39; no <= 69; ++no)
        expected << no;
    // Report 45 is marked to run after the optimisation too, but it already ran within 39 to 69
    // and must not appear twice. Report 81 lies outside the range and has the mark 0, so it is
    // absent.
    expected << 7 << 80;
    EXPECT_EQ(Ran(), expected);
    // The run announces itself once with a code of its own. After that report 39 passes through
    // three steps, ending in 0, 1 and 2, with its number inside the code.
    EXPECT_EQ(stages.first(), QStringLiteral("2-2-21-5-0"));
    EXPECT_EQ(stages.mid(1, 3), (QStringList{"2-2-21-5--39-0", "2-2-21-5--39-1", "2-2-21-5--39-2"}));
    for (const QString &call : host.Calls) {
        if (call.startsWith(QLatin1String("report "))) {
            EXPECT_TRUE(call.contains(QLatin1String(" 1 "))) << "every report clears the pages first: " << call.toStdString();
        }
    }
}

TEST_F(CutJobReportsTest, AReportWithAProfileListRunsForTheListedProfilesOnly)
{
    CutJobReports reports(*dm->Reports);
    reports.SetCurrentJob(1);
    // Profile 25 must not match the list "2,5" by its digits, and -2 must not match by dropping
    // the sign: the list is compared number by number.
    const struct {
        int Profile;
        int Report;
        bool Runs;
    } cases[] = {
        {2, 40, true}, {5, 40, true}, {25, 40, false}, {-2, 40, false},
        {25, 45, true},  // an empty list runs for every profile
        {25, 99, true},  // as does a report the list does not know
    };
    for (const auto &c : cases) {
        // The host keeps adding to its calls, so they are cleared for Ran() to count this case
        // alone. The reports object is shared by the cases, which shows that the profile set after
        // SetCurrentJob is the one that counts.
        host.Calls.clear();
        SetProfile(c.Profile);
        reports.RunCutJobReports(&Nothing, c.Report);
        EXPECT_EQ(Ran().size(), c.Runs ? 1 : 0) << c.Profile << " " << c.Report;
    }
}

TEST_F(CutJobReportsTest, AFailingReportRunsAgainOnOkAndIsGivenUpOnCancel)
{
    int failures = 0;
    // Counts down only when report 40 runs. With failures at 2 the first two runs throw and the
    // third passes; from then on the counter is below zero and nothing throws until it is set
    // again.
    host.OnReport = [&failures](int NO) {
        if (NO == 40 && failures-- > 0)
            throw EFileError(QStringLiteral("Шаблон занят"));
    };
    QStringList asked;
    int answer = mrOk;
    // The handler reads answer by reference, so the test can switch from OK to Cancel between runs
    // without installing another handler.
    SetMessageDialogHandler([&](const QString &Text, TMsgDlgType, TMsgDlgButtons Buttons) {
        asked << Text;
        EXPECT_EQ(Buttons, mbOK | mbCancel);
        return answer;
    });
    CutJobReports reports(*dm->Reports);
    reports.SetCurrentJob(1);

    failures = 2;
    reports.RunCutJobReports(&Nothing, 40);
    // Two failures answered with OK and one success make three runs but only two questions.
    EXPECT_EQ(Ran(), (QList<int>{40, 40, 40}));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.first(), QStringLiteral("Ошибка при выполнении отчета № 40 !\r\rEFileError: Шаблон занят\r\r"
                                            "Нажмите OK для повторного выполнения отчета или Cancel для отмены."));

    // given up: no outputs of it, and the next report of the set still runs
    host.Calls.clear();
    // The host offers this same output whichever report runs. A single recorded output carrying
    // number 41 therefore proves that the cancelled report 40 recorded nothing.
    host.Outputs = {{QString(), QStringLiteral("/tmp/x.pdf"), QString()}};
    failures = 1;
    answer = mrCancel;
    reports.RunCutJobReports(&Nothing, 40);
    reports.RunCutJobReports(&Nothing, 41);
    EXPECT_EQ(Ran(), (QList<int>{40, 41}));
    ASSERT_EQ(reports.Outputs(1).size(), 1);
    EXPECT_EQ(reports.Outputs(1).first().NO, 41);
}

TEST_F(CutJobReportsTest, BadJobsFailBeforeAnyReportRuns)
{
    CutJobReports reports(*dm->Reports);
    for (int job : {0, 101})
        EXPECT_THROW(reports.SetCurrentJob(job), ERangeError) << job;
    // job 3 has no snapshot files
    reports.SetCurrentJob(3);
    // The number 3 itself is accepted, so the missing snapshot shows only at the run. Unlike an
    // EFileError thrown by a report, this one reaches the caller instead of ending in the retry
    // box.
    EXPECT_THROW(reports.RunCutJobReports(&Nothing, 40), EFileError);
    EXPECT_TRUE(Ran().isEmpty());
}

TEST_F(CutJobReportsTest, TheOutputsOfAJobAreListedInItsMenuAndOpenedByKind)
{
    // Outputs are cleared for each report and filled for 41 only, so the whole standard set leaves
    // job 2 with exactly two. The first has a name and a third field that is later passed on to
    // the host; the second has only its path.
    host.OnReport = [this](int NO) {
        host.Outputs.clear();
        if (NO == 41)
            host.Outputs = {{QStringLiteral("Раскрой"), QStringLiteral("/tmp/cuts/03.2024/Б-1/cut.fp3"),
                             QStringLiteral("Принтер")},
                            {QString(), QStringLiteral("/tmp/cuts/03.2024/Б-1/cut.xlsx"), QString()}};
    };
    BatchWindowContext context;
    context.PageName = QStringLiteral("OTab");
    TAddToManf window(context);
    window.RunCutJobsReports(2);
    ASSERT_EQ(window.JobReports().Outputs(2).size(), 2);
    EXPECT_TRUE(window.JobReports().Outputs(1).isEmpty());

    OpenedFiles opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "Open");
    // The URL handler is process-wide and points at a local object. The guard is declared after
    // that object, so it runs first and the handler never outlives its receiver.
    const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); });

    // a job without outputs: the two commands and the separator, the folder opens nothing
    window.BuildStReportMenu(1);
    ASSERT_EQ(window.StReportPM->actions().size(), 3);
    EXPECT_EQ(window.StReportPM->actions()[0], window.ShowAllA);
    EXPECT_EQ(window.StReportPM->actions()[1], window.OpenFolderA);
    EXPECT_TRUE(window.StReportPM->actions()[2]->isSeparator());
    window.OpenFolderA->trigger();
    EXPECT_TRUE(opened.Paths.isEmpty());

    window.BuildStReportMenu(2);
    const QList<QAction *> items = window.StReportPM->actions();
    // Building the menu again replaces the entries of job 1: three fixed ones and two outputs make
    // 5, not 8.
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[3]->text(), QStringLiteral("Раскрой"));
    // An output without a name is listed under the number of the report that made it.
    EXPECT_EQ(items[4]->text(), QStringLiteral("Report 41"));
    EXPECT_EQ(items[4]->toolTip(), QStringLiteral("/tmp/cuts/03.2024/Б-1/cut.xlsx"));

    // Shift adds a message with the file's path; the file is still opened. An fp3 file goes to the
    // host's viewer together with its third field.
    SetKeyboardModifiersForTests(Qt::ShiftModifier);
    items[3]->trigger();
    EXPECT_TRUE(messages.contains(QStringLiteral("/tmp/cuts/03.2024/Б-1/cut.fp3")));
    EXPECT_TRUE(host.Calls.contains(QStringLiteral("show file /tmp/cuts/03.2024/Б-1/cut.fp3 Принтер")));
    SetKeyboardModifiersForTests(Qt::NoModifier);
    messages.clear();
    // Without Shift there is no message, and the xlsx file goes to the desktop instead of the
    // host.
    items[4]->trigger();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(opened.Paths, QStringList{"/tmp/cuts/03.2024/Б-1/cut.xlsx"});

    opened.Paths.clear();
    // The folder is the output's path without the file name. Both outputs lie in the same folder,
    // and it is opened once.
    window.OpenFolderA->trigger();
    EXPECT_EQ(opened.Paths, QStringList{"/tmp/cuts/03.2024/Б-1"});

    opened.Paths.clear();
    host.Calls.clear();
    // Each output takes the same way as from its own menu entry, so the fp3 and the xlsx file part
    // here too.
    window.ShowAllA->trigger();
    EXPECT_EQ(host.Calls, QStringList{"show file /tmp/cuts/03.2024/Б-1/cut.fp3 Принтер"});
    EXPECT_EQ(opened.Paths, QStringList{"/tmp/cuts/03.2024/Б-1/cut.xlsx"});
}

TEST_F(CutJobReportsTest, TheJobFileScriptGetsTheJobsValuesAndNamesTheFileToOpen)
{
    BatchWindowContext context;
    context.PageName = QStringLiteral("OTab");
    context.BatchName = QStringLiteral("П1");
    context.BatchDate = QDate(2024, 3, 5);
    TAddToManf window(context);
    window.SpinEdit4->setValue(7);
    // The script is expected to get 3, the profile without its sign.
    window.OptProfSE->setValue(-3);
    // Sets the job the script is asked about. With 7 in SpinEdit4 and job 2 the script must see SN
    // as 8, so SN is not simply the number in the box.
    window.BuildStReportMenu(2);
    OpenedFiles opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "Open");
    const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); });

    // The script's answer is put in place beforehand; the window has to read this variable and
    // open the file it names.
    host.Variables[QStringLiteral("filename")] = QStringLiteral("/tmp/П1/8.xlsx");
    window.ShowXLFileA->trigger();
    EXPECT_EQ(host.Calls.mid(0, 4), (QStringList{"clear", "load 615 15 getfnono.txt", "functions", "compile"}));
    // The host is cleared before the script is loaded and again at the end. The values below are
    // still readable after that, so the recording host keeps its Variables when cleared.
    EXPECT_EQ(host.Calls.last(), QStringLiteral("clear"));
    EXPECT_EQ(host.Variables.value(QStringLiteral("SN")).toInt(), 8);
    // Month and year only, the same form as the month folders in the output paths.
    EXPECT_EQ(host.Variables.value(QStringLiteral("SDATE")).toString(), QStringLiteral("03.2024"));
    EXPECT_EQ(host.Variables.value(QStringLiteral("OPTPROFILE")).toInt(), 3);
    EXPECT_EQ(host.Variables.value(QStringLiteral("PARTNAME")).toString(), QStringLiteral("П1"));
    EXPECT_TRUE(host.Variables.value(QStringLiteral("FDIR")).toString().endsWith(u'/'));
    EXPECT_EQ(opened.Paths, QStringList{"/tmp/П1/8.xlsx"});

    // a script that does not compile says so and opens nothing
    opened.Paths.clear();
    // The test does not reset filename, so opening nothing means that the window must not go on to
    // the file after a failed compile. The message carries the position, 3:7, behind the error
    // text.
    host.CompileError = QStringLiteral("Ожидается ;");
    window.ShowXLFileA->trigger();
    EXPECT_TRUE(messages.contains(QStringLiteral("Ожидается ; 3:7")));
    EXPECT_TRUE(opened.Paths.isEmpty());
}

TEST_F(CutJobReportsTest, DeletingTheJobFilesAsksFirstAndTakesTheWholeFolder)
{
    QTemporaryDir program;
    const QString before = QDir::currentPath();
    QDir::setCurrent(program.path());
    // CUTS is looked for under the current directory, so the test moves into a temporary one to
    // keep real files out of reach. The guard is declared after the directory object and so leaves
    // the directory before it is removed.
    const auto back = qScopeGuard([&before] { QDir::setCurrent(before); });
    // The nested folders make sure that the deletion is recursive.
    QDir(program.path()).mkpath(QStringLiteral("CUTS/03.2024/П1"));
    QFile job(program.filePath(QStringLiteral("CUTS/03.2024/П1/1.fp3")));
    ASSERT_TRUE(job.open(QIODevice::WriteOnly));
    // Closed before the deletion, since Windows can refuse to remove a file that is still open.
    job.close();
    BatchWindowContext context;
    context.PageName = QStringLiteral("OTab");
    TAddToManf window(context);
    // Starts with a refusal: the first trigger must leave the file alone, the second removes the
    // folder, and the question is put both times.
    int answer = mrCancel;
    QStringList asked;
    SetMessageDialogHandler([&](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
        asked << Text;
        return answer;
    });
    window.DeleteCutsA->trigger();
    EXPECT_TRUE(QFile::exists(job.fileName()));
    answer = mrOk;
    window.DeleteCutsA->trigger();
    EXPECT_EQ(asked, (QStringList{"Удалить папку CUTS?", "Удалить папку CUTS?"}));
    EXPECT_FALSE(QDir(program.filePath(QStringLiteral("CUTS"))).exists());
    EXPECT_EQ(window.DeleteCutsA->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
}

} // namespace

#include "cut_job_reports_test.moc"
