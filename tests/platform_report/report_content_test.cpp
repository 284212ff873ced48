/*
 * Prepares small reports and checks what their memos and pictures end up holding. The OneBand
 * fixture connects a UserDataSource to a Report, and Prepare wraps the given objects in a template
 * with one data band and runs it. While the report walks the records, the move callback stores the
 * record number and the value callback of each test answers for the fields. Callbacks, hooks and
 * record counts therefore have to be set before Prepare, and results are read from Prepared
 * afterwards.
 */
#include "platform/report/report.h"

#include "common/test_support.h"
#include "platform/report/report_data_source.h"
#include "platform/report/report_errors.h"
#include "platform/script/script_engine.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A report of one data band over Rows, printing the objects once a row.
class OneBand : public testing::Test {
protected:
    void SetUp() override
    {
        rows.SetRecordCount(1);
        rows.SetOnMove([this](int record) { row = record; });
        report.AddDataSource(&rows);
        // Fixed separators keep the expected texts independent of the machine's locale: 1234.5
        // prints as 1 234,50.
        ScriptFormatSettings settings;
        settings.decimalSeparator = QLatin1Char(',');
        settings.thousandSeparator = QLatin1Char(' ');
        report.Engine().SetFormatSettings(settings);
    }

    // Can be called again within a test, since each call sets a new template before preparing.
    void Prepare(const QList<ReportObject> &objects, const QString &script = {})
    {
        ReportBand data;
        data.DataSet = QStringLiteral("Rows");
        data.Height = 5;
        data.Objects = objects;
        ReportTemplate text;
        text.Script = script;
        text.Pages = {ReportPage{}};
        text.Pages[0].Bands = {data};
        report.SetTemplate(text);
        report.PrepareReport();
    }

    QString Printed(const QString &text, const QString &format = {})
    {
        // Without any object on the page, value(0) gives a default one, so a lost memo shows as
        // empty text and not as an index out of range.
        Prepare({Memo(text, format)});
        return report.Prepared().Page(0).Objects.value(0).Text;
    }

    static ReportObject Memo(const QString &text, const QString &format = {})
    {
        ReportObject memo;
        // The fault tests expect this name as the first argument of the error.
        memo.Name = QStringLiteral("Value");
        memo.Rect = QRectF(0, 0, 80, 5);
        memo.Text = text;
        memo.DisplayFormat = format;
        return memo;
    }

    // The report receives the address of rows in SetUp. Members are destroyed in reverse order, so
    // declaring rows first keeps it alive longer than the report.
    UserDataSource rows{QStringLiteral("Rows"), {QStringLiteral("DAY"), QStringLiteral("AT"), QStringLiteral("PHOTO")}};
    int row = 0;
    Report report;
};

struct FormatCase {
    const char *text;
    const char *format;
    const char *printed;
};

TEST_F(OneBand, DisplayFormatShapesNumbersAndDates)
{
    // DAY answers with a date and any other field with a time, which covers both default formats.
    rows.SetOnValue([](const QString &field) {
        return field == QLatin1String("DAY") ? QVariant(QDate(2026, 3, 9)) : QVariant(QTime(14, 5, 7));
    });
    // A value that rounds to zero loses its sign, so -0.004 prints 0,00. Adding 0.5 to a date
    // means noon, and in its format MM is the month while mm is the minutes. A number format
    // leaves the string '0.00' and the Boolean as they are, and Null prints nothing.
    const FormatCase cases[] = {
        {"[1234.5]", "#,##0.00", "1 234,50"},
        {"[7]", "000", "007"},
        {"[-0.004]", "0.00", "0,00"},
        {"Итого: [2.5] руб.", "", "Итого: 2,5 руб."},
        {"[EncodeDate(2026, 3, 9)]", "", "09.03.2026"},
        {"[EncodeDate(2026, 3, 9) + 0.5]", "d/MM/yy hh:mm", "9/03/26 12:00"},
        {"[Rows.\"DAY\"]", "yyyy", "2026"},
        {"[Rows.\"DAY\"]", "", "09.03.2026"},
        {"[Rows.\"AT\"]", "", "14:05:07"},
        {"[Rows.\"AT\"]", "hh:mm", "14:05"},
        {"['0.00']", "#", "0.00"},
        {"[Null]", "0.00", ""},
        {"[1 = 1]", "0", "True"},
    };
    for (const FormatCase &c : cases)
        EXPECT_EQ(Printed(QString::fromUtf8(c.text), QString::fromUtf8(c.format)), QString::fromUtf8(c.printed))
            << c.text << " " << c.format;
}

