/*
 * Checks how the data module judges, completes and stores article data: which articles its filter
 * admits, what its handlers do to accessory rows, and how picture blobs are repacked, unpacked and
 * cleared. Much of this runs on data sets built in memory, with the module's handlers attached or
 * called directly, while accessory posts go through the module's own curkompl. Facts about the
 * current construction reach the module through the TDM::Hooks() callbacks, so a test has to set
 * them before the step that runs a filter or handler.
 */
#include "dm_test_support.h"
#include "common/test_support.h"

#include "data/settings/settings_values.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QBuffer>
#include <QImage>

namespace {

// Only the fields are built: the set comes back before CreateDataSet, so the caller can attach its
// filter or calculation handler first and create it afterwards. Calculated columns get their value
// from OnCalcFields, not from the test.
std::unique_ptr<DataSet> MemorySet(const QStringList &Texts, const QStringList &Integers,
                                   const QStringList &Calculated = {})
{
    auto data = std::make_unique<DataSet>();
    for (const QString &name : Texts)
        data->AddField(std::make_unique<Field>(name, FieldType::WideString, 100));
    for (const QString &name : Integers)
        data->AddField(std::make_unique<Field>(name, FieldType::Integer));
    for (const QString &name : Calculated)
        data->AddField(std::make_unique<Field>(name, FieldType::WideString, 200, FieldKind::Calculated));
    return data;
}

class DMArticulsTest : public DMTest {
protected:
    // The module is started straight away, since these tests add no catalogue rows that it would
    // have to load.
    void SetUp() override
    {
        DMTest::SetUp();
        Start();
    }
};

} // namespace

TEST_F(DMArticulsTest, ElementTypesAreFoundByTheirCaption)
{
    EXPECT_EQ(TDM::GetTipName(202), QStringLiteral("створка"));
    EXPECT_TRUE(TDM::GetTipName(2).isEmpty());
    // 0 is a real element type, so an unknown caption has to come back as -1; a caller must not
    // take 0 for a miss.
    EXPECT_EQ(TDM::GetTipByName(QStringLiteral("рама")), 0);
    EXPECT_EQ(TDM::GetTipByName(QStringLiteral("створка низ")), 211);
    EXPECT_EQ(TDM::GetTipByName(QStringLiteral("окно")), -1);
}

