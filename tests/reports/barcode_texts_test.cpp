/*
 * Checks the bar code text functions against fixed tables: building a text from an id and a
 * quantity, taking a text apart again, and the check form, which adds a check character. The
 * encoding table serves both encoders, as a row can hold the plain and the check form of the same
 * input. Decoding has a table of its own. Refused encodings and wrong check characters are
 * compared by their message, so a change of wording fails here too.
 */
#include "reports/barcode_texts.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

// Lettered forms write the quantity in base 36: 40 is 1 * 36 + 4, hence the 14 in C1Z314. With D10
// set, 5A becomes 5 * 36 + 10 = 190.
struct Encoding {
    const char *ID;
    int Q;
    bool D10;
    const char *Text;
    // Null skips the check form for the row. In the lettered forms the first letter moves on by
    // ten and a check character follows, so A1Z31 gives K1Z310; 41900703 and 1Z3 stay as they are.
    const char *CheckForm;
};

// Check characters worked out apart from the system's CRC-32 routine.
const Encoding Encodings[] = {
    {"1Z_3", 1, false, "A1Z31", "K1Z310"},
    {"1Z_12", 1, false, "B1Z121", "L1Z1210"},
    {"1Z_3", 40, false, "C1Z314", "M1Z314G"},
    {"1Z_123", 5, false, "E1Z123005", "O1Z1230050"},
    {"1Z_", 1, false, "E1Z000001", nullptr},
    {"1Z_3", 0, false, "A1Z30", nullptr},
    {"1Z_3", -2, false, "A1Z30", nullptr},
    {"1Z_A_B", 1, false, "E1ZA_B001", nullptr},
    {"5A_7", 3, true, "41900703", "41900703"},
    {"5A_123", 3, true, "4190137103", nullptr},
    {"1Z3", 1, false, "1Z3", "1Z3"},
    {"1Z3", 1, true, "1Z3", "1Z3"},
};

} // namespace

TEST(BarCodeTexts, EncodeByTheFormTheirPartsFit)
{
    for (const Encoding &e : Encodings) {
        const QString id = QString::fromLatin1(e.ID);
        SCOPED_TRACE(e.ID);
        EXPECT_EQ(IDToBarCode(id, e.Q, e.D10), QString::fromLatin1(e.Text));
        if (e.CheckForm) {
            EXPECT_EQ(IDToBarCodeCRC(id, e.Q, e.D10), QString::fromLatin1(e.CheckForm));
        }
    }
}

TEST(BarCodeTexts, APartLongerThanThreeIsRefusedRatherThanCut)
{
    // 36 * 36 * 36 is 1000 in base 36, the smallest quantity that needs four digits.
    for (const auto &[id, q] : {std::pair{"1Z_1234", 1}, std::pair{"1Z_1", 36 * 36 * 36}}) {
        try {
            IDToBarCode(QString::fromLatin1(id), q);
            ADD_FAILURE() << id;
        } catch (const EConvertError &error) {
            EXPECT_EQ(error.Summary(), Exception::Translate(QStringLiteral("{Слишком длинная часть штрихкода}: ")) +
                                          QString::fromLatin1(id));
        }
    }
}

TEST(BarCodeTexts, DecodeByFormOrByGivenLengths)
{
    struct Decoding {
        const char *Text;
        int QB, QQ;
        const char *CID, *BID, *Q;
    };
    const Decoding cases[] = {
        {"A1Z31", 0, 0, "1Z", "3", "1"},
        {"B1Z121", 0, 0, "1Z", "12", "1"},
        {"C1Z314", 0, 0, "1Z", "3", "14"},
        {"D1Z1214", 0, 0, "1Z", "12", "14"},
        {"E00AB001002", 0, 0, "AB", "001", "002"},
        {"41900703", 0, 0, "5A", "7", "3"},
        {"X00AB12345", 2, 3, "AB", "12", "345"},
        {"Z", 2, 3, "", "", "Z"},
        {"Q1Z31", 0, 0, "keep", "keep", "keep"},
        {"", 0, 0, "keep", "keep", "keep"},
    };
    for (const Decoding &d : cases) {
        SCOPED_TRACE(d.Text);
        // The outputs start as "keep" so that a text of no known form can be seen to leave them
        // untouched.
        QString cid = QStringLiteral("keep"), bid = cid, q = cid;
        DecodeBarCode(QString::fromLatin1(d.Text), cid, bid, q, d.QB, d.QQ);
        EXPECT_EQ(cid, QString::fromLatin1(d.CID));
        EXPECT_EQ(bid, QString::fromLatin1(d.BID));
        EXPECT_EQ(q, QString::fromLatin1(d.Q));
    }
    QString cid, bid, q;
    EXPECT_THROW(DecodeBarCode(QStringLiteral("41A0703"), cid, bid, q), EConvertError);
}

TEST(BarCodeTexts, TheReaderChecksTheCheckFormAndTurnsItBack)
{
    EXPECT_EQ(CheckedBarCode(QStringLiteral("M1Z314G")), QStringLiteral("C1Z314"));
    EXPECT_EQ(CheckedBarCode(QStringLiteral("O1Z1230050")), QStringLiteral("E1Z123005"));
    EXPECT_EQ(CheckedBarCode(QStringLiteral("A1Z31")), QStringLiteral("A1Z31"));
    // A wrong last character in two forms, then a K with nothing behind it to check.
    for (const char *wrong : {"M1Z314H", "K1Z311", "K"}) {
        try {
            CheckedBarCode(QString::fromLatin1(wrong));
            ADD_FAILURE() << wrong;
        } catch (const Exception &error) {
            EXPECT_EQ(error.Summary(), QStringLiteral("Неверная контрольная сумма штрихкода!"));
        }
    }
}
