/*
 * Runs ReportHost against a fake context and checks what it loads, writes, shows and records.
 * ExecuteStandartReport loads a report by number, adds its pages to one prepared report, goes on
 * through the queue and then handles the outputs and the preview. FakeContext supplies templates
 * and list rows from maps and notes the host's calls in lists, which the tests compare. The host
 * keeps its pages, export names and current report between runs, so the order of steps within a
 * test matters.
 */
#include "report_test_support.h"

#include "../platform_report/pdf_golden.h"
#include "foundation/mail/mapi_mail.h"

#include "platform/errors.h"
#include "platform/report/export_filter.h"
#include "platform/report/export_registry.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report.h"
#include "platform/report/report_errors.h"
#include "reports/report_host.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The windows and data around a run, as maps and records.
class FakeContext : public ReportHostContext {
public:
    // The host asks with 10000 added to the report number, so report 7 arrives as 10007. The
    // request is noted before the lookup, so loaded also holds failed attempts. For a number in
    // standardOnly the template is loaded into Target and the result is still false, which tells
    // the host that the file it asked for was not the one found.
    bool LoadTemplate(int ID, Report &Target, int, const QString &) override
    {
        loaded << ID - 10000;
        if (!templates.contains(ID - 10000))
            return false;
        Target.LoadTemplate(templates.value(ID - 10000));
        return !standardOnly.contains(ID - 10000);
    }
    std::optional<ReportListRow> ReportRow(int ID) override
    {
        if (!rows.contains(ID))
            return std::nullopt;
        return rows.value(ID);
    }
    // The fake user is in group 1 alone. The list is compared as a whole, so "5,-3" is refused and
    // even "1,2" would be; an empty list admits everyone.
    bool UserInGroups(const QString &Group_IDS) override { return Group_IDS.isEmpty() || Group_IDS == QLatin1String("1"); }
    QString ExportTemplate() override { return exportTemplate; }
    QList<std::pair<QString, QString>> OrderFields() override
    {
        return {{QStringLiteral("No"), QStringLiteral("A-7")}, {QStringLiteral("ClientName"), QStringLiteral("Иванов")}};
    }
    QString ClientEmail() override { return QStringLiteral("client@example.org"); }
    QString CurrencySign() override { return QStringLiteral("р."); }
    bool OptMode() override { return false; }
    QString BatchName() override { return QString(); }
    void BeginRun() override { events << QStringLiteral("begin"); }
    void EndRun() override { events << QStringLiteral("end"); }
    void RunCommand(const QString &Name) override { events << Name; }
    void ShowPages(PreparedReport &Pages, const QString &) override { shown << Pages.PageCount(); }
    void ShowPagesFile(const QString &FileName, const QString &) override { opened << FileName; }
    void OpenFile(const QString &FileName) override { opened << FileName; }
    // Gives entries such as "change 8 TfrxPDFExport", which the export tests compare as text.
    void RecordOfferChange(int Action, const QString &ExportName) override
    {
        events << QStringLiteral("change %1 %2").arg(Action).arg(ExportName);
    }

    QMap<int, QByteArray> templates;
    QMap<int, ReportListRow> rows;
    QString exportTemplate;
    QList<int> loaded;
    QList<int> standardOnly; // found only as the standard template of another file name
    QStringList events;
    QList<int> shown;
    QStringList opened;
};

// Reads the file back through PreparedReport, so a file that cannot be loaded fails the test as
// well as one with the wrong page count.
int PagesInFile(const QString &FileName)
{
    PreparedReport pages;
    pages.LoadFromFile(FileName);
    return pages.PageCount();
}