TEST_F(OneBand, DateAndTimeAreToday)
{
    EXPECT_EQ(Printed(QStringLiteral("[Date]")), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    // Taken on both sides of the printing, so the printed time must lie between them. The text has
    // no milliseconds, so the lower bound drops them too: 14:05:07.800 would otherwise be later
    // than a printed 14:05:07.
    const QTime before = QTime::currentTime();
    const QTime time = QTime::fromString(Printed(QStringLiteral("[Time]")), QStringLiteral("hh:mm:ss"));
    const QTime after = QTime::currentTime();
    ASSERT_TRUE(time.isValid());
    // The time of the printing, to the second it shows.
    EXPECT_LE(QTime(before.hour(), before.minute(), before.second()), time);
    EXPECT_LE(time, after);
    // Time is a fraction of a day, so its whole part is 0 and adding it to Date stays on the same
    // day.
    EXPECT_EQ(Printed(QStringLiteral("[Trunc(Time)] [Trunc(Date + Time) = Trunc(Date)]")), QStringLiteral("0 True"));

    try {
        Printed(QStringLiteral("Сейчас [Time(1)]"));
        FAIL() << "prepared";
    } catch (const EReportError &error) {
        EXPECT_EQ(error.Arguments().value(0), QStringLiteral("Value"));
        // Positions count characters from 1, not bytes: six letters, a space and the bracket put
        // the expression at 9.
        EXPECT_EQ(error.Arguments().value(1), QStringLiteral("9"));
    }
}

struct ExpressionFault {
    const char *text;
    const char *position;
};

// A fault of an expression names its memo and place, whether the script or a source raised it.
TEST_F(OneBand, ExpressionFaultsNameTheMemo)
{
    rows.SetOnValue([](const QString &) { return QVariant(1); });
    // The expected position is the first character after the opening bracket: in "a [Rows" the
    // bracket is the third character, so the fault is at 4. The division also reports the start of
    // its expression, not the operator.
    const ExpressionFault faults[] = {
        {"[Rows.\"NONE\"]", "2"},
        {"a [Rows.\"NONE\" + 1]", "4"},
        {"ab [Nowhere.\"DAY\"]", "5"},
        {"[1 div 0]", "2"},
    };
    for (const ExpressionFault &fault : faults) {
        try {
            Printed(QString::fromUtf8(fault.text));
            // Records the failure and lets the loop go on to the remaining faults, where FAIL
            // would leave the test.
            ADD_FAILURE() << "prepared " << fault.text;
        } catch (const EReportError &error) {
            EXPECT_EQ(error.Arguments().value(0), QStringLiteral("Value")) << fault.text;
            EXPECT_EQ(error.Arguments().value(1), QString::fromUtf8(fault.position)) << fault.text;
        }
    }
}

TEST_F(OneBand, PicturesComeFromTheTemplateAFileOrAField)
{
    QTemporaryDir folder;
    const QString logo = folder.filePath(QStringLiteral("logo.png"));
    QFile file(logo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("file-picture");
    // Closed before preparing, so that the report reads the complete file.
    file.close();
    rows.SetRecordCount(3);
    // Records count from zero, so the second of the three rows has an empty photo.
    rows.SetOnValue([this](const QString &) { return row == 1 ? QVariant(QByteArray()) : QVariant(QByteArray("photo")); });

    ReportObject embedded;
    embedded.Kind = ReportObjectKind::Picture;
    embedded.Name = QStringLiteral("Embedded");
    embedded.Image = "embedded-picture";
    // The copies keep the embedded bytes, so the test also shows that the picture source decides.
    // The row with the empty photo must print no picture and not fall back on those bytes.
    ReportObject fromFile = embedded;
    fromFile.Name = QStringLiteral("FromFile");
    fromFile.PictureSource = ReportPictureSource::File;
    fromFile.FileName = logo;
    ReportObject fromField = embedded;
    fromField.Name = QStringLiteral("FromField");
    fromField.PictureSource = ReportPictureSource::Field;
    fromField.DataSet = QStringLiteral("Rows");
    fromField.Field = QStringLiteral("PHOTO");
    Prepare({embedded, fromFile, fromField});

    QStringList pictures;
    for (const PreparedObject &object : report.Prepared().Page(0).Objects)
        pictures.append(object.Image ? QString::fromLatin1(object.Image->Data) : QStringLiteral("-"));
    // Three rows of three objects follow each other on the first page; the dash is the empty photo
    // of the second row.
    EXPECT_EQ(pictures, (QStringList{"embedded-picture", "file-picture", "photo", "embedded-picture", "file-picture", "-",
                                     "embedded-picture", "file-picture", "photo"}));
    // Eight objects hold a picture but only three pictures differ, so repeated ones are stored
    // once.
    EXPECT_EQ(report.Prepared().ImageCount(), 3);

    // A picture file that cannot be read stops the preparation with its name; no page is added.
    fromFile.FileName = folder.filePath(QStringLiteral("missing.png"));
    try {
        Prepare({fromFile});
        FAIL() << "prepared";
    } catch (const EFileError &error) {
        EXPECT_EQ(error.Arguments().value(0), fromFile.FileName);
    }
    EXPECT_EQ(report.Prepared().PageCount(), 1);

    // A bitmap stored behind its 8-byte header prints as the bitmap.
    const QByteArray headered = HeaderedBitmap(4, 2, qRgb(0, 255, 0));
    rows.SetRecordCount(1);
    rows.SetOnValue([&headered](const QString &) { return QVariant(headered); });
    Prepare({fromField});
    // An assertion that stops the test, because the next line dereferences the image.
    ASSERT_TRUE(report.Prepared().Page(0).Objects.value(0).Image);
    EXPECT_EQ(report.Prepared().Page(0).Objects.value(0).Image->Data, headered.mid(8));
}

// The begin-document hook runs before the script, the end-document hook after the pages are
// held, and the print hook only when the pages are printed.
TEST_F(OneBand, HooksRunInTheirOrder)
{
    QStringList calls;
    // The memo prints [Client], so the global set here has to exist before its expression is
    // evaluated.
    report.SetOnBeginDoc([&](Report &r) {
        calls.append(QStringLiteral("begin"));
        r.SetGlobal(QStringLiteral("Client"), QStringLiteral("Иванов"));
    });
    report.SetOnEndDoc([&](Report &r) {
        // Reads a variable that the script assigns, so the recorded text proves that the script
        // ran and that the page is held by then.
        calls.append(QStringLiteral("end %1 %2").arg(r.Prepared().PageCount()).arg(r.ScriptVariable(QStringLiteral("Seen")).toString()));
    });
    report.SetOnPrintReport([&](Report &r) { calls.append(QStringLiteral("print %1").arg(r.Prepared().PageCount())); });
    Prepare({Memo(QStringLiteral("[Client]"))}, QStringLiteral("var Seen: String;\nbegin\n  Seen := 'да';\nend."));
    EXPECT_EQ(report.Prepared().Page(0).Objects.value(0).Text, QStringLiteral("Иванов"));
    EXPECT_EQ(calls, (QStringList{"begin", "end 1 да"}));
    // Stands for the printing: no printer is involved, and the hook sees the page that was
    // prepared.
    report.ReportPrinted();
    EXPECT_EQ(calls.last(), QStringLiteral("print 1"));

    calls.clear();
    // The broken expression stops the preparation after the begin hook, so the end hook is not
    // called.
    EXPECT_THROW(Prepare({Memo(QStringLiteral("[1 +]"))}), EReportError);
    EXPECT_EQ(calls, (QStringList{"begin"}));
}

} // namespace
