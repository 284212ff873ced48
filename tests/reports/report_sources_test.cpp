/*
 * Checks which of several competing sources supplies a report template or a script text, and how
 * the lookups behind that choice answer. The fixture keeps the sources as plain maps, lists and
 * folder paths; a test changes them or writes a file, then loads again and sees who won. A
 * template is recognised by its ReportName variable, a script by its lines. Sources mostly pile up
 * within a test, so the order of the steps matters: a later result counts only because the earlier
 * sources are still in place. The plain tests at the end cover tables backed by data sets, folder
 * names and the case-folding file search.
 */
#include "report_test_support.h"
#include "common/test_support.h"

#include "data/settings/client_folders.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/report/report.h"
#include "platform/report/report_errors.h"
#include "reports/file_lookup.h"
#include "reports/report_sources.h"

#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Sources over maps: standard templates by code, packed rows by ID and the
// listed report IDs; folders in a temporary directory.
class ReportSourcesTest : public ::testing::Test {
protected:
    // The callbacks capture the fixture and read its maps when they are called. Tests build a new
    // ReportSources for each load, so a changed folder path takes effect as well.
    ReportSources Sources()
    {
        ReportSourceTables tables;
        tables.Standard = [this](const QString &code) -> std::optional<StandardTemplate> {
            // Noted before the search, so a code that has no template is recorded too.
            standardAsked << code;
            for (auto it = standard.cbegin(); it != standard.cend(); ++it)
                if (it.key().compare(code, Qt::CaseInsensitive) == 0)
                    return StandardTemplate{TemplateBytes(it.value()), it.value() + QStringLiteral(".fr3")};
            return std::nullopt;
        };
        // No row and an empty row are different answers: a missing ID gives nullopt, a stored
        // empty array gives an optional holding no bytes. The script test relies on that.
        tables.PackedRow = [this](int id) -> std::optional<QByteArray> {
            if (!packed.contains(id))
                return std::nullopt;
            return packed.value(id);
        };
        tables.Listed = [this](int id) { return listed.contains(id); };
        return ReportSources(tables, folders);
    }
    // Loads into a new Report each time, so nothing is left from an earlier load, and an empty
    // name means that no template was loaded. The result of LoadRep3 is dropped here; a later test
    // checks it.
    QString Loaded(int id, int repId, const QString &fileName)
    {
        Report report;
        Sources().LoadRep3(id, report, repId, fileName);
        return report.Variable(QStringLiteral("ReportName")).toString();
    }
    QString Path(const QString &name) const { return dir.filePath(name); }

    // Has to stay declared before folders: members are initialised in declaration order, and the
    // initialiser of folders calls Path(), which reads dir.
    QTemporaryDir dir;
    QMap<QString, QString> standard{{QStringLiteral("5"), QStringLiteral("standard 5")},
                                    {QStringLiteral("xxx1"), QStringLiteral("standard xxx1")}};
    QMap<int, QByteArray> packed;
    // Holds report IDs, while packed is keyed by the template ID: report 5 is listed as 5, but its
    // row is 10005.
    QList<int> listed{5, 150};
    QStringList standardAsked;
    // The program folder is spelled REPORTS here, while a test writes to app/reports, so that file
    // is found only if case is folded.
    ReportSourceFolders folders{Path(QStringLiteral("app/REPORTS/")), Path(QStringLiteral("app/SCRIPTS/")),
                                Path(QStringLiteral("dev/")), QString(), Path(QStringLiteral("client/reports/")),
                                Path(QStringLiteral("client/scripts/"))};
};

// No source is taken away between the steps, so each new name proves that the added source beats
// those before it: standard, packed row, developer folder, program folder, base path, client
// folder.
TEST_F(ReportSourcesTest, TheLastSourceFoundWins)
{
    const QString name = QStringLiteral("05. Предложение 1.fr3");
    EXPECT_EQ(Loaded(10005, 5, name), QStringLiteral("standard 5"));

    packed[10005] = CompressBytes(TemplateBytes(QStringLiteral("packed 5")));
    EXPECT_EQ(Loaded(10005, 5, name), QStringLiteral("packed 5"));

    // The developer folder knows the standard template by its own file name.
    WriteFile(Path(QStringLiteral("dev/standard 5.fr3")), TemplateBytes(QStringLiteral("developer 5")));
    EXPECT_EQ(Loaded(10005, 5, name), QStringLiteral("developer 5"));

    // Folders match regardless of case and take "\" as a separator.
    WriteFile(Path(QStringLiteral("app/reports/05. предложение 1.FR3")), TemplateBytes(QStringLiteral("folder 5")));
    EXPECT_EQ(Loaded(10005, 5, name), QStringLiteral("folder 5"));

    // The base path is a prefix put straight before the file name, not a folder: "base\pre-" and
    // "05. Предложение 1.fr3" give the file pre-05. Предложение 1.fr3 in base.
    folders.BaseReportPath = Path(QStringLiteral("base\\pre-"));
    WriteFile(Path(QStringLiteral("base/pre-05. Предложение 1.fr3")), TemplateBytes(QStringLiteral("base 5")));
    EXPECT_EQ(Loaded(10005, 5, name), QStringLiteral("base 5"));

    WriteFile(Path(QStringLiteral("client/reports/") + name), TemplateBytes(QStringLiteral("client 5")));
    EXPECT_EQ(Loaded(10005, 5, name), QStringLiteral("client 5"));
}