class ReportQueueTest : public ::testing::Test {
protected:
    // Bounds the scripts, so one that loops for ever ends in an exception instead of hanging the
    // test; AFailedRunClosesAndKeepsNothing depends on it.
    void SetUp() override { host.SetScriptStepLimit(200000); }
    QString Path(const QString &name) const { return dir.filePath(name); }
    // A report that registers an output of its own (none when FileName is empty).
    QByteArray SavingTemplate(const QString &Name, const QString &FileName, bool ClearBR, int Pages = 1)
    {
        // The file name is pasted into a quoted script string, so it must not contain a quote.
        const QString script = FileName.isEmpty()
                                   ? QString()
                                   : QStringLiteral("begin AddReportFileToSave('', '%1', %2); end.")
                                         .arg(FileName, ClearBR ? QStringLiteral("true") : QStringLiteral("false"));
        return TemplateBytes(Name, script, Pages);
    }

    // Members are destroyed in reverse order, so the host goes before the context it refers to,
    // and the folder goes last.
    QTemporaryDir dir;
    FakeContext context;
    ReportHost host{context};
};

TEST_F(ReportQueueTest, ChainsRunInQueueOrder)
{
    struct Case {
        const char *ExecuteAfter;
        QList<int> Prepared; // after report 1
    };
    // An ExecuteAfter list may name a report twice and it then runs twice, unlike reports queued
    // with AddReportToQuery. The sign in -7 is dropped, and entries that are empty or not numbers
    // are skipped.
    const Case cases[] = {{"7,7", {7, 7}}, {"-7", {7}}, {",x,3", {3}}, {"", {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ExecuteAfter);
        context.loaded.clear();
        context.templates = {{1, TemplateBytes(QStringLiteral("one"))},
                             {3, TemplateBytes(QStringLiteral("three"))},
                             {7, TemplateBytes(QStringLiteral("seven"))}};
        // The fields of a row are the list name, the reports to run after it, and the groups
        // allowed to run it.
        context.rows = {{1, {QString(), QString::fromLatin1(c.ExecuteAfter), QString()}}};
        host.ExecuteStandartReport(1, true);
        EXPECT_EQ(context.loaded, QList<int>{1} + c.Prepared);
        // The queue has to be empty after a run, or its leftovers would join the next one.
        EXPECT_TRUE(host.ReportQueue().isEmpty());
    }
}

// A report command that would show nothing names the report and the file
// searched for it; one with a template anywhere runs.
TEST_F(ReportQueueTest, AReportWithoutATemplateIsNamedWhenItIsRequired)
{
    // Report 4 has a template but no list row, which is enough to pass. Report 5 has a row but no
    // template and must fail.
    context.templates[4] = TemplateBytes(QStringLiteral("four"));
    context.rows = {{5, {QStringLiteral("Оплаты.fr3"), QString(), QString()}}};
    EXPECT_NO_THROW(host.RequireTemplate(4));
    // The message names the file from the list row if there is one, and otherwise the standard
    // name built from the number.
    for (const auto &[report, named] : {std::pair{21, "21 (BrelmoxReport_21.fr3)"}, std::pair{5, "5 (Оплаты.fr3)"}}) {
        try {
            host.RequireTemplate(report);
            ADD_FAILURE() << report << " passed without a template";
        } catch (const Exception &error) {
            EXPECT_EQ(FillPlaceholders(error.RawMessage(), error.Arguments()),
                      QStringLiteral("{Не найден шаблон отчета} ") + QString::fromUtf8(named));
        }
    }
    EXPECT_TRUE(context.events.isEmpty()) << "a check runs nothing";
}

// A connected report whose file is nowhere must not print the standard
// template of its number in its place.
TEST_F(ReportQueueTest, AConnectedReportWhoseFileIsMissingSaysSo)
{
    context.templates[1] = TemplateBytes(QStringLiteral("standard one"));
    context.standardOnly << 1;
    context.rows = {{1, {QStringLiteral("/home/u/mine.fr3"), QString(), QString()}}};
    try {
        host.ExecuteStandartReport(1, true);
        ADD_FAILURE() << "the standard template printed in place of the missing file";
    } catch (const Exception &error) {
        EXPECT_EQ(FillPlaceholders(error.RawMessage(), error.Arguments()),
                  QStringLiteral("{Не найден шаблон отчета} 1 (/home/u/mine.fr3)"));
    }
    EXPECT_TRUE(context.shown.isEmpty());

    // A list name that is a title, or none, names no file: the standard one
    // prints, and a number without one says so as a missing file does.
    for (const QString &title : {QStringLiteral("Раскрой профилей"), QString()}) {
        // Both reports get the same title, but only report 1 has a template, so the template alone
        // decides which of them runs.
        context.rows = {{1, {title, QString(), QString()}}, {2, {title, QString(), QString()}}};
        EXPECT_NO_THROW(host.ExecuteStandartReport(1, true)) << title.toStdString();
        try {
            host.ExecuteStandartReport(2, true);
            ADD_FAILURE() << "a title without a template ran silently";
        } catch (const Exception &error) {
            EXPECT_TRUE(error.RawMessage().startsWith(QStringLiteral("{Не найден шаблон отчета}")))
                << error.RawMessage().toStdString();
        }
    }
    // Report 1 showed its pages once for each of the two titles; the failed runs of report 2 added
    // no preview.
    EXPECT_EQ(context.shown.size(), 2) << "only the standard report showed";
}

TEST_F(ReportQueueTest, QueueingTwiceOrQueueingItselfRunsOnce)
{
    // Outside a run the reports just stay queued, so the test clears the queue itself before
    // starting a run.
    host.AddReportToQuery(7);
    host.AddReportToQuery(7);
    EXPECT_EQ(host.ReportQueue(), QStringList{QStringLiteral("7")});
    host.ReportQueue().clear();

    // The script queues its own report and then report 2 twice. The running report is not queued
    // again and the repeat is ignored, which leaves 1 and 2 with one page each.
    context.templates[1] = TemplateBytes(QStringLiteral("one"), QStringLiteral("begin AddReportToQuery(1); AddReportToQuery(2); AddReportToQuery(2); end."));
    context.templates[2] = TemplateBytes(QStringLiteral("two"));
    host.ExecuteStandartReport(1, true);
    EXPECT_EQ(context.loaded, (QList<int>{1, 2}));
    EXPECT_EQ(host.BrelmoxReport().Prepared().PageCount(), 2);
}

TEST_F(ReportQueueTest, AReportOutsideTheUsersGroupsStillRunsItsChain)
{
    context.templates = {{1, TemplateBytes(QStringLiteral("one"))}, {2, TemplateBytes(QStringLiteral("two"))}};
    // The groups "5,-3" shut the user out of report 1, so it adds no page, but report 2 from its
    // ExecuteAfter still runs. The single page shown is report 2's.
    context.rows = {{1, {QString(), QStringLiteral("2"), QStringLiteral("5,-3")}}};
    host.ExecuteStandartReport(1, true);
    EXPECT_EQ(host.BrelmoxReport().Prepared().PageCount(), 1);
    EXPECT_EQ(context.shown, QList<int>{1});
}

TEST_F(ReportQueueTest, OutputsAreRewrittenWithTheLaterPages)
{
    // The folder out does not exist yet, so writing the output has to create it.
    const QString file = Path(QStringLiteral("out/both.fp3"));
    context.templates = {{1, SavingTemplate(QStringLiteral("one"), file, false)},
                         {2, SavingTemplate(QStringLiteral("two"), QString(), false)}};
    context.rows = {{1, {QString(), QStringLiteral("2"), QString()}}};
    host.ExecuteStandartReport(1, true);
    // Report 1 registered the file when only its own page was due, yet the file ends up with
    // report 2's page too.
    EXPECT_EQ(PagesInFile(file), 2);
    EXPECT_EQ(context.shown, QList<int>{2});
    EXPECT_EQ(context.opened, QStringList{file});

    // ClearBR on the second report's output: the first report's pages go.
    const QString second = Path(QStringLiteral("out/second.pdf"));
    context.shown.clear();
    context.opened.clear();
    // Report 2 now makes two pages and registers its file with ClearBR. The preview shows 2 pages
    // and not 3, because report 1's page has been dropped.
    context.templates[2] = SavingTemplate(QStringLiteral("two"), second, true, 2);
    host.ExecuteStandartReport(1, true);
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_EQ(context.shown, QList<int>{2});
}

TEST_F(ReportQueueTest, OutputRegistrationsThatWriteNothing)
{
    // An empty SaveReportFilename registers nothing.
    context.templates[1] = TemplateBytes(QStringLiteral("one"),
                                         QStringLiteral("var SaveReportFilename: string; begin SaveReportFilename := ''; end."));
    host.ExecuteStandartReport(1, true);
    EXPECT_TRUE(host.ReportOutputs().isEmpty());

    // A spreadsheet output is opened at the end but never written by the run.
    const QString sheet = Path(QStringLiteral("sheet.xls"));
    context.templates[1] = SavingTemplate(QStringLiteral("one"), sheet, false);
    host.ExecuteStandartReport(1, true);
    EXPECT_FALSE(QFile::exists(sheet));
    EXPECT_EQ(context.opened, QStringList{sheet});

    // Silent runs write but neither show nor open.
    const QString pages = Path(QStringLiteral("silent.fp3"));
    context.opened.clear();
    context.shown.clear();
    context.templates[1] = SavingTemplate(QStringLiteral("one"), pages, false);
    host.SetSilentReports(true);
    host.ExecuteStandartReport(1, true);
    // The switch stays on until it is reset, and later runs of the same host would be silent too.
    host.SetSilentReports(false);
    EXPECT_EQ(PagesInFile(pages), 1);
    EXPECT_TRUE(context.shown.isEmpty());
    EXPECT_TRUE(context.opened.isEmpty());
}

TEST_F(ReportQueueTest, BuiltInIDsRunTheirCommands)
{
    // Numbers of zero and below are built in and need no template. Those with an empty command
    // here run nothing, but the begin and end calls still come in a pair around them.
    const std::pair<int, const char *> cases[] = {{-1, "TotNaklA"}, {-9, "ViewCurOfferA"}, {-24, "Resul"},
                                                  {-25, "SpecA1Execute"}, {-18, ""}, {-19, ""},
                                                  {0, ""},          {-26, ""}};
    for (const auto &[id, command] : cases) {
        SCOPED_TRACE(id);
        context.events.clear();
        host.ExecuteStandartReport(id, true);
        QStringList expected{QStringLiteral("begin")};
        if (*command)
            expected << QString::fromLatin1(command);
        expected << QStringLiteral("end");
        EXPECT_EQ(context.events, expected);
        EXPECT_TRUE(context.shown.isEmpty());
    }
}

TEST_F(ReportQueueTest, ExportNames)
{
    // The slash cannot be part of a file name and becomes an underscore, in the mail subject as
    // well.
    host.SetExportFNames(QStringLiteral("12/5"));
    EXPECT_EQ(host.ExportFilter(QStringLiteral("frxPDFExport"))->FileName(), QStringLiteral("12_5.pdf"));
    EXPECT_EQ(host.MailExport().Subject, QStringLiteral("12_5"));
    EXPECT_EQ(host.MailExport().Address, QStringLiteral("client@example.org"));
    EXPECT_EQ(host.MailExport().Message.value(1), QStringLiteral("Иванов"));
    // An empty name falls back on the order number from OrderFields, here A-7.
    host.SetExportFNames(QString());
    EXPECT_EQ(host.ExportFilter(QStringLiteral("frxPDFExport"))->FileName(), QStringLiteral("A-7.pdf"));

    // The user's export template names the files of each report.
    context.exportTemplate = QStringLiteral("[reportname]-[No]");
    context.templates[1] = TemplateBytes(QStringLiteral("Счет"));
    host.ExecuteStandartReport(1, true);
    EXPECT_EQ(host.ExportFilter(QStringLiteral("frxPDFExport"))->FileName(), QStringLiteral("Счет-A-7.pdf"));
}

// The user's exports of a run's pages start in the folder offers were loaded
// from, under the host's names, and record the offers' exports; a file a
// report registers by a relative name stays in the working folder, where the
// run opens it.
TEST_F(ReportQueueTest, ExportsStartInTheLoadFolderAndRegisteredFilesStayWhereNamed)
{
    const QString working = QDir::currentPath();
    // The working folder belongs to the whole process. The guard is set before the change, so it
    // is restored even when an ASSERT leaves the test early.
    const auto back = qScopeGuard([&working] { QDir::setCurrent(working); });
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString incoming = Path(QStringLiteral("incoming"));
    ASSERT_TRUE(QDir().mkpath(incoming));
    host.SetExportFolder(incoming);
    context.templates[1] = TemplateBytes(QStringLiteral("one"));
    host.ExecuteStandartReport(1, true);
    // Report 5 counts as an offer, and it is the current report at export time that decides
    // whether the export is recorded.
    host.SetCurrentStandardReport(5);
    for (const char *format : {"PDF", "TIFF", "PNG"}) {
        SCOPED_TRACE(format);
        const std::unique_ptr<ReportExportFilter> filter = CreateReportExportFilter(QLatin1String(format));
        // The name a preview would suggest, such as one.pdf. PrepareExport replaces it for PDF and
        // TIFF with the host's name in the load folder, giving incoming/A-7.pdf.
        filter->SetFileName(QStringLiteral("one") + filter->Extension());
        host.PrepareExport(*filter);
        context.events.clear();
        filter->Export(host.BrelmoxReport());
        if (QLatin1String(format) == QLatin1String("PNG")) { // no filter of the host's: as the preview named it
            // Without a filter of its own the host leaves the name alone, so the picture lands in
            // the working folder, with the page number added, and nothing is recorded.
            EXPECT_TRUE(QFile::exists(Path(QStringLiteral("one_1.png"))));
            EXPECT_TRUE(context.events.isEmpty());
            continue;
        }
        EXPECT_TRUE(QFile::exists(QDir(incoming).filePath(QStringLiteral("A-7") + filter->Extension())));
        EXPECT_EQ(context.events, QStringList{QStringLiteral("change 8 ") + filter->ClassName()});
    }

    // Leaves offer mode, so the next run is an ordinary one; the export folder is still set and
    // must not affect the registered file.
    host.SetCurrentStandardReport(-1);
    context.templates[1] = SavingTemplate(QStringLiteral("one"), QStringLiteral("own.pdf"), false);
    host.ExecuteStandartReport(1, true);
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("own.pdf"))));
    EXPECT_FALSE(QFile::exists(QDir(incoming).filePath(QStringLiteral("own.pdf"))));
    // The file is opened by the relative name it was registered with, which works only while the
    // working folder is the one it was written to.
    EXPECT_EQ(context.opened, QStringList{QStringLiteral("own.pdf")});
}

