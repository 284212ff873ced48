// The manufacturing data: machining operations and weld groups written,
// packed into the ManData text, unpacked and read back.

#include "fixture_databases.h"

#include "common/test_support.h"

#include "calc/document/calc_document.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/datamodule/dmr.h"
#include "calc/document/man_data.h"
#include "calc/matlist/mat_list_merge.h"
#include "data/brsrv.h"
#include "foundation/utils/hex_base64.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/scramble_buffer.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/dataset/field_defs.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

// Gives the manufacturing data code what it reads from outside: a goods database, the data module
// and the current order and position. The calculation state is shared with other tests, so it is
// cleared at both ends.
class ManDataTest : public ::testing::Test {
protected:
    ManDataTest()
    {
        // The only machining object the round trip can find. Its name and article are read back
        // from here, while an operation with any other ID, such as 4711 there, has no row added
        // for it.
        Databases.Execute(QStringLiteral("BRGLOBAL.FDB"),
                          QStringLiteral("insert into goods (ID, MAT_NAME, MAT_TYPE, MAT_EXPR, GOODP_O5, ZGROUP, "
                                         "articul) values (9301, 'Drill_m', 1, '1', 0, 0, 'D-8')"));
        FModule = Databases.Module();
        FDmr = std::make_unique<TDMr>(*FModule);
        // The global is a plain pointer to the module that FDmr owns, so the destructor sets it to
        // null before FDmr goes.
        DMr = FDmr.get();
        // The current order position 12 of order 3.
        for (auto &[name, set, id] : {std::tuple{"offers", &Offers, 3}, {"constructions", &Constructions, 12}}) {
            FieldDefList defs;
            defs.Add(QStringLiteral("ID"), FieldType::Integer);
            set->FieldDefs() = defs;
            set->CreateDataSet();
            set->Append();
            set->FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
            set->Post();
            Environment.BindDataSet(QString::fromLatin1(name), set);
        }
        State.BindEnvironment(&Environment);
        Clear();
        // With a scale other than 1 the round trip also shows that box corners come back in the
        // units in which they were set.
        State.LineModel.SetDrawScale(2);
    }
    ~ManDataTest() override
    {
        Clear();
        State.LineModel.SetDrawScale(1);
        State.BindEnvironment(nullptr);
        DMr = nullptr;
    }
    // Empties the lists, the registry and both documents. The round trip calls it between writing
    // and reading, so whatever is found afterwards can come only from the unpacked text. The
    // registry is assigned anew in place, so a reference to it stays valid.
    void Clear()
    {
        State.ResetAt(CalcResetPoint::Elements);
        State.ResetAt(CalcResetPoint::Registry);
        State.CalcElements = ElementRegistry();
        State.ManDataDoc.Clear();
        State.ResetAt(CalcResetPoint::CalculationDocument);
    }
    // Adds one weld group for copy Q. Groups count from 1 and slot 0 stays unused; the list is
    // sized n + 2, so the first group gives three slots, with one spare at the end. The resize may
    // move the groups, so a reference to one must not be used after the next call.
    void AddWeldGroup(int Q, const QString &CelNo)
    {
        const int n = ++State.ProfilePieceCount;
        State.ProfilePieces.resize(size_t(n + 2));
        ProfilePiece &piece = State.ProfilePieces[size_t(n)];
        piece.Q = Q;
        piece.CelNo = CelNo;
    }
    static TXMLItem *Section(TECXMLParser &Doc, const char *Name)
    {
        return Doc.Root()->NamedItem(QString::fromLatin1(Name));
    }
    // Packs any text the way UnpackManData expects it: compress, scramble in place, then Base64.
    // The order matters, because the reader undoes the steps from the last to the first. With it
    // the tests can feed documents that BuildManData would not write.
    static QString Packed(const QByteArray &Text)
    {
        QByteArray block = CompressBytes(Text);
        ScrambleBuffer(block.data(), block.size(), ManDataStartKey, ManDataMultKey, ManDataAddKey);
        return StreamToBase64(block);
    }

    // The environment holds pointers to these two tables, so they are declared before it and
    // destroyed after it.
    DataSet Offers;
    DataSet Constructions;
    CalcEnvironment Environment;
    FixtureDatabases Databases;
    std::unique_ptr<TBRSRV> FModule;
    std::unique_ptr<TDMr> FDmr;
    CalcState &State = Calc();
};

