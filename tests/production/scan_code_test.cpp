#include "production/keyboard_wedge.h"
#include "production/scan_code.h"
#include "production/scan_tokens.h"

#include "platform/errors.h"
#include "reports/barcode_texts.h"

#include <gtest/gtest.h>

#include <array>

namespace {

QString ErrorOf(const QString &Token, bool FreeScan = false)
{
    try {
        DecodeScanCode(Token, FreeScan);
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

// The tokens of a scan with the AreaNo each is decoded in.
QStringList Walk(const QString &Field, const QList<ProductionArea> &Areas, int Area = 0)
{
    ScanTokens tokens(Field);
    QStringList walked;
    QString token;
    while (tokens.Next(Areas, Area, token))
        walked << token + QLatin1Char('@') + QString::number(Areas.at(Area).AreaNo);
    return walked;
}

} // namespace

TEST(ScanCodeTest, EachFormGivesItsKindAndValues)
{
    struct Case {
        const char *Token;
        ScanKind Kind;
        qint64 ConstructionID;
        int Number;
        qint64 ID;
    };
    // Construction "1A" is 46, "Z" 35; positions and order numbers are base 36.
    const Case cases[] = {
        {"11A01", ScanKind::Product, 46, 0, 0},
        {"31A0B", ScanKind::Position, 46, 11, 0},
        {"A1A32", ScanKind::ProfilePiece, 46, 0, 0},
        {"212", ScanKind::Error, 0, 0, 12},
        {"9107", ScanKind::Employee, 0, 0, 7},
        {"920345", ScanKind::Batch, 0, 0, 345},
        {"9225", ScanKind::Batch, 0, 0, 5},
        {"52412", ScanKind::RackCell, 0, 0, 0},
        {"6Z301", ScanKind::ConstructionPiece, 35, 0, 0},
        {"9312", ScanKind::Print, 0, 0, 12},
        {"80A1A", ScanKind::OrderItem, 0, 10, 0},
        {"FANY TEXT", ScanKind::FreeText, 0, 0, 0},
        {"Z12K3", ScanKind::RowCode, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Token);
        const ScanCode code = DecodeScanCode(QString::fromUtf8(c.Token), false);
        EXPECT_EQ(code.Kind, c.Kind);
        EXPECT_EQ(code.Code, QString::fromUtf8(c.Token));
        EXPECT_EQ(code.ConstructionID, c.ConstructionID);
        EXPECT_EQ(code.Number, c.Number);
        EXPECT_EQ(code.ID, c.ID);
    }

    const ScanCode piece = DecodeScanCode(QStringLiteral("A1A32"), false);
    EXPECT_EQ(piece.ItemKey, "1A_3");
    EXPECT_EQ(piece.CopyNumber, 2);
    const ScanCode cut = DecodeScanCode(QStringLiteral("6Z301"), false);
    EXPECT_EQ(cut.PieceNOR, 3);
    EXPECT_EQ(cut.PieceCQ, 1);
    const ScanCode batch = DecodeScanCode(QStringLiteral("9225"), false);
    EXPECT_EQ(batch.BatchTable, "parts2");
    EXPECT_EQ(batch.BatchType, 922);
    EXPECT_EQ(DecodeScanCode(QStringLiteral("920345"), false).BatchTable, "parts");
    const ScanCode rack = DecodeScanCode(QStringLiteral("52412"), false);
    EXPECT_EQ(rack.RackID, 4);
    EXPECT_EQ(rack.Cell, 12);
    const ScanCode order = DecodeScanCode(QStringLiteral("80A1A"), false);
    EXPECT_EQ(order.OrderID, 46);
    const ScanCode row = DecodeScanCode(QStringLiteral("Z12K3Q2R4"), false);
    EXPECT_EQ(row.OrderText, "12");
    EXPECT_EQ(row.Row, 3);
    EXPECT_EQ(row.RowCQ, 2);
    EXPECT_EQ(row.RowNOR, 4);
    EXPECT_EQ(DecodeScanCode(QStringLiteral("Z12K3"), false).RowCQ, 1);
    // At a free-scan area a position code is free text too.
    EXPECT_EQ(DecodeScanCode(QStringLiteral("31A0B"), true).Kind, ScanKind::FreeText);
}

TEST(ScanCodeTest, TokensMadeForPositionsAndPiecesDecodeBack)
{
    EXPECT_EQ(PositionToken(QStringLiteral("1A"), 11), "31A0B");
    EXPECT_EQ(ConstructionPieceToken(35, 3, 1), "6Z301");
    EXPECT_EQ(DecodeScanCode(ConstructionPieceToken(1295, 2, 40), false).PieceCQ, 40);
    // the largest numbers a row code may carry come back from its piece token
    const ScanCode row = DecodeScanCode(QStringLiteral("Z12K1Q1295R35"), false);
    const ScanCode piece = DecodeScanCode(ConstructionPieceToken(101, row.RowNOR, row.RowCQ), false);
    EXPECT_EQ((std::array<qint64, 3>{piece.ConstructionID, piece.PieceNOR, piece.PieceCQ}),
              (std::array<qint64, 3>{101, 35, 1295}));
}

TEST(ScanCodeTest, CheckedCodeStandsForItsLetterForm)
{
    const QString label = IDToBarCodeCRC(QStringLiteral("1A_3"), 2);
    ASSERT_TRUE(label.startsWith(QLatin1Char('K')));
    const ScanCode checked = DecodeScanCode(label, false);
    EXPECT_EQ(checked.Kind, ScanKind::Checked);
    EXPECT_EQ(checked.Next, "A1A32");
    EXPECT_EQ(DecodeScanCode(checked.Next, false).ConstructionID, 46);

    QString wrong = label;
    wrong.back() = label.back() == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    EXPECT_EQ(ErrorOf(wrong), "Неверная контрольная сумма штрихкода!");
}

TEST(ScanCodeTest, CheckCharacterOfANegativeCrcIsZero)
{
    // The check character is the last base-36 digit of the CRC read as a
    // signed number: a CRC with its top bit set writes as "0". Find such a
    // code among label texts and see the station take "0" and nothing else.
    for (int q = 1; q < 200; ++q) {
        const QString label = IDToBarCodeCRC(QStringLiteral("1A_3"), q);
        if (label.back() != QLatin1Char('0'))
            continue;
        QString other = label;
        other.back() = QLatin1Char('1');
        EXPECT_EQ(DecodeScanCode(label, false).Kind, ScanKind::Checked);
        EXPECT_EQ(ErrorOf(other), "Неверная контрольная сумма штрихкода!");
        return;
    }
    ADD_FAILURE() << "no label text with a negative check sum";
}

TEST(ScanCodeTest, BadCodesRaiseClearMessages)
{
    const struct {
        const char *Token;
        const char *Message;
    } cases[] = {
        {"92X5", "Ошибка конвертации числа: X"},
        {"9215X", "Ошибка конвертации числа: 5X"},
        {"3?!0B", "Ошибка конвертации числа: ?!"},
        {"2", "Ошибка конвертации числа: "},
        {"7123", "Неверный тип штрихкода!"},
        {"", "Неверный тип штрихкода!"},
        {"94", "Неверный тип штрихкода!"},
        // The piece token holds NOR in one base-36 digit and CQ in two: a
        // larger one would name another construction (101 "2T" with NOR 40
        // would give the token of construction 3637).
        {"Z12K1Q1R40", "Ошибка конвертации числа: 40"},
        {"Z12K1Q1296R4", "Ошибка конвертации числа: 1296"},
        {"Z12K2147483648", "Ошибка конвертации числа: 2147483648"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ErrorOf(QString::fromUtf8(c.Token)), QString::fromUtf8(c.Message)) << c.Token;
    // Too many base-36 digits for any ID.
    EXPECT_TRUE(ErrorOf(QLatin1Char('3') + QString(10000, QLatin1Char('Z'))).startsWith("Ошибка конвертации числа: "));
}

TEST(ScanCodeTest, LeadingZeroReadsDecimalAsBase36)
{
    EXPECT_EQ(ExpandLeadingZero(QStringLiteral("0123")), "3F");
    EXPECT_EQ(ExpandLeadingZero(QStringLiteral("0")), "0");
    EXPECT_EQ(ExpandLeadingZero(QStringLiteral("0A1")), "0A1");
    EXPECT_EQ(ExpandLeadingZero(QStringLiteral("123")), "123");
}

TEST(ScanCodeTest, RussianLayoutReadsAsTheSameKeys)
{
    EXPECT_EQ(LatinKeys(QStringLiteral("ЙЦУ")), "QWE");
    EXPECT_EQ(LatinKeys(QStringLiteral("фжяб1")), "a;z,1");
    EXPECT_EQ(LatinKeys(QStringLiteral("K1A;3")), "K1A;3");
}

TEST(ScanTokensTest, NidChoosesTheAreaOfTheNextToken)
{
    const QList<ProductionArea> areas = {{.ID = 1, .AreaNo = 1, .Prefix = QStringLiteral("P")},
                                         {.ID = 2, .AreaNo = 7},
                                         {.ID = 3, .AreaNo = 9, .Prefix = QStringLiteral("W")}};
    EXPECT_EQ(Walk(QStringLiteral("nid7;11a01;w31a0b"), areas), QStringList({"11A01@7", "31A0B@9"}));
    // Without a following token, or with no such area, NID picks nothing.
    EXPECT_EQ(Walk(QStringLiteral("NID5;0123"), areas), QStringList({"3F@1"}));
    EXPECT_EQ(Walk(QStringLiteral("0123;NID7"), areas), QStringList({"3F@1"}));
    // A prefix chooses its area and is cut off; the area then stays.
    EXPECT_EQ(Walk(QStringLiteral("W0123;212"), areas), QStringList({"3F@9", "212@9"}));
}

TEST(ScanTokensTest, AppendedTokensFollowTheOthers)
{
    const QList<ProductionArea> areas = {{.ID = 1, .AreaNo = 1}};
    ScanTokens tokens(QStringLiteral("a;b"));
    int area = 0;
    QString token;
    ASSERT_TRUE(tokens.Next(areas, area, token));
    tokens.Append(QStringLiteral("C"));
    QStringList rest;
    while (tokens.Next(areas, area, token))
        rest << token;
    EXPECT_EQ(rest, QStringList({"B", "C"}));
}