TEST_F(ReportSourcesTest, WhichSourcesAReportReaches)
{
    packed[10005] = CompressBytes(TemplateBytes(QStringLiteral("packed 5")));
    packed[10150] = CompressBytes(TemplateBytes(QStringLiteral("packed 150")));
    packed[10151] = CompressBytes(TemplateBytes(QStringLiteral("packed 151")));
    packed[655] = CompressBytes(TemplateBytes(QStringLiteral("packed 655")));

    // Report 5 off the list: its packed row is ignored, the standard one stays.
    listed.removeAll(5);
    EXPECT_EQ(Loaded(10005, 5, QStringLiteral("x.fr3")), QStringLiteral("standard 5"));

    // Report 150 has no standard template and never asks for one.
    standardAsked.clear();
    EXPECT_EQ(Loaded(10150, 150, QStringLiteral("x.fr3")), QStringLiteral("packed 150"));
    EXPECT_TRUE(standardAsked.isEmpty());
    EXPECT_EQ(Loaded(10151, 151, QStringLiteral("x.fr3")), QString()); // not listed: nothing
    // The other templates (report ID 0) always take their row.
    EXPECT_EQ(Loaded(655, 0, QStringLiteral("panes.fr3")), QStringLiteral("packed 655"));
}

// LoadRep3 returns true only when the template found goes by the file name asked for. "STANDARD
// 5.fr3" matches the standard template's own name apart from case; "mine.fr3" does not, so the
// result is false although the report still holds the standard template.
TEST_F(ReportSourcesTest, TheTemplateOfTheFileIsFoundOnlyUnderItsName)
{
    Report report;
    EXPECT_TRUE(Sources().LoadRep3(10005, report, 5, QStringLiteral("STANDARD 5.fr3")));
    EXPECT_FALSE(Sources().LoadRep3(10005, report, 5, QStringLiteral("mine.fr3"))) << "the standard one is no find";
    EXPECT_EQ(report.Variable(QStringLiteral("ReportName")).toString(), QStringLiteral("standard 5"));
    WriteFile(Path(QStringLiteral("client/reports/mine.fr3")), TemplateBytes(QStringLiteral("mine")));
    EXPECT_TRUE(Sources().LoadRep3(10005, report, 5, QStringLiteral("mine.fr3")));
    EXPECT_FALSE(Sources().LoadRep3(10151, report, 151, QStringLiteral("gone.fr3")));
}

TEST_F(ReportSourcesTest, PackedTemplatesThatDoNotInflateAreRefused)
{
    // Both must be listed, or their rows would be passed over and no error would come up.
    listed << 6 << 7;
    packed[10006] = QByteArray("not a zlib stream");
    Report report;
    EXPECT_THROW(Sources().LoadRep3(10006, report, 6, QStringLiteral("x.fr3")), EReportTemplateError);

    // More than the cap inflated is refused without inflating it all.
    packed[10007] = DeflatedRepeat(QByteArray("<?xml version=\"1.0\"?><BrelmoxReport>"), QByteArray(1 << 20, ' '),
                                   PackedTemplateLimit / (1 << 20) + 1, QByteArray("</BrelmoxReport>"));
    const QString refusal = RefusalWithinMemory(
        [&] {
            Report big;
            Sources().LoadRep3(10007, big, 7, QStringLiteral("x.fr3"));
        },
        256 * 1024 * 1024);
    EXPECT_FALSE(refusal.isEmpty());
}

// The list goes in holding the built-in text, and LoadScript replaces it only when it finds a
// source. The first call has neither row nor file and must leave it untouched.
TEST_F(ReportSourcesTest, ScriptsTakeTheirRowThenTheFolders)
{
    const QStringList builtIn{QStringLiteral("begin end.")};
    QStringList list = builtIn;
    Sources().LoadScript(606, list, QStringLiteral("calculation.txt"));
    EXPECT_EQ(list, builtIn);

    // An empty row overrides the built-in text.
    packed[606] = QByteArray();
    Sources().LoadScript(606, list, QStringLiteral("calculation.txt"));
    // Either form of an empty text is accepted, no lines or one empty line.
    EXPECT_TRUE(list.isEmpty() || list == QStringList{QString()});

    packed[606] = QByteArray("packed\r\ntext");
    // Put back so that the next result cannot come from the emptied list.
    list = builtIn;
    Sources().LoadScript(606, list, QStringLiteral("calculation.txt"));
    EXPECT_EQ(list, (QStringList{QStringLiteral("packed"), QStringLiteral("text")}));

    // The ".pas" name bridges the packing name and the call name.
    WriteFile(Path(QStringLiteral("app/SCRIPTS/calculation.pas")), QByteArray("from pas"));
    Sources().LoadScript(606, list, QStringLiteral("calculation.txt"));
    EXPECT_EQ(list, QStringList{QStringLiteral("from pas")});

    WriteFile(Path(QStringLiteral("client/scripts/CALCULATION.TXT")), QByteArray("from client"));
    Sources().LoadScript(606, list, QStringLiteral("calculation.txt"));
    EXPECT_EQ(list, QStringList{QStringLiteral("from client")});
}

