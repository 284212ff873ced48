// The check of a stored construction's blobs and identity before it is
// loaded, on the fixture's order 1 with its construction 1; the offcut list
// is read from a copy of the fixture's databases.

#include "calc_fixture.h"
#include "fixture_databases.h"

#include "calc/state/calc_state.h"
#include "calc/stored/construction_check.h"
#include "calc/model_file/model_reader.h"
#include "calc/stored/recalc_session.h"
#include "data/brsrv.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/crc32.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The blobs of the stored row. The offer's and information's checksums have
// their highest bit set, so they are negative in the integer columns.
const QByteArray Offer("offer");
// These tests record no column checksum for this blob; its sum stands only in the model's INFO
// element.
const QByteArray Info("info");
const QByteArray Drawing("drawing");

// Source text with the translatable pieces in braces; Expected() translates it before it is
// compared with the thrown message.
const char *const ModelWrong = "{CRC код модели не сходится с реальными данными}! "
                               "{Позиция отображена не корректно}! {Перезапустите программу}!";
const char *const OfferWrong = "{CRC код предложения не сходится с реальными данными}! "
                               "{Позиция отображена не корректно}! {Перезапустите программу}!";
const char *const DrawingWrong = "{CRC код чертежа не сходится с реальными данными}! "
                                 "{Позиция отображена не корректно}! {Перезапустите программу}!";
const char *const InfoWrong = "{CRC код дополнительной информации не сходится с реальными данными}! "
                              "{Позиция отображена не корректно}! {Перезапустите программу}!";

QString Expected(const char *Text)
{
    // The expected text takes the same route through the translation as a shown message, so the
    // tests don't depend on the language in use. An empty text stands for no refusal.
    return TranslateText(QString::fromUtf8(Text));
}

// A model whose CRC element (of that spelling) holds the given values, the
// checksums written unsigned.
QByteArray ModelText(int OID, int CID, quint32 OfferCRC, quint32 InfoCRC, quint32 DrawingCRC,
                     const QString &Element = QStringLiteral("CRC"))
{
    // Each arg() fills the lowest placeholder left, so the calls must keep the order of the
    // numbers. %6 occurs twice, and one call fills both the opening and the closing tag.
    const QString text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<BrelmoxModelFile>\r\n"
                       "  <BuildVer>34</BuildVer>\r\n  <%6><OID>%1</OID><CID>%2</CID><OFFER>%3</OFFER>"
                       "<INFO>%4</INFO><DRAWING>%5</DRAWING></%6>\r\n  <COUNT>1</COUNT>\r\n</BrelmoxModelFile>\r\n")
            .arg(OID)
            .arg(CID)
            .arg(OfferCRC)
            .arg(InfoCRC)
            .arg(DrawingCRC)
            .arg(Element);
    // toUtf8 writes no byte order mark, so it is put in front by hand.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// Public, so that the table's changes can reach the row.
class ConstructionCheckTest : public ::testing::Test {
public:
    ConstructionCheckTest()
    {
        State.Reset();
        State.BindEnvironment(&Fixture.Environment());
        // The flag lives in the shared recalculation session and switches the offcut check off, so
        // it is set to false both before and after each test.
        Recalc().AddingOffcutsToPosition = false;
        // Guards the sample data: from 0x80000000 up, the cast to int gives a negative number
        // (0x80000000 becomes -2147483648). With a smaller sum, the comparison of a signed column
        // with an unsigned sum would go untested.
        EXPECT_GE(CRC32OfBuffer(Offer), 0x80000000u);
    }
    ~ConstructionCheckTest() override
    {
        Recalc().AddingOffcutsToPosition = false;
        State.BindEnvironment(nullptr);
        State.Reset();
    }

