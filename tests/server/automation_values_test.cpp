// The automation object's calls that need no session: dates, waiting, the
// glass unit's objects, pictures and the data-set array.

#include "server/brelmox_srv_f.h"
#include "server/glass_unit_formula.h"

#include "foundation/lang/translation.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"
#include "foundation/utils/hex_base64.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "offers/exchange/offer_file.h"
#include "recording_report_host.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The width and height a PCX file's header gives.
QSize PcxSize(const QByteArray &Pcx)
{
    // Joins two bytes, low one first: 0x2C and 0x01 give 44 + 256 = 300. The uchar casts keep
    // bytes from 0x80 up from turning negative.
    const auto word = [&Pcx](int At) { return int(uchar(Pcx.at(At))) | int(uchar(Pcx.at(At + 1))) << 8; };
    // The header stores the first and last column and row, both inclusive, so 0 to 49 means a
    // width of 50.
    return {word(8) - word(4) + 1, word(10) - word(6) + 1};
}

// The PCX bytes of a picture result (its byte pair at elements 1 and 2).
QByteArray PcxOf(const QVariant &Result)
{
    // Element 1 is the picture's byte count and element 2 the bytes with one zero byte added. The
    // count therefore decides where the picture ends, and the extra byte is cut off before the
    // header is read.
    const OleVariantArray array = ArrayOf(Result);
    const qint64 size = array.At(1).toLongLong();
    const QByteArray bytes = array.At(2).toByteArray();
    EXPECT_EQ(bytes.size(), size + 1);
    EXPECT_EQ(bytes.back(), '\0');
    return bytes.left(size);
}

// Gives each test an automation object of its own, on which no session is started, and a folder
// that goes away with it.
class AutomationValues : public ::testing::Test {
protected:
    // The format serves as Qt's format name and, in lower case, as the extension: "JPG" writes
    // picture.jpg. A second picture of the same format in one test replaces the first.
    QString Picture(int Width, int Height, const char *Format)
    {
        QImage image(Width, Height, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString path = FFolder.filePath(QStringLiteral("picture.") + QString::fromLatin1(Format).toLower());
        EXPECT_TRUE(image.save(path, Format));
        return path;
    }

    TBrelmoxSRV Object;
    QTemporaryDir FFolder;
};

} // namespace

TEST_F(AutomationValues, DatesGoBothWaysAndAnImpossibleDateGivesZero)
{
    // Dates count days from 30 December 1899: 1 January 2024 is 45292, and 31 + 29 + 4 days later,
    // 5 March, is 45356.
    EXPECT_EQ(Object.GetTimeStamp(2024, 3, 5), 45356);
    // Day zero is a valid date with the same result as an impossible one, so a caller cannot tell
    // the two apart by the number.
    EXPECT_EQ(Object.GetTimeStamp(1899, 12, 30), 0);
    // The fraction is the time of day, here 18:00, and must not move the date.
    EXPECT_EQ(Object.M(45356.75), 3);
    EXPECT_EQ(Object.D(45356.0f), 5);
    EXPECT_EQ(Object.Y(45356.0f), 2024);
    // Covers a leap day in a common year, months past 12, one of them too large for 16 bits, and
    // years below 1.
    for (const auto &[y, m, d] : {std::tuple{2023, 2, 29}, {2024, 13, 1}, {0, 1, 1}, {2024, 70000, 1}, {-1, 1, 1}})
        EXPECT_EQ(Object.GetTimeStamp(y, m, d), 0) << y << "-" << m << "-" << d;
    // None of these doubles fits an integer day number, and converting one in C++ is undefined, so
    // they have to be caught before any conversion.
    for (const double nameless : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300})
        EXPECT_EQ(Object.M(nameless), 0);
}

TEST_F(AutomationValues, ANegativeWaitFailsAndAZeroWaitSucceeds)
{
    const AutomationStatus refused = Object.Wait(-1);
    EXPECT_FALSE(refused.Succeeded());
    // The reason quotes the refused value, so the caller can see which argument was wrong.
    EXPECT_TRUE(refused.Message.contains(QStringLiteral("-1"))) << refused.Message.toStdString();
    EXPECT_TRUE(Object.Wait(0).Succeeded());
}