// The tables as the data module holds them.
TEST(ReportSourceTables, DataSetsAnswerByCodeAndID)
{
    DataSet standard;
    standard.FieldDefs().Add(QStringLiteral("NO"), FieldType::String, 80);
    standard.FieldDefs().Add(QStringLiteral("NAME"), FieldType::String, 255);
    standard.FieldDefs().Add(QStringLiteral("REPORT"), FieldType::Blob);
    standard.CreateDataSet();
    for (const char *code : {"5", "XX_1"}) {
        standard.Append();
        standard.FieldByName(QStringLiteral("NO"))->SetAsString(QString::fromLatin1(code));
        standard.FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromLatin1(code) + QStringLiteral(".fr3"));
        // The blob holds the code itself, so the bytes returned tell which record answered.
        standard.FieldByName(QStringLiteral("REPORT"))->SetAsBytes(QByteArray(code));
        standard.Post();
    }
    DataSet packed;
    packed.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    packed.FieldDefs().Add(QStringLiteral("ZRES"), FieldType::Blob);
    packed.CreateDataSet();
    for (int id : {606, 607}) {
        packed.Append();
        packed.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        // Record 607 is posted without a value, which leaves its blob null.
        if (id == 606)
            packed.FieldByName(QStringLiteral("ZRES"))->SetAsBytes(QByteArray("text"));
        packed.Post();
    }
    DataSet list;
    list.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    list.CreateDataSet();
    list.Append();
    list.FieldByName(QStringLiteral("ID"))->SetAsInteger(150);
    list.Post();

    const ReportSourceTables tables = DataSetSourceTables(&standard, &packed, &list);
    EXPECT_EQ(tables.Standard(QStringLiteral("5"))->FileName, QStringLiteral("5.fr3"));
    // Asked in lower case and stored in upper case: the code is matched regardless of case, and
    // the stored spelling comes back.
    EXPECT_EQ(tables.Standard(QStringLiteral("xx_1"))->Bytes, QByteArray("XX_1"));
    EXPECT_FALSE(tables.Standard(QStringLiteral("6")));
    EXPECT_EQ(tables.PackedRow(606), QByteArray("text"));
    EXPECT_FALSE(tables.PackedRow(607)); // a null blob is no row
    EXPECT_FALSE(tables.PackedRow(608));
    EXPECT_TRUE(tables.Listed(150));
    EXPECT_FALSE(tables.Listed(5));

    DataSet withoutBlob;
    withoutBlob.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    withoutBlob.CreateDataSet();
    // Without a ZRES field the callback itself is unset, unlike one that answers nullopt for an
    // ID, so it has to be tested before it is called.
    EXPECT_FALSE(DataSetSourceTables(&standard, &withoutBlob, &list).PackedRow);
}

// Short numbers are padded with zeros and longer ones are kept whole: 7 becomes 007, 1234 stays
// 1234. The paths end in a slash, so a file name can be appended directly.
TEST(ReportFolders, ClientFoldersHaveAtLeastThreeDigits)
{
    EXPECT_TRUE(ClientFolder(7).endsWith(QStringLiteral("/007/")));
    EXPECT_TRUE(ClientFolder(1234).endsWith(QStringLiteral("/1234/")));
    const ReportSourceFolders folders = InstallationSourceFolders(QStringLiteral("/opt/app"), QString(), 7);
    EXPECT_EQ(folders.Reports, QStringLiteral("/opt/app/REPORTS/"));
    EXPECT_TRUE(folders.ClientReports.endsWith(QStringLiteral("/007/reports/")));
}

TEST(ReportFolders, FileLookupFoldsCase)
{
    QTemporaryDir dir;
    WriteFile(dir.filePath(QStringLiteral("Sub/Файл.TXT")), QByteArray("x"));
    // The result carries the spelling found on disk, not the one asked for, and the folding covers
    // folder names and Cyrillic letters too.
    EXPECT_EQ(FindFileFoldingCase(dir.path() + QStringLiteral("\\sub\\файл.txt")),
              dir.filePath(QStringLiteral("Sub/Файл.TXT")));
    EXPECT_TRUE(FindFileFoldingCase(dir.filePath(QStringLiteral("sub/other.txt"))).isEmpty());
    EXPECT_TRUE(FindFileFoldingCase(dir.filePath(QStringLiteral("sub"))).isEmpty()); // a folder is no file
}

} // namespace