TEST_F(ManDataTest, OperationsAndWeldsRoundTripThroughTheManDataText)
{
    // E1 registered with operations, E2 with operations only.
    ElementRegistry &registry = State.CalcElements;
    // The registry keeps one list per property, and the same index in each belongs to one element.
    // Every list gets its entry for E1, so all of them stay equally long.
    registry.Names << QStringLiteral("E1");
    registry.Directions << QStringLiteral("3");
    registry.Rev << QStringLiteral("1");
    registry.ArmSideP << QStringLiteral("0");
    registry.Makes << QStringLiteral("mk");
    registry.Further << QString();
    // Sizes the arrays that go with the names, so it must come after the names are added and
    // before index 0 is written below.
    ResizeSpecArrays();
    registry.Box[0] = {1, 2, 3, 4};
    registry.Q[0] = 2;
    registry.GPT[0] = 5;
    registry.L[0] = 100.5;
    registry.SashInvert[0] = 0;
    TXMLItem *props = State.ElementProps.Root()->NamedItem(QStringLiteral("E1"));
    props->NamedItem(QStringLiteral("NOS"))->SetAsInteger(2);
    props->NamedItem(QStringLiteral("ConfigID"))->SetAsInteger(7);
    // Both elements get the same two operations, but only E1 is in the registry. E2 shows what the
    // reading does for an element known by its operations alone.
    for (const char *element : {"E1", "E2"}) {
        State.OperationElements << QString::fromLatin1(element);
        State.MachiningElementMarks << QString();
        TXMLItem *ops = State.OperationsXML.Root()->NamedItem(QString::fromLatin1(element));
        for (const auto &[id, x] : {std::pair{9301, 12.5}, {4711, 30.0}}) {
            TXMLItem *op = ops->New(QStringLiteral("Item"));
            op->NamedItem(QStringLiteral("ID"))->SetAsInteger(id);
            op->NamedItem(QStringLiteral("X"))->SetAsFloat(x);
            op->NamedItem(QStringLiteral("MatGroup"))->SetText(QStringLiteral("drill"));
        }
    }
    AddWeldGroup(1, QStringLiteral("R1"));
    // Filled completely before the second group is added, because that call may move the list and
    // leave this reference dangling.
    ProfilePiece &first = State.ProfilePieces[1];
    first.IDS = QStringList({"E1", "E7"});
    // The two lengths have decimals on purpose: they come back as whole numbers, 999.6 as 1000 and
    // 1010.2 as 1010.
    first.W = 999.6;
    first.HorizontalCutLength = 1010.2;
    first.Prof = QStringLiteral("Frame60");
    first.CT = 2;
    first.XT[0] = 150;
    first.XT[1] = 300;
    first.YR[99] = 40;
    AddWeldGroup(2, QStringLiteral("R2"));

    BuildManData();
    const QString text = State.CalcXML.Root()->NamedItem(QStringLiteral("ManData"))->Text();
    EXPECT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')));

    TECXMLParser doc;
    UnpackManData(text, doc);
    // IndexOfName only looks for the item. NamedItem would hand back an item even for a name that
    // was not written, so it could not show the absence.
    EXPECT_EQ(Section(doc, "WelData")->NamedItem(QStringLiteral("WELS"))->SubItems(1)->IndexOfName(
                  QStringLiteral("DRILS")),
              -1); // no drills, no DRILS
    Clear();
    LoadMachiningOperations(Section(doc, "FubData"), 1);
    RestoreWeldsFromXML(Section(doc, "WelData"), 1, 0, 1);

    EXPECT_EQ(State.OperationElements, QStringList({"E1", "E2"}));
    EXPECT_EQ(State.MachiningElementMarks.size(), 2);
    for (const char *element : {"E1", "E2"}) {
        TXMLItem *ops = State.OperationsXML.Root()->NamedItem(QString::fromLatin1(element));
        ASSERT_EQ(ops->SubItemCount(), 1) << element; // the missing object's operation is dropped
        TXMLItem *op = ops->SubItems(0);
        EXPECT_EQ(op->NamedItem(QStringLiteral("Name"))->Text(), QStringLiteral("Drill_m"));
        EXPECT_EQ(op->NamedItem(QStringLiteral("Articul"))->Text(), QStringLiteral("D-8"));
        EXPECT_EQ(op->NamedItem(QStringLiteral("MatGroup"))->Text(), QStringLiteral("drill"));
        EXPECT_DOUBLE_EQ(op->NamedItem(QStringLiteral("X"))->AsFloat(), 12.5);
    }
    // Reading registers E2 as well, although it was not registered before the writing. Its entries
    // are the defaults: "0" for direction and reversal, an empty make and a box of zeros.
    ASSERT_EQ(registry.Names, QStringList({"E1", "E2"}));
    EXPECT_EQ(registry.Directions, QStringList({"3", "0"}));
    EXPECT_EQ(registry.Rev, QStringList({"1", "0"}));
    EXPECT_EQ(registry.Makes, QStringList({"mk", ""}));
    EXPECT_DOUBLE_EQ(registry.Box[0].X2, 3);
    EXPECT_DOUBLE_EQ(registry.Box[0].Y2, 4);
    EXPECT_DOUBLE_EQ(registry.Box[1].X2, 0);
    EXPECT_EQ(registry.Q[0], 2);
    EXPECT_EQ(registry.GPT[0], 5);
    EXPECT_DOUBLE_EQ(registry.L[0], 100.5);
    EXPECT_EQ(registry.SashInvert[0], 0);
    TXMLItem *back = State.ElementProps.Root()->NamedItem(QStringLiteral("E1"));
    EXPECT_EQ(back->NamedItem(QStringLiteral("NOS"))->AsInteger(), 2);
    EXPECT_EQ(back->NamedItem(QStringLiteral("ConfigID"))->AsInteger(), 7);

    ASSERT_EQ(State.ProfilePieceCount, 2);
    const ProfilePiece &group = State.ProfilePieces[1];
    EXPECT_EQ(group.IDS, QStringList({"E1", "E7"}));
    EXPECT_DOUBLE_EQ(group.W, 1000);
    EXPECT_DOUBLE_EQ(group.HorizontalCutLength, 1010);
    EXPECT_EQ(group.Prof, QStringLiteral("Frame60"));
    EXPECT_EQ(group.CT, 2);
    EXPECT_EQ(group.CelNo, QStringLiteral("R1"));
    // The test did not set these two on the group; they are the IDs of the current rows of offers
    // and constructions.
    EXPECT_EQ(group.OrderID, 3);
    EXPECT_EQ(group.ConstructionID, 12);
    EXPECT_DOUBLE_EQ(group.XT[0], 150);
    EXPECT_DOUBLE_EQ(group.XT[1], 300);
    EXPECT_DOUBLE_EQ(group.XT[2], 0);
    EXPECT_DOUBLE_EQ(group.YR[0], 40); // slots read back in order, without gaps
    EXPECT_EQ(State.ProfilePieces[2].XT, ProfilePiece().XT);
}