TEST_F(AutomationValues, AGlassUnitFormulaGivesItsLayersTheUnitAndItsGlassCount)
{
    const QList<GlassUnitObject> objects = GlassUnitObjects(QStringLiteral("4-16-4"), 700, 1200);
    QStringList names;
    for (const GlassUnitObject &object : objects) {
        names << object.Name;
        // Each object carries the same variables, those of the whole unit: the width 700 appears
        // under two names, and the glass count is 2 even on a single pane or spacer.
        EXPECT_EQ(object.Variables, (QStringList{QStringLiteral("*ШИРИНА=700"), QStringLiteral("*ДЛИНА=700"),
                                                 QStringLiteral("*ВЫСОТА=1200"), QStringLiteral("*КВОСТЕКОЛ=2"),
                                                 QStringLiteral("*АРКА=0")}));
    }
    // The layers come first, in formula order and with repeats kept, so "4-16-4" lists its pane
    // twice. Three names for the unit as a whole follow, from the general one to the bare formula.
    EXPECT_EQ(names, (QStringList{QStringLiteral("стекло 4"), QStringLiteral("рамка 16"), QStringLiteral("стекло 4"),
                                  QStringLiteral("Пакет"), QStringLiteral("Пакет 4-16-4"), QStringLiteral("4-16-4")}));
    // Panes and spacers alternate, so five parts hold 3 panes and "4-16" holds 1. Doubled dashes
    // add none: in "4--4" the second 4 counts as the spacer, not as a pane.
    for (const auto &[formula, count] : {std::pair{"4-16-4-16-4", 3}, {"4", 1}, {"4-16", 1}, {"4--4", 1}, {"4---4", 1}})
        EXPECT_EQ(GlassCount(QString::fromLatin1(formula)), count) << formula;
}

TEST_F(AutomationValues, APictureIsScaledByTheFactorRoundedHalfToEven)
{
    const QString jpeg = Picture(101, 40, "JPG");
    QVariant result;
    // 101 * 0.5 is 50.5, which goes to the even 50 where rounding half up would give 51. The odd
    // width is there for this difference; the height is exactly 20.
    ASSERT_TRUE(Object.ConvertIMGToPCXEx(jpeg, {}, 0.5, result).Succeeded());
    EXPECT_EQ(PcxSize(PcxOf(result)), QSize(50, 20));
    // The call without a factor doubles the picture: 30 by 20 becomes 60 by 40.
    ASSERT_TRUE(Object.ConvertIMGToPCX(Picture(30, 20, "BMP"), {}, result).Succeeded());
    EXPECT_EQ(PcxSize(PcxOf(result)), QSize(60, 40));
    EXPECT_EQ(ArrayOf(result).HighBound(), 2);
}

TEST_F(AutomationValues, AScaleOrSizeThatMakesNoPictureAndAMissingFileFailTheCall)
{
    const QString jpeg = Picture(101, 40, "JPG");
    // The last two are finite and positive but still make no picture: 400 asks for 40400 by 16000
    // pixels, and 0.001 turns a width of 101 into 0.101, which rounds to 0.
    for (const double factor : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity(), 400.0, 0.001}) {
        QVariant result = 7;
        const AutomationStatus status = Object.ConvertIMGToPCXEx(jpeg, {}, factor, result);
        EXPECT_FALSE(status.Succeeded()) << factor;
        EXPECT_FALSE(status.Message.isEmpty());
    }
    QVariant result;
    EXPECT_FALSE(Object.ConvertIMGToPCX(FFolder.filePath(QStringLiteral("none.jpg")), {}, result).Succeeded());
}

TEST_F(AutomationValues, ABitmapArrayIsTakenUpToItsByteCountAndNoFurther)
{
    QImage image(12, 7, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bitmap;
    {
        // The inner block ends the buffer's life before the bytes are measured and copied below.
        QBuffer buffer(&bitmap);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
    }
    // The input has the layout of the results: element 1 the byte count, element 2 the bytes.
    OleVariantArray source = OleVariantArray::Bounded(1, 2);
    source.Set(1, int(bitmap.size()));
    // Five bytes more than the count says. They must be ignored, not taken as part of the bitmap
    // or as an error.
    source.Set(2, QByteArray(bitmap).append(5, 'x'));
    QVariant result;
    ASSERT_TRUE(Object.ConvertBMPToPCX(source.ToVariant(), result).Succeeded());
    // This call's array reaches to element 10, while the file conversions stop at 2, though count
    // and bytes stand at the same places.
    EXPECT_EQ(ArrayOf(result).HighBound(), 10);
    EXPECT_EQ(PcxSize(PcxOf(result)), QSize(12, 7));

    // The byte element holds the bitmap's size plus 5, so this count is just one too many, the
    // smallest overrun that has to be refused.
    source.Set(1, int(bitmap.size()) + 6);
    const AutomationStatus beyond = Object.ConvertBMPToPCX(source.ToVariant(), result);
    EXPECT_FALSE(beyond.Succeeded());
    EXPECT_FALSE(beyond.Message.isEmpty());
    // A value that is no array at all fails the call in the same way.
    EXPECT_FALSE(Object.ConvertBMPToPCX(QStringLiteral("no array"), result).Succeeded());
}

TEST_F(AutomationValues, ADataSetArrayHoldsNamesAndRowsWithNumbersAsDoublesOrAsTexts)
{
    DataSet set;
    set.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    set.FieldDefs().Add(QStringLiteral("NAME"), FieldType::WideString, 20);
    // A set that is not open yet gives the text "0" in element 1, where a successful export has
    // the byte 1. The two differ in type as well as in value.
    EXPECT_EQ(TBrelmoxSRV::ExportDS(set, 10, false).At(1), QVariant(QStringLiteral("0")));
    set.CreateDataSet();
    set.Append();
    set.FieldByName(QStringLiteral("ID"))->SetAsInteger(7);
    set.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("семь"));
    set.Post();

    // The second argument is the array's upper bound, and the third chooses texts instead of
    // numbers. Element 2 is the number of records and element 3 the rows.
    const OleVariantArray numbers = TBrelmoxSRV::ExportDS(set, 10, false);
    EXPECT_EQ(numbers.HighBound(), 10);
    EXPECT_EQ(numbers.At(1), QVariant::fromValue(uchar(1)));
    EXPECT_EQ(numbers.At(2), QVariant(1));
    // The row array counts from 0, unlike the outer elements read here: row 0 has the field names,
    // so record n stands at row n.
    const OleVariantArray rows = ArrayOf(numbers.At(3));
    EXPECT_EQ(rows.LowBound, 0);
    EXPECT_EQ(ArrayOf(rows.At(0)).Items, (QList<QVariant>{QStringLiteral("ID"), QStringLiteral("NAME")}));
    // The integer field arrives as the double 7.0; with texts asked for, the same value is "7".
    EXPECT_EQ(ArrayOf(rows.At(1)).Items, (QList<QVariant>{7.0, QStringLiteral("семь")}));
    const OleVariantArray texts = TBrelmoxSRV::ExportDS(set, 3, true);
    EXPECT_EQ(texts.HighBound(), 3);
    EXPECT_EQ(ArrayOf(ArrayOf(texts.At(3)).At(1)).Items, (QList<QVariant>{QStringLiteral("7"), QStringLiteral("семь")}));
}

