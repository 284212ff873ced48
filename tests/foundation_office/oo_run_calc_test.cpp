/*
 * Checks OO_RunCalc called directly from C++: what it puts into OfficeParams for new and existing
 * documents, and which error it raises when the office does not start or the file is missing. The
 * start failures need no installed office; they replace the office options shared by the whole
 * process and put them back at the end.
 */
#include "foundation/office/office_suite.h"
#include "foundation/office/oo_run_calc.h"

#include "office_test_support.h"
#include "platform/errors.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Compared with RawMessage, so %s stays unfilled; the reason is looked up in the error's
// arguments.
const QString StartFailure = QStringLiteral("{Ошибка запуска Calc. Переустановите LibreOffice!}\n\r\n\r%s");

} // namespace

TEST(OORunCalcTest, AnOfficeThatDoesNotStartRaisesTheStartMessage)
{
    const OfficeOptions saved = CurrentOfficeOptions();
    const struct {
        const char *program;
        const char *reason;
    } cases[] = {
        {"/nonexistent/soffice", "/nonexistent/soffice"},
        {"/bin/false", "exit code 1"}, // starts and ends at once
    };
    for (const auto &c : cases) {
        OfficeOptions options;
        options.Program = QString::fromLatin1(c.program);
        options.HeadlessOnly = true;
        SetOfficeOptions(options);
        OfficeParams params;
        params.Hidden = true;
        try {
            OO_RunCalc(params);
            ADD_FAILURE() << c.program << " started";
        } catch (const EMathError &error) {
            EXPECT_EQ(error.RawMessage(), StartFailure);
            ASSERT_EQ(error.Arguments().size(), 1);
            EXPECT_TRUE(error.Arguments().at(0).contains(QString::fromLatin1(c.reason))) << error.what();
        }
        EXPECT_FALSE(params.Calc.is());
    }
    // The shutdown runs before the saved options return, and the last check shows that neither
    // failed start left a process behind.
    ShutdownOffice();
    SetOfficeOptions(saved);
    EXPECT_EQ(OfficeProcessesLeft(), 0);
}

using OORunCalcOfficeTest = OfficeTest;

TEST_F(OORunCalcOfficeTest, OpensNewDocumentsAndFilesWithTheirFilter)
{
    OfficeParams created = NewSpreadsheet();
    EXPECT_TRUE(created.ServiceManager.is());
    EXPECT_TRUE(created.Desktop.is());
    Cell(created.Calc, QStringLiteral("A1"))->setValue(7);
    Close(created.Calc);

    // A path with a space and Cyrillic, read through the text filter with ";" as the separator.
    const QString path = folder.filePath(QStringLiteral("цены 1.csv"));
    QFile csv(path);
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("Окно;12,5\n");
    csv.close();
    OfficeParams loaded;
    loaded.FileName = path;
    loaded.Hidden = true;
    loaded.FilterName = QStringLiteral("Text - txt - csv (StarCalc)");
    loaded.FilterFlags = QStringLiteral("59,34,76,1");
    OO_RunCalc(loaded);
    // Only the semicolon splits the line, so the comma stays inside the second cell.
    EXPECT_EQ(CellText(loaded.Calc, QStringLiteral("A1")), QStringLiteral("Окно"));
    EXPECT_EQ(CellText(loaded.Calc, QStringLiteral("B1")), QStringLiteral("12,5"));
    Close(loaded.Calc);

    // A missing file must raise EFileError, not the EMathError of a failed start.
    OfficeParams missing;
    missing.FileName = folder.filePath(QStringLiteral("missing.ods"));
    missing.Hidden = true;
    EXPECT_THROW(OO_RunCalc(missing), EFileError);
}