TEST_F(ManDataTest, FewerCopiesKeepOnlyTheirWeldGroups)
{
    for (int q = 1; q <= 4; ++q)
        AddWeldGroup(q, QStringLiteral("R") + QString::number(q));
    // Here the weld groups go straight under the root, without the WelData section and without
    // packing, so the root itself is what is read back.
    TECXMLParser doc;
    StoreWeldsToXML(doc.Root());
    struct Case {
        int P;
        int F;
        QStringList Cells;
    } cases[] = {
        {2, 1, {"R2", "R3"}}, {4, 0, {"R1", "R2", "R3", "R4"}}, {4, 3, {"R1", "R2", "R3", "R4"}}, {1, 3, {"R4"}}};
    // P is the number of copies to keep, F the number to skip and 4 the number stored. P 2 with F
    // 1 keeps copies 2 and 3, and P 1 with F 3 keeps only copy 4. When P is 4 all copies stay,
    // even with F 3.
    for (const Case &c : cases) {
        // Nothing is cleared between the cases, so each restore must replace the groups of the one
        // before and not append to them.
        RestoreWeldsFromXML(doc.Root(), c.P, c.F, 4);
        QStringList cells;
        for (int k = 1; k <= State.ProfilePieceCount; ++k)
            cells << State.ProfilePieces[size_t(k)].CelNo;
        EXPECT_EQ(cells, c.Cells) << c.P << " " << c.F;
    }
}

TEST_F(ManDataTest, TooManyDrillsRaiseTheRangeError)
{
    TECXMLParser doc;
    TXMLItem *xb = doc.Root()->NamedItem(QStringLiteral("WELS"))->New()->NamedItem(QStringLiteral("DRILS"))->NamedItem(
        QStringLiteral("XB"));
    // The bound is included, which makes one drill more than a group has slots. The values start
    // at 1, so none is a zero, the value an empty slot has.
    for (int k = 0; k <= ProfilePiece::DrillSlots; ++k)
        xb->New()->SetAsInteger(k + 1);
    EXPECT_THROW(RestoreWeldsFromXML(doc.Root(), 1, 0, 1), ERangeError);
}