TEST_F(ReportQueueTest, AFailedRunClosesAndKeepsNothing)
{
    const QString file = Path(QStringLiteral("never.fp3"));
    struct Case {
        const char *Name;
        QByteArray Template;
    };
    // The first template fails while loading, the second only after its script has registered an
    // output. The second therefore shows that a registered file is not written when the run fails.
    const Case cases[] = {
        {"does not parse", QByteArray("<BrelmoxReport><Page")},
        {"script loops",
         TemplateBytes(QStringLiteral("loop"),
                       QStringLiteral("var i: integer; begin AddReportFileToSave('', '%1', false); while true do i := i + 1; end.")
                           .arg(file))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        context.events.clear();
        context.shown.clear();
        // Pages of an earlier run that this one would have kept.
        context.templates[2] = TemplateBytes(QStringLiteral("two"));
        // Leaves one finished page behind. The next run asks to keep it by passing false, and the
        // failure must discard it along with everything else.
        host.ExecuteStandartReport(2, true);
        context.templates[1] = c.Template;
        EXPECT_THROW(host.ExecuteStandartReport(1, false), Exception);
        // EndRun has to follow BeginRun even when an exception leaves the run, or the context
        // would stay in its running state.
        EXPECT_EQ(context.events.last(), QStringLiteral("end"));
        EXPECT_EQ(host.BrelmoxReport().Prepared().PageCount(), 0);
        EXPECT_EQ(host.WorkingReport(), nullptr);
        EXPECT_TRUE(host.ReportQueue().isEmpty());
        EXPECT_EQ(context.shown, QList<int>{1}); // only the earlier run's preview
        EXPECT_FALSE(QFile::exists(file));
    }
}

TEST_F(ReportQueueTest, AChainThatNeverEndsIsStopped)
{
    context.templates = {{1, TemplateBytes(QStringLiteral("one"))}, {2, TemplateBytes(QStringLiteral("two"))}};
    // Each report names the other to run after it, so the queue never empties by itself: 1, 2, 1,
    // 2 and so on.
    context.rows = {{1, {QStringLiteral("first.fr3"), QStringLiteral("2"), QString()}},
                    {2, {QStringLiteral("second.fr3"), QStringLiteral("1"), QString()}}};
    try {
        host.ExecuteStandartReport(1, true);
        FAIL() << "the chain ran to its end";
    } catch (const Exception &error) {
        EXPECT_TRUE(error.RawMessage().contains(QStringLiteral("Цепочка отчетов не заканчивается")));
        // The message names the report the chain started from, not the one it stopped at.
        EXPECT_EQ(error.Arguments(), QStringList{QStringLiteral("first.fr3")});
    }
    // The run stops once ChainLimit reports have been loaded, and the pages made so far are thrown
    // away.
    EXPECT_EQ(context.loaded.size(), ReportHost::ChainLimit);
    EXPECT_EQ(context.events.last(), QStringLiteral("end"));
    EXPECT_EQ(host.BrelmoxReport().Prepared().PageCount(), 0);
}

TEST_F(ReportQueueTest, KeptPagesComeFirstUnlessCleared)
{
    context.templates = {{1, TemplateBytes(QStringLiteral("one"))}, {2, TemplateBytes(QStringLiteral("two"), {}, 2)}};
    // The second argument tells whether earlier pages are cleared. One page is kept and two are
    // added, which makes 3; clearing first leaves only the 2 new ones.
    host.ExecuteStandartReport(1, true);
    host.ExecuteStandartReport(2, false);
    EXPECT_EQ(host.BrelmoxReport().Prepared().PageCount(), 3);
    host.ExecuteStandartReport(2, true);
    EXPECT_EQ(host.BrelmoxReport().Prepared().PageCount(), 2);
}

TEST_F(ReportQueueTest, OfferReportsRecordTheirExports)
{
    context.templates[5] = TemplateBytes(QStringLiteral("offer"));
    host.SetCurrentStandardReport(5);
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    // The stream already has content and stands at its end. The PDF must replace that content from
    // the start, or the data would not begin with %PDF.
    stream.write("old content that goes");
    host.GetPDFOfReport(5, stream);
    EXPECT_TRUE(stream.data().startsWith("%PDF"));
    EXPECT_TRUE(context.shown.isEmpty());
    // No preview appears while the PDF is made, and the silent switch is off again afterwards, as
    // it was before the call.
    EXPECT_FALSE(host.SilentReports());
    EXPECT_TRUE(context.events.contains(QStringLiteral("change 8 TfrxPDFExport")));

    context.events.clear();
    // The same call for report 5 records nothing now, because recording depends on the current
    // standard report and not on the number passed in.
    host.SetCurrentStandardReport(7);
    host.GetPDFOfReport(5, stream);
    EXPECT_FALSE(context.events.join(' ').contains(QStringLiteral("change")));
}

// Letters whose markers name their attachments alike keep their own pages,
// still there when the mail program reads them after the hand-over; the
// files the letters were written to are gone.
TEST_F(ReportQueueTest, MailedGroupsKeepTheirOwnAttachmentsAfterTheHandOver)
{
    // Temporary files go to a folder of the test's own, which starts empty, so the last check can
    // tell whether a letter's working file was left behind.
    QTemporaryDir temporary;
    const QByteArray tempBefore = qgetenv("TMPDIR");
    qputenv("TMPDIR", temporary.path().toLocal8Bit());
    const QString letters = Path(QStringLiteral("letters"));
    const QString program = Path(QStringLiteral("mail-program"));
    WriteFile(program, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done >> '%1'\n")
                           .arg(letters)
                           .toUtf8());
    // The file must be executable to be started as a program.
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    const QString mailBefore = SetMailCommand(program);
    // The mail command and TMPDIR are shared by the whole process, so both are put back however
    // the test ends.
    const auto restore = qScopeGuard([&] {
        SetMailCommand(mailBefore);
        qputenv("TMPDIR", tempBefore);
    });

    const QStringList clients{QStringLiteral("ivanov@example.org"), QStringLiteral("petrov@example.org")};
    PreparedReport pages;
    for (const QString &client : clients) {
        PreparedPage page;
        page.Size = QSizeF(794, 1123);
        pages.AddPage(page);
        PreparedObject memo;
        memo.Rect = QRectF(40, 40, 400, 20);
        // Both clients get the same attachment name, so the second letter's file would overwrite
        // the first if they shared a folder. The memo below it carries the address that tells the
        // pages apart.
        memo.Text = QStringLiteral("EMAIL=%1=Счёт=Ваш счёт=invoice.pdf").arg(client);
        pages.AddMemo(pages.PageCount() - 1, memo, false);
        memo.Rect.translate(0, 40);
        memo.Text = QStringLiteral("Счёт для ") + client;
        pages.AddMemo(pages.PageCount() - 1, memo, false);
    }
    // The markers have to be read before the pages are mailed, since they decide which page goes
    // to which address.
    host.ProcessPages(pages, 0, QStringLiteral("Счёт"));
    host.MailPages(pages, QStringLiteral("Счёт"));

    QFile sent(letters);
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
    QMap<QString, QString> attached; // address -> attached file
    QString file;
    const QStringList arguments = QString::fromUtf8(sent.readAll()).split(QChar(0));
    // Stopping one short of the end lets an option read the argument after it without running past
    // the list.
    for (int i = 0; i + 1 < arguments.size(); ++i) {
        // Relies on --attach coming before --to within a letter: file then holds that letter's
        // attachment when its address is stored.
        if (arguments.at(i) == QLatin1String("--attach"))
            file = arguments.at(++i);
        else if (arguments.at(i) == QLatin1String("--to"))
            attached.insert(arguments.at(++i), file);
    }
    // A QMap returns its keys sorted, so the client list above must be in alphabetical order for
    // this comparison.
    ASSERT_EQ(attached.keys(), clients);
    for (const QString &client : clients) {
        SCOPED_TRACE(client.toStdString());
        const QString path = attached.value(client);
        // The names are equal but the paths are not, which is how both attachments can exist at
        // the same time.
        EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("invoice.pdf"));
        QFile pdf(path);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        const QString text = PdfText(pdf.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral("Счёт для ") + client)) << text.toStdString();
        // Equal counts mean that wherever example.org appears it belongs to this client's address,
        // so the other client's page is not in the file.
        EXPECT_EQ(text.count(QStringLiteral("example.org")), text.count(client)) << text.toStdString();
    }
    EXPECT_TRUE(QDir(temporary.path()).entryList({QStringLiteral("tmp*")}, QDir::Files).isEmpty());
}

} // namespace