    DataSet &Row() { return Fixture.Set(QStringLiteral("constructions")); }
    // Name must be a column of the set, as the result is dereferenced directly.
    Field &F(const char *Name) { return *Row().FieldByName(QLatin1String(Name)); }
    // Changes the row between Edit and Post. StoreModel only sets fields and so belongs inside
    // such a change, while StoreAgreeingRow opens its own and is called outside.
    void Edit(const std::function<void()> &Change)
    {
        Row().Edit();
        Change();
        Row().Post();
    }
    void StoreModel(const QByteArray &Text)
    {
        // The checksum is taken over the packed bytes, not the text. Because it is renewed with
        // the blob, a model with wrong contents still passes the CRCModel comparison and reaches
        // the checks of its identity and sums.
        const QByteArray packed = CompressBytes(Text);
        F("MODEL").SetAsBytes(packed);
        F("CRCModel").SetAsInteger(int(CRC32OfBuffer(packed)));
    }
    // Every blob stored with its checksums, and the model's identity right.
    void StoreAgreeingRow()
    {
        // The baseline for the refusal tests: order 1, construction 1, and all sums in agreement,
        // so one later change accounts for one refusal. PID is not written here, so a test that
        // changes it must put it back.
        Edit([this] {
            F("OFFER").SetAsBytes(Offer);
            F("INFO").SetAsBytes(Info);
            F("Constr").SetAsBytes(Drawing);
            F("CRCOffer").SetAsInteger(int(CRC32OfBuffer(Offer)));
            F("CRCDrawing").SetAsInteger(int(CRC32OfBuffer(Drawing)));
            StoreModel(ModelText(1, 1, CRC32OfBuffer(Offer), CRC32OfBuffer(Info), CRC32OfBuffer(Drawing)));
        });
    }
    TXMLItem *OrderMemo(int OrderID)
    {
        // The memory of passed checks is a cached document: under Constr there is a record per
        // order, and in it an element named after the construction's ID. Clearing the order's
        // record forgets the passes of all its constructions.
        return Fixture.Document(QStringLiteral("TableCacheDoc"))
            .Root()
            ->NamedItem(QStringLiteral("Constr"))
            ->GetSortedRecord(QStringLiteral("ID"), QString::number(OrderID));
    }
    bool Remembered() { return OrderMemo(1)->NamedItem(QStringLiteral("1"))->AsBoolean(); }
    // The message of the refusal, "" when the check passes.
    QString Refusal(bool CheckOffcuts = false)
    {
        // Only the arithmetic kind of error is turned into text. Another kind leaves this method
        // and fails the test, unless the test expects it as a throw.
        try {
            CheckConstructionCRC(CheckOffcuts);
        } catch (const EMathError &e) {
            return e.Message();
        }
        return QString();
    }

    CalcState &State = Calc();
    CalcFixture Fixture;
};

TEST_F(ConstructionCheckTest, UnrecordedSumsPassAndThePassIsRememberedUntilTheOrderIsReloaded)
{
    // This model has no CRC element at all, so it offers neither an identity nor sums to compare.
    Edit([this] { F("MODEL").SetAsBytes(CompressBytes("<BrelmoxModelFile><COUNT>1</COUNT></BrelmoxModelFile>")); });
    EXPECT_EQ(Refusal(), QString());
    EXPECT_TRUE(Remembered());

    // A damaged blob is not seen again while the pass is remembered ...
    Edit([this] { F("CRCOffer").SetAsInteger(1); });
    EXPECT_EQ(Refusal(), QString());
    // ... and is once the order's record was emptied, and no pass is noted.
    OrderMemo(1)->Clear();
    // The same wrong CRCOffer that went unnoticed above is refused now, which shows that the
    // remembered pass, not the data, let it through.
    EXPECT_EQ(Refusal(), Expected(OfferWrong));
    EXPECT_FALSE(Remembered());
}