TEST_F(DMArticulsTest, ArticlesFitTheConstructionBeingLoaded)
{
    auto articles = MemorySet({"PARENT1", "PARENT2", "CONSTRTYPES_ID", "Colors_ID", "UTypes_ID", "PARENTID", "ARTICUL"},
                              {"PARENTTIP", "PAR6"});
    articles->SetOnFilterRecord([this](DataSet &DS) { return dm->articulsFilterRecord(DS); });
    articles->CreateDataSet();
    bool loading = false;
    // The hook reads the local flag by reference, so the same filter can be tried outside loading
    // and during it.
    TDM::Hooks().ModelLoadActive = [&loading] { return loading; };
    // The positions to match are construction type 2, lamination 1, glass unit 0 and gasket 3.
    // PARENT1 "2,3" is a list that holds 2, so it fits; "-2" leaves the construction type open and
    // asks for lamination 2, so it is refused.
    TDM::Hooks().ConstrTypesIndex = [] { return 2; };
    TDM::Hooks().LaminationIndex = [] { return 1; };
    TDM::Hooks().GlassUnitIndex = [] { return 0; };
    TDM::Hooks().GasketIndex = [] { return 3; };
    TDM::Hooks().ElementTypeAdmitted = [](int tip) { return tip == 0 || tip == 202; };
    TDM::Hooks().ConstrTypeID = [] { return 5; };
    TDM::Hooks().UTypeID = [] { return 1; };
    TDM::Hooks().ColorID = [] { return 9; };
    // Every row gets the current profile system as its PARENTID, so a refusal comes from the
    // columns a case sets and not from the system.
    const int profsys = dm->CurrentProfSysID();
    const QString system = QString::number(profsys);
    // An empty column sets no limit, so each refused case has a single reason. The two cases with
    // PARENT1 "1" differ only in the type list: "5" matches ConstrTypeID and outweighs the
    // position that does not fit.
    const struct {
        const char *Parent1, *Parent2, *Types, *Colors, *Tip;
        bool Accepted;
    } cases[] = {
        {"", "", "", "", "0", true},
        {"2,3", "0", "5", "a", "202", true},
        {"1", "", "", "", "0", false},          // another construction-type position
        {"1", "", "5", "", "0", true},          // its own type list decides
        {"-1-0", "", "", "", "0", true},        // lamination 1, the rest 0
        {"-2", "", "", "", "0", false},
        {"", "---3", "", "", "0", true},        // gasket position 3
        {"", "1", "", "", "0", false},          // glass unit position 1
        {"", "", "4,6", "", "0", false},        // types without the current one
        {"", "", "", "8", "0", false},          // colours without the current one
        {"", "", "", "", "3", false},           // element type not admitted
    };
    for (const auto &c : cases) {
        articles->Append();
        articles->FieldByName(QStringLiteral("PARENT1"))->SetAsString(QLatin1String(c.Parent1));
        articles->FieldByName(QStringLiteral("PARENT2"))->SetAsString(QLatin1String(c.Parent2));
        articles->FieldByName(QStringLiteral("CONSTRTYPES_ID"))->SetAsString(QLatin1String(c.Types));
        articles->FieldByName(QStringLiteral("Colors_ID"))->SetAsString(QLatin1String(c.Colors));
        articles->FieldByName(QStringLiteral("PARENTID"))->SetAsString(system);
        articles->FieldByName(QStringLiteral("PARENTTIP"))->SetAsString(QLatin1String(c.Tip));
        // The label joins both position columns, as in "2,3/0". Labels repeat ("/" stands for four
        // cases), so the later comparison also relies on the number and order of the rows shown.
        articles->FieldByName(QStringLiteral("ARTICUL"))->SetAsString(QLatin1String(c.Parent1) + QLatin1Char('/') +
                                                                     QLatin1String(c.Parent2));
        articles->Post();
    }
    articles->SetFiltered(true);
    EXPECT_EQ(articles->RecordCount(), int(std::size(cases))) << "not loading: every article";
    loading = true;
    // Switching the filter off and on runs it over the rows again, now with loading set.
    articles->SetFiltered(false);
    articles->SetFiltered(true);
    QStringList shown;
    for (articles->First(); !articles->Eof(); articles->Next())
        shown << articles->FieldByName(QStringLiteral("ARTICUL"))->AsString();
    QStringList expected;
    for (const auto &c : cases)
        if (c.Accepted)
            expected << QLatin1String(c.Parent1) + QLatin1Char('/') + QLatin1String(c.Parent2);
    EXPECT_EQ(shown, expected);

    // A type refused for its profile systems needs articles with their own type list.
    dm->ConstrTypeRejected = true;
    articles->SetFiltered(false);
    // The filter meets the flag only while it runs, so the error surfaces from switching it on.
    // Rows without a type list are among the cases, which is what makes it fail.
    EXPECT_THROW(articles->SetFiltered(true), EDatabaseError);
    dm->ConstrTypeRejected = false;
}