TEST_F(ManDataTest, ManyElementsReadBackEachUnderItsName)
{
    // Twenty thousand elements, each listed and registered once in order.
    QByteArray text("<Node><FubData>");
    for (int k = 1; k <= 20000; ++k)
        text += "<E" + QByteArray::number(k) + "><T>" + QByteArray::number(k % 7) + "</T></E" +
                QByteArray::number(k) + ">";
    // E2 appears a second time at the end. It must not add a 20001st element but replace the
    // direction of the first entry, which was 2 % 7 = 2, with 5.
    text += "<E2><T>5</T></E2></FubData></Node>";
    TECXMLParser doc;
    UnpackManData(Packed(text), doc);
    LoadMachiningOperations(Section(doc, "FubData"), 1);
    const ElementRegistry &registry = State.CalcElements;
    ASSERT_EQ(State.OperationElements.size(), 20000);
    ASSERT_EQ(registry.Names.size(), 20000);
    for (int k : {1, 2, 19999, 20000}) {
        const QString name = QStringLiteral("E") + QString::number(k);
        EXPECT_EQ(State.OperationElements.at(k - 1), name);
        EXPECT_EQ(registry.Names.at(k - 1), name);
    }
    EXPECT_EQ(registry.Directions.at(0), QStringLiteral("1"));
    EXPECT_EQ(registry.Directions.at(1), QStringLiteral("5")); // the later entry of E2
}

TEST_F(ManDataTest, OversizedWeldListsAndDocumentsAreRefusedWithinLittleMemory)
{
    // 700,000 empty weld groups in a text of some kilobytes.
    const QString groups = StreamToBase64([] {
        QByteArray block = DeflatedRepeat("<Node><WelData><WELS>", "<a/>", 700000, "</WELS></WelData></Node>");
        ScrambleBuffer(block.data(), block.size(), ManDataStartKey, ManDataMultKey, ManDataAddKey);
        return block;
    }());
    // The text is this short although it unpacks to some 2.8 million characters, so its length
    // says nothing about the size of the document.
    EXPECT_LT(groups.size(), 40000);
    // The document itself passes the element limit; the refusal comes from the weld list, whose
    // count is named in the message. The memory bound is 256 << 20 bytes, or 256 MB.
    const QString refused = RefusalWithinMemory([&] {
        TECXMLParser doc;
        UnpackManData(groups, doc);
        RestoreWeldsFromXML(Section(doc, "WelData"), 1, 0, 1);
    }, 256 << 20);
    EXPECT_EQ(refused, QStringLiteral("{Данные производства повреждены}: WELS 700000"));

    // The root counts as an element too, so MaxManDataElements children make one too many, and the
    // message reports 1000001.
    QByteArray block = DeflatedRepeat("<Node>", "<a/>", MaxManDataElements, "</Node>");
    ScrambleBuffer(block.data(), block.size(), ManDataStartKey, ManDataMultKey, ManDataAddKey);
    const QString elements = StreamToBase64(block);
    EXPECT_EQ(RefusalWithinMemory([&] {
        TECXMLParser doc;
        UnpackManData(elements, doc);
    }, 256 << 20), QStringLiteral("{Данные производства повреждены}: {Слишком много элементов}: 1000001"));

    TECXMLParser doc;
    // Exactly the largest number of weld groups is still accepted, which fixes the limit from the
    // other side.
    const QByteArray most = "<Node><WelData><WELS>" + QByteArray("<a/>").repeated(MaxWeldGroups) + "</WELS></WelData></Node>";
    UnpackManData(Packed(most), doc);
    RestoreWeldsFromXML(Section(doc, "WelData"), 1, 0, 1);
    EXPECT_EQ(State.ProfilePieceCount, MaxWeldGroups);
}

TEST_F(ManDataTest, DamagedOrOversizedManDataRaisesOneError)
{
    // One text for each stage that can fail: the Base64 decoding, the unpacking, and the size,
    // here one byte over the maximum. Spaces compress well, so the last text stays short. All
    // three must end in the same exception type.
    const QString cases[] = {
        QStringLiteral("not base64!"),
        StreamToBase64(QByteArray("random bytes that are no zlib stream")),
        Packed(QByteArray(MaxManDataSize + 1, ' ')),
    };
    for (const QString &text : cases) {
        TECXMLParser doc;
        EXPECT_THROW(UnpackManData(text, doc), EDamagedCalcDocument) << text.left(20).toStdString();
    }
    TECXMLParser doc;
    // A small well-formed document packed by the same helper is accepted, so the oversized case
    // above is refused for its size and not for the way it was packed.
    UnpackManData(Packed("<Node><FubData/></Node>"), doc);
    EXPECT_EQ(doc.Root()->SubItems(0)->Name(), QStringLiteral("FubData"));
}

} // namespace