TEST_F(ConstructionCheckTest, EachDisagreementRefusesWithItsMessage)
{
    // Change runs inside an open edit of the construction row and gets the fixture as an argument,
    // so the table can be built without tying an entry to one object.
    struct Case {
        const char *Name;
        std::function<void(ConstructionCheckTest &)> Change;
        const char *Message;
    };
    // Returns a change that stores a model with these values. They are captured by copy because
    // the parameters are gone by the time the change runs.
    const auto model = [](int OID, int CID, quint32 OfferCRC, quint32 InfoCRC, quint32 DrawingCRC) {
        return [=](ConstructionCheckTest &t) { t.StoreModel(ModelText(OID, CID, OfferCRC, InfoCRC, DrawingCRC)); };
    };
    // In the table, "^ 1" flips the lowest bit of a sum, giving a value that surely differs by
    // one, such as 6 to 7 or 7 to 6.
    const quint32 offer = CRC32OfBuffer(Offer);
    const quint32 info = CRC32OfBuffer(Info);
    const quint32 drawing = CRC32OfBuffer(Drawing);
    const char *const filter = "{Ошибка фильтрации конструкций}! {Перезапустите программу}";
    const Case cases[] = {
        {"agreeing row", [](ConstructionCheckTest &) {}, ""},
        {"other order", [](ConstructionCheckTest &t) { t.F("PID").SetAsInteger(2); }, filter},
        {"no order",
         [](ConstructionCheckTest &t) {
             // Both IDs become 0 and so agree with each other; the refusal must come from the
             // missing order, not from a mismatch as in the entry before.
             t.F("PID").SetAsInteger(0);
             DataSet &offers = t.Fixture.Set(QStringLiteral("offers"));
             offers.Edit();
             offers.FieldByName(QStringLiteral("ID"))->SetAsInteger(0);
             offers.Post();
         },
         filter},
        {"model blob", [](ConstructionCheckTest &t) { t.F("CRCModel").SetAsInteger(7); }, ModelWrong},
        {"offer blob", [](ConstructionCheckTest &t) { t.F("OFFER").SetAsBytes("offer!"); }, OfferWrong},
        {"drawing blob", [](ConstructionCheckTest &t) { t.F("CRCDrawing").SetAsInteger(-7); }, DrawingWrong},
        {"model's offer", model(1, 1, offer ^ 1, info, drawing), OfferWrong},
        {"model's info", model(1, 1, offer, info ^ 1, drawing), InfoWrong},
        {"model's drawing", model(1, 1, offer, info, drawing ^ 1), DrawingWrong},
        {"model's order", model(5, 1, offer, info, drawing), "{Несопадение ID заказа и данных XML}!"},
        {"model's construction", model(1, 9, offer, info, drawing), "{Несопадение ID конструкции и данных XML}!"},
        {"model without identity", model(0, 0, 0, 0, 0), ""},
        // names compare in any case
        {"model's offer in a small-letter element",
         [=](ConstructionCheckTest &t) { t.StoreModel(ModelText(1, 1, offer ^ 1, info, drawing, QStringLiteral("crc"))); },
         OfferWrong},
        // The stored column is not recorded, so only the model's value is compared.
        {"model's offer unrecorded",
         [](ConstructionCheckTest &t) {
             // The zero column counts as unrecorded and is passed over, but the sum of "changed"
             // still differs from the one inside the model, which was built for "offer".
             t.F("CRCOffer").SetAsInteger(0);
             t.F("OFFER").SetAsBytes("changed");
         },
         OfferWrong},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        StoreAgreeingRow();
        // Without this, the pass remembered from an earlier entry would hide the disagreement of
        // the next one.
        OrderMemo(1)->Clear();
        Edit([&] { c.Change(*this); });
        EXPECT_EQ(Refusal(), Expected(c.Message));
        // An empty message means the check should pass, and a pass must be remembered; a refusal
        // must leave no note.
        EXPECT_EQ(Remembered(), *c.Message == 0);
        // Undoes the two entries that change the order's identity, since StoreAgreeingRow restores
        // neither the offer's ID nor PID. Otherwise the entries after them would be refused with
        // the filter message.
        Fixture.Set(QStringLiteral("offers")).Edit();
        Fixture.Set(QStringLiteral("offers")).FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
        Fixture.Set(QStringLiteral("offers")).Post();
        Edit([this] { F("PID").SetAsInteger(1); });
    }
}

TEST_F(ConstructionCheckTest, AnOrderWithoutPositionsSaysSo)
{
    DataSet &positions = Row();
    // Delete removes the current row, so the loop runs until the set is empty and the check has no
    // construction to look at.
    while (!positions.IsEmpty())
        positions.Delete();
    EXPECT_EQ(Refusal(), Expected("{В заказе нет позиций}!"));
}

TEST_F(ConstructionCheckTest, SkippingTheModelsElementStillComparesTheBlobSums)
{
    StoreAgreeingRow();
    Edit([this] {
        // Order 5, construction 9 and the sums 1, 2, 3 all disagree with the row, so the pass
        // below can only come from UnCheckCRC. CRCModel is renewed along with the blob and stays
        // right.
        StoreModel(ModelText(5, 9, 1, 2, 3));
        F("UnCheckCRC").SetAsInteger(1);
    });
    EXPECT_EQ(Refusal(), QString());

    // The pass above was remembered and must be forgotten first, or the wrong column sum would not
    // be looked at. UnCheckCRC is still 1 here.
    OrderMemo(1)->Clear();
    Edit([this] { F("CRCOffer").SetAsInteger(3); });
    EXPECT_EQ(Refusal(), Expected(OfferWrong));
}