TEST_F(AutomationValues, CallsOnASessionNotStartedFailWithTheReason)
{
    QVariant value = 5;
    const AutomationStatus status = Object.ExecQueryO(QStringLiteral("select 1 from rdb$database"), value);
    EXPECT_FALSE(status.Succeeded());
    // Compared through TranslateText, so the expectation holds in whatever language the texts are
    // shown.
    EXPECT_EQ(status.Message, TranslateText(QStringLiteral("{Нет соединения с базой данных}")));
    // Starts as true so that the call has to write the false itself.
    bool started = true;
    ASSERT_TRUE(Object.Started(started).Succeeded());
    EXPECT_FALSE(started);
}

TEST_F(AutomationValues, AGlassUnitThatFailsShowsNoBoxWithoutAScreenAndFailsTheCall)
{
    QStringList shown;
    // Records a box instead of opening it. The handler refers to the local list, so the previous
    // one is put back before that list ends.
    const MessageDialogHandler previous = SetMessageDialogHandler([&shown](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
        shown << Text;
        return int(mrOk);
    });
    const AutomationStatus status = Object.CalcPane(QStringLiteral("4-16-4"), 700, 1200);
    SetMessageDialogHandler(previous);
    EXPECT_FALSE(status.Succeeded());
    EXPECT_EQ(status.Message, TranslateText(QStringLiteral("{Модуль расчета не создан}")));
    EXPECT_TRUE(shown.isEmpty());
}

// The preview waits for a user: without a screen, a valid file fails at
// once and shows nothing.
TEST_F(AutomationValues, TheReportOfAnExchangeFileFailsWithoutAScreenAndADamagedOrMissingFileFails)
{
    RecordingReportHost host;
    SetOffersReport(&host);
    TECXMLParser document;
    document.Root()->SetName(QStringLiteral("BrelmoxOffer"));
    // The pages are compressed and written as hex, since XML text cannot carry raw bytes. The
    // document around them is then compressed again and wrapped as an offer file.
    document.Root()->NamedItem(QStringLiteral("PrintReport"))->SetText(StreamToHex(CompressBytes("prepared pages")));
    const QString path = FFolder.filePath(QStringLiteral("order.bxo"));
    const QString damaged = FFolder.filePath(QStringLiteral("damaged.bxo"));
    for (const auto &[name, bytes] : {std::pair{path, OfferFile::Image(CompressBytes(document.SaveToBytes()))},
                                      {damaged, QByteArray("\x01\x02\x03\x04not an order")}}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const AutomationStatus unseen = Object.ShowOfferFromFile(path);
    EXPECT_FALSE(unseen.Succeeded());
    EXPECT_EQ(unseen.Message, TranslateText(QStringLiteral("{Просмотр отчета невозможен: у процесса нет экрана}")));
    for (const QString &failing : {damaged, FFolder.filePath(QStringLiteral("none.bxo"))}) {
        const AutomationStatus status = Object.ShowOfferFromFile(failing);
        EXPECT_FALSE(status.Succeeded()) << failing.toStdString();
        EXPECT_FALSE(status.Message.isEmpty());
        // The reason differs from the missing screen's, so the file must be read and checked
        // before the screen is asked about.
        EXPECT_NE(status.Message, unseen.Message) << failing.toStdString();
    }
    EXPECT_TRUE(host.Calls.isEmpty());
    // The registered host is a local of this test, so the pointer is withdrawn before it would
    // dangle.
    SetOffersReport(nullptr);
}