TEST_F(DMArticulsTest, AccessoriesOfTheConstruction)
{
    int cleared = 0;
    TDM::Hooks().ClearCalculatedState = [&cleared] { ++cleared; };
    TDM::Hooks().LastModelXG = [] { return 1200.0; };
    DataSet &accessories = *dm->curkompl;
    accessories.Append();
    accessories.FieldByName(QStringLiteral("TIP"))->SetAsInteger(1);
    accessories.FieldByName(QStringLiteral("AlType"))->SetAsInteger(2);
    accessories.FieldByName(QStringLiteral("AlTypeValue"))->SetAsFloat(-30);
    accessories.FieldByName(QStringLiteral("PAR2"))->SetAsFloat(0);
    accessories.Post();
    // The length follows the model: 1200 from LastModelXG plus the AlTypeValue of -30 gives 1170,
    // and UQTY repeats it as text. A PAR2 of 0 is kept as null.
    EXPECT_DOUBLE_EQ(accessories.FieldByName(QStringLiteral("PAR1"))->AsFloat(), 1170);
    EXPECT_EQ(accessories.FieldByName(QStringLiteral("UQTY"))->AsString(), QStringLiteral("1170"));
    EXPECT_TRUE(accessories.FieldByName(QStringLiteral("PAR2"))->IsNull());
    accessories.Delete();
    // One post and one delete bring the counter to 2, so removing an accessory invalidates the
    // calculated state just as adding one does.
    EXPECT_EQ(cleared, 2);

    // The description joins its parts, a separator only between non-empty ones.
    auto rows = MemorySet({"UQTY", "UPRMSQTY", "UDSC", "UPRMS"}, {}, {"CurDsc"});
    rows->Events().OnCalcFields = [this](DataSet &DS) { dm->curkomplCalcFields(DS); };
    rows->CreateDataSet();
    rows->Append();
    rows->FieldByName(QStringLiteral("UQTY"))->SetAsString(QStringLiteral("2"));
    rows->FieldByName(QStringLiteral("UDSC"))->SetAsString(QStringLiteral("x"));
    rows->Post();
    // UPRMSQTY and UPRMS stay null and add neither text nor separator.
    EXPECT_EQ(rows->FieldByName(QStringLiteral("CurDsc"))->AsString(), QStringLiteral("2 // x"));

    // The catalogue's accessories are never deleted here, silently.
    messages.clear();
    EXPECT_THROW(dm->komplBeforeDelete(*dm->kompl), EAbort);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(DMArticulsTest, PictureBlobs)
{
    auto pictures = std::make_unique<DataSet>();
    pictures->AddField(std::make_unique<Field>(QStringLiteral("CID"), FieldType::Integer));
    pictures->AddField(std::make_unique<BlobField>(QStringLiteral("IMG"), FieldType::Blob));
    pictures->AddField(std::make_unique<BlobField>(QStringLiteral("IMG2"), FieldType::Blob));
    pictures->CreateDataSet();
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bitmap;
    QBuffer buffer(&bitmap);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    // The 500 extra bytes do not belong to the bitmap; RepackIMG has to bring the blob back to the
    // bitmap's own size.
    const QByteArray padded = bitmap + QByteArray(500, 'x');
    // CID 1 sits on two rows with CID 2 between them, so clearing by CID cannot stop at the first
    // match.
    for (int cid : {1, 2, 1}) {
        pictures->Append();
        pictures->FieldByName(QStringLiteral("CID"))->SetAsInteger(cid);
        pictures->FieldByName(QStringLiteral("IMG"))->SetAsBytes(padded);
        pictures->FieldByName(QStringLiteral("IMG2"))->SetAsBytes(CompressBytes(QByteArray("model")));
        pictures->Post();
    }
    // A field shows the value of the current record, so this one reference serves the first row
    // now and every row in the last loop.
    Field &img = *pictures->FieldByName(QStringLiteral("IMG"));
    pictures->First();
    pictures->Edit();
    dm->RepackIMG(img);
    pictures->Post();
    EXPECT_EQ(img.AsBytes().size(), bitmap.size());
    EXPECT_EQ(dm->ExpandBlob(*pictures->FieldByName(QStringLiteral("IMG2"))), QByteArray("model"));
    EXPECT_EQ(dm->ExpandBlob(img), img.AsBytes()) << "not compressed: as stored";
    // Integer division plus one gives the smallest number of 1024-byte blocks that exceeds the
    // cap. With a cap of 4096 that would be 5 blocks, or 5120 bytes once inflated.
    const QByteArray bomb =
        DeflatedRepeat(QByteArray(), QByteArray(1024, 'x'), TDM::MaxArticleBlob / 1024 + 1, QByteArray());
    Field &model = *pictures->FieldByName(QStringLiteral("IMG2"));
    pictures->Edit();
    model.SetAsBytes(bomb);
    EXPECT_EQ(dm->ExpandBlob(model), bomb) << "inflating past the cap: as stored";
    // Drops the oversized value, so the first row keeps its posted IMG2 until the clearing below.
    pictures->Cancel();

    dm->ClearImgByCID(*pictures, 1, QStringLiteral("IMG;IMG2"));
    // No change is left pending after the call, although the rows were appended and posted through
    // the same data set.
    EXPECT_EQ(pictures->ChangeCount(), 0);
    for (pictures->First(); !pictures->Eof(); pictures->Next()) {
        const bool cleared = pictures->FieldByName(QStringLiteral("CID"))->AsInteger() == 1;
        EXPECT_EQ(img.IsNull(), cleared);
        EXPECT_EQ(pictures->FieldByName(QStringLiteral("IMG2"))->IsNull(), cleared);
    }
}