TEST_F(ConstructionCheckTest, AModelTooLargeToInflateIsRefused)
{
    // Blanks pack into a small blob that inflates to one byte more than the limit, so the size
    // after unpacking is what counts.
    Edit([this] { F("MODEL").SetAsBytes(CompressBytes(QByteArray(MaxModelDocumentSize + 1, ' '))); });
    // Called directly because Refusal() turns only EMathError into text, and the kind of error is
    // what matters here.
    EXPECT_THROW(CheckConstructionCRC(false), EDecompressionError);
    EXPECT_FALSE(Remembered());
}

class ConstructionCheckDatabaseTest : public ConstructionCheckTest {
protected:
    // FModule is made from Databases, which is declared before it and therefore exists by now; in
    // the reverse order of destruction the module also goes first.
    ConstructionCheckDatabaseTest()
        : FModule(Databases.Module())
    {
        BRSRV = FModule.get();
        // Gives order 1 three more constructions in the database copy with the offcut values 5, 0
        // and 7. The 0 stands for a construction without offcuts and must not appear in the summed
        // text.
        for (const auto &[id, value] : {std::pair{21, 5}, std::pair{22, 0}, std::pair{23, 7}})
            Databases.Execute(QStringLiteral("BROFFERS.FDB"),
                              QStringLiteral("insert into constructions (ID, PID, is99profile) values (?, 1, ?)"),
                              {id, value});
        // This goes to the fixture's own row, the one being checked. A value other than 0 is
        // needed there, or the order's sum would not be compared.
        Edit([this] { F("is99profile").SetAsInteger(5); });
    }
    // The global must stop pointing at the module before FModule destroys it.
    ~ConstructionCheckDatabaseTest() override { BRSRV = nullptr; }

    void StoreOrderSum(quint32 Sum)
    {
        // The sum is stored as a signed integer, so one with its highest bit set goes in as a
        // negative number.
        Databases.Execute(QStringLiteral("BROFFERS.FDB"), QStringLiteral("update offers set is99profile = ? where id = 1"),
                          {int(Sum)});
    }
    // The offcut refusal is a general error, not the arithmetic kind.
    QString OffcutRefusal()
    {
        // Forgets earlier passes, so repeated calls within a test each do the full check.
        OrderMemo(1)->Clear();
        try {
            // The arithmetic kind is caught first and answered with a fixed text, so an error of
            // the wrong kind can't match the expected message.
            CheckConstructionCRC(true);
        } catch (const EMathError &) {
            return QStringLiteral("arithmetic error");
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }

    FixtureDatabases Databases;
    std::unique_ptr<TBRSRV> FModule;
};

TEST_F(ConstructionCheckDatabaseTest, TheOrdersOffcutSumMustMatchItsConstructions)
{
    const QString missing = TranslateText(QStringLiteral("{В заказ необходимо добавить обрезки профиля}!"));
    // The order's sum is the checksum of its offcut values joined with a comma before each: 5, 0
    // and 7 give ",5,7".
    StoreOrderSum(CRC32OfString(QStringLiteral(",5,7")));
    EXPECT_EQ(OffcutRefusal(), QString());

    // Stands for an order whose sum was taken before the 7 was added, so it no longer matches.
    StoreOrderSum(CRC32OfString(QStringLiteral(",5")));
    EXPECT_EQ(OffcutRefusal(), missing);
    EXPECT_FALSE(Remembered());
    // Not asked for, while the offcuts are being added, or for a
    // construction without offcuts: the order's sum is not read.
    OrderMemo(1)->Clear();
    // The database still holds the wrong sum, so this pass and the two after it come from the
    // conditions alone.
    EXPECT_EQ(Refusal(false), QString());
    Recalc().AddingOffcutsToPosition = true;
    EXPECT_EQ(OffcutRefusal(), QString());
    // Set back before the last case, so that only the zero in is99profile can explain its pass.
    Recalc().AddingOffcutsToPosition = false;
    Edit([this] { F("is99profile").SetAsInteger(0); });
    EXPECT_EQ(OffcutRefusal(), QString());
}

} // namespace
