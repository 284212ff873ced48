/*
 * Checks two hand-overs of a finished price calculation: the XML save record of one construction,
 * and the snapshot a writer takes its data from. The record tests put lines, parameters, arcs and
 * operations into the state behind Calc() and the fixture's data sets, run BuildConstrSaveRecord
 * through Build, and read the document back by element name. The snapshot tests call the Store
 * functions and CopySpisokToSaveBuffer, which each fill their own part of one WriterSnapshot; the
 * pane step also writes images into the save record. Both groups check that bad input is refused
 * by an exception and what the target still holds afterwards. The last test runs the same snapshot
 * steps on a real calculation of the base window.
 */
#include "pricing/saving/save_record.h"
#include "pricing/saving/writer_snapshot_fill.h"

#include "pricing_test_support.h"

#include "calc/model_file/model_file_globals.h"
#include "calc/state/calc_state.h"
#include "data/matlist.h"
#include "data/results/calc_results_snapshot.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/utils/picture_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "pricing/offer/offer_results.h"

#include <QImage>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// id, qty, znach, mat_type.
matlist Line(int ID, int Qty, double Znach, double MatType = 1000)
{
    // The amount of a line is qty times znach, so Line(2, 2, 0) and Line(1, 0, 3) both have amount
    // 0. The default mat_type of 1000 is not the whole-piece unit 1, so a numbered line built
    // without the last argument gives qty pieces, whatever its znach.
    matlist line;
    line.prof = QStringLiteral("Товар ") + QString::number(ID);
    line.id = ID;
    line.qty = Qty;
    line.znach = Znach;
    line.mat_type = MatType;
    return line;
}

// The children's names of an element of the document's root, or "-" when
// the element is absent.
QStringList ChildNames(TECXMLParser &Doc, const QString &Section)
{
    TXMLItem *root = Doc.Root();
    // Absence is tested by IndexOfName first because NamedItem creates a missing element. Asking
    // with NamedItem straight away would add the section to the document and turn "absent" into
    // "present but empty".
    if (root->IndexOfName(Section) < 0)
        return {QStringLiteral("-")};
    QStringList names;
    TXMLItem *section = root->NamedItem(Section);
    for (int i = 0; i < section->Count(); ++i)
        names << section->SubItems(i)->Name();
    return names;
}

// The texts of one field of every child of a root element.
QStringList Values(TECXMLParser &Doc, const QString &Section, const QString &Field)
{
    // No check for absence here: a missing section would be created and give an empty list. A test
    // that has to tell absent from empty needs ChildNames.
    TXMLItem *section = Doc.Root()->NamedItem(Section);
    QStringList values;
    for (int i = 0; i < section->Count(); ++i)
        values << section->SubItems(i)->NamedItem(Field)->Text();
    return values;
}

// The NPOS children, 0 when the element is absent.
int PieceCount(TECXMLParser &Doc)
{
    // Looks the element up by index and not with NamedItem, so counting leaves a document without
    // NPOS as it was.
    const int at = Doc.Root()->IndexOfName(QStringLiteral("NPOS"));
    return at < 0 ? 0 : Doc.Root()->SubItems(at)->Count();
}

// Fixture for the save record. The numbered positions live in a data set of its own, handed to the
// builder as an argument, while lines, parameters and operations go into the shared Calc() state
// and arcs into the fixture's constructions_arc set.
class SaveRecordTest : public PanelTest {
protected:
    SaveRecordTest()
    {
        // The field definitions have to be complete before CreateDataSet, which builds the set
        // from them.
        for (const char *name : {"ID", "POSNO", "GOOD_ID", "ComplList"})
            nvpos.FieldDefs().Add(QString::fromLatin1(name), FieldType::Integer);
        nvpos.FieldDefs().Add(QStringLiteral("NAME"), FieldType::WideString, 80);
        nvpos.CreateDataSet();
        // An ordinary area keeps the construction from counting as fictitious, so lines marked
        // nposf stay unnumbered unless a test changes the area or the ФР parameter.
        SetArea(QStringLiteral("1.4"));
    }

    // Replaces the whole list. Last is the index of the final valid row, not a count: two lines
    // give 12 rows and Last 1, an empty vector gives 10 rows and Last -1. The ten spare rows lie
    // past Last, so code that walked to Rows.size() would meet blank lines.
    void SetLines(const std::vector<matlist> &Lines)
    {
        MaterialList &list = Calc().CalcSpisok;
        list.Rows = Lines;
        list.Rows.resize(Lines.size() + 10);
        list.Last = int(Lines.size()) - 1;
    }
    // Reads the calculation's own list, because the build writes the piece numbers back into
    // nposno of these lines.
    const matlist &LineAt(int i) const { return Calc().CalcSpisok.Rows[size_t(i)]; }

    void AddNumberedPosition(int PosNo, int GoodID, int ComplList)
    {
        AppendRecord(nvpos, [&] {
            // The ID comes from the record count, so two rows with the same POSNO still differ in
            // ID.
            nvpos.FieldByName(QStringLiteral("ID"))->SetAsInteger(nvpos.RecordCount() + 1);
            nvpos.FieldByName(QStringLiteral("POSNO"))->SetAsInteger(PosNo);
            nvpos.FieldByName(QStringLiteral("GOOD_ID"))->SetAsInteger(GoodID);
            nvpos.FieldByName(QStringLiteral("ComplList"))->SetAsInteger(ComplList);
        });
    }

    // Writes the Value child of the named parameter under Params of CalcXML, which is where the
    // build finds ФР and the area.
    void SetParam(const QString &Name, const QString &Value)
    {
        Calc().CalcXML.Root()->NamedItem(QStringLiteral("Params"))->NamedItem(Name)->NamedItem(QStringLiteral("Value"))
            ->SetText(Value);
    }
    void SetArea(const QString &Area) { SetParam(QStringLiteral("Площадь"), Area); }

    void AddArc(const QString &Name, double L, double R, double A, const QImage &Picture)
    {
        DataSet &arcs = Fixture.Set(QStringLiteral("constructions_arc"));
        // A null picture leaves the byte array empty, so the row is stored with an empty IMG; the
        // arc test expects empty text for it in the record.
        QByteArray bitmap;
        if (!Picture.isNull())
            CompactBitmapToStream(Picture, bitmap);
        AppendRecord(arcs, [&] {
            arcs.FieldByName(QStringLiteral("NAME"))->SetAsString(Name);
            arcs.FieldByName(QStringLiteral("L"))->SetAsFloat(L);
            arcs.FieldByName(QStringLiteral("R"))->SetAsFloat(R);
            arcs.FieldByName(QStringLiteral("ARC"))->SetAsFloat(A);
            arcs.FieldByName(QStringLiteral("IMG"))->SetAsBytes(bitmap);
        });
    }

    void AddOperation(const QString &Element, int ID, double X)
    {
        // The element's name is listed once however many operations it gets: two calls for E1
        // leave one name and two Item nodes below E1.
        if (!Calc().MachiningElementNames.contains(Element))
            Calc().MachiningElementNames << Element;
        TXMLItem *op = Calc().MachiningOpsDoc.Root()->NamedItem(Element)->New(QStringLiteral("Item"));
        op->NamedItem(QStringLiteral("ID"))->SetAsInteger(ID);
        op->NamedItem(QStringLiteral("X"))->SetAsFloat(X);
    }

    // Runs the builder with the fixed ID 41 and CRC 777 that the identity test looks for. Both
    // switches are set on each call, so nothing carries over from an earlier Build, but Doc does:
    // a second call in one test also shows that the previous record is cleared.
    void Build(int ConstructionQty = 1, bool ArcsOn = false, bool OperationsOn = false)
    {
        TableSwitches switches;
        switches.On[TableSwitches::Arcs] = ArcsOn;
        switches.On[TableSwitches::Machining] = OperationsOn;
        BuildConstrSaveRecord(41, 777, Doc, {Calc(), nvpos, ConstructionQty, switches});
    }

    DataSet nvpos;
    TECXMLParser Doc;
};

TEST_F(SaveRecordTest, WritesTheIdentityAndClearsWhatWasThere)
{
    // An element the builder does not write, put there so that the exact list of names below fails
    // if the old content survives.
    Doc.Root()->NamedItem(QStringLiteral("Stale"))->SetText(QStringLiteral("x"));
    SetLines({});
    Build(3);

    QStringList names;
    for (int i = 0; i < Doc.Root()->Count(); ++i)
        names << Doc.Root()->SubItems(i)->Name();
    // The comparison covers order as well as names. With no lines the optional sections are left
    // out altogether, not written empty.
    EXPECT_EQ(names, QStringList({QStringLiteral("Constructions_ID"), QStringLiteral("Constructions_CRC"),
                                  QStringLiteral("Count")}));
    EXPECT_EQ(Doc.Root()->NamedItem(QStringLiteral("Constructions_ID"))->AsInteger(), 41);
    EXPECT_EQ(Doc.Root()->NamedItem(QStringLiteral("Constructions_CRC"))->AsInteger(), 777);
    EXPECT_EQ(Doc.Root()->NamedItem(QStringLiteral("Count"))->AsInteger(), 3);
}

// Whatever the line would otherwise give, an amount of 0 gives no mark, no
// numbered position and no piece.
TEST_F(SaveRecordTest, LinesOfAmountZeroGiveNoMarksPositionsOrPieces)
{
    // Amount 0 in each way it can arise: qty 0, znach 0, both 0, and qty 0 with a fractional
    // znach. The loop then gives each line a mark, a piece flag and element IDs, so the amount
    // alone is what keeps them out.
    std::vector<matlist> lines = {Line(1, 0, 3, 1), Line(2, 2, 0, 1), Line(3, 0, 0), Line(4, 0, 2.5)};
    for (matlist &line : lines) {
        line.nonstandart = QStringLiteral("Нестандарт");
        line.npos = true;
        line.pid = QStringLiteral("5, 7");
    }
    SetLines(lines);
    // The first position has no condition and would match any line with an amount; the second asks
    // for goods 2, which exist here with znach 0.
    AddNumberedPosition(1, 0, 0);
    AddNumberedPosition(2, 2, 0);
    Build();

    for (const char *section : {"NonStandart", "NVPOS", "NPOS"})
        EXPECT_EQ(ChildNames(Doc, QString::fromLatin1(section)), QStringList({QStringLiteral("-")})) << section;
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(LineAt(i).nposno.isEmpty()) << i;
}

TEST_F(SaveRecordTest, EachMarkOfALineWithAnAmountOnce)
{
    // The second line has amount 0, so its mark is dropped. The fourth repeats the first in lower
    // case: marks are compared without regard to case and the first spelling stays, which leaves
    // two children from four lines.
    std::vector<matlist> lines = {Line(1, 1, 2), Line(2, 0, 2), Line(3, 2, 1), Line(4, 1, 1)};
    lines[0].nonstandart = QStringLiteral("Арка");
    lines[1].nonstandart = QStringLiteral("Трапеция");
    lines[2].nonstandart = QStringLiteral("Цвет");
    lines[3].nonstandart = QStringLiteral("арка");
    SetLines(lines);
    Build();

    EXPECT_EQ(ChildNames(Doc, QStringLiteral("NonStandart")),
              QStringList({QStringLiteral("Арка"), QStringLiteral("Цвет")}));
}

TEST_F(SaveRecordTest, NumberedPositionsMatchTheirGoodsAndListByTheFirstLineWithAnAmount)
{
    std::vector<matlist> lines = {Line(10, 0, 5), Line(11, 1, 0.5), Line(12, 2, 1)};
    lines[0].ComplList = 8; // amount 0: matches nothing
    lines[2].ComplList = 7;
    SetLines(lines);
    struct Case {
        int PosNo, GoodID, ComplList;
    };
    // A 0 in GoodID or ComplList sets no condition. When both are given, one and the same line has
    // to meet both: position 6 finds goods 12 with list 7 on the third line, while position 7
    // finds its goods on the second line and its list on the third, and is left out.
    const Case cases[] = {
        {1, 0, 0},   // any line with an amount
        {2, 11, 0},  // its goods
        {3, 10, 0},  // goods whose only line has amount 0
        {4, 0, 7},   // its list
        {5, 0, 8},   // a list only a line of amount 0 has
        {6, 12, 7},  // both
        {7, 11, 7},  // goods and list on different lines
        {6, 11, 0},  // a second row of number 6 writes the same child
    };
    for (const Case &c : cases)
        AddNumberedPosition(c.PosNo, c.GoodID, c.ComplList);
    Build();

    // The child is named by the position number, so the two rows numbered 6 end in one element and
    // the list has four names, not five.
    EXPECT_EQ(ChildNames(Doc, QStringLiteral("NVPOS")),
              QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("6")}));
    EXPECT_EQ(Values(Doc, QStringLiteral("NVPOS"), QStringLiteral("POSNO")),
              QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("6")}));
}

TEST_F(SaveRecordTest, PiecesRunThroughTheElementsAndPieceNumbersOfTheirLine)
{
    // The unit is 1000, so the line gives qty = 3 pieces although its amount is 4.5. It has only
    // two element IDs and two construction numbers for them, which forces both lists to start
    // again at the third piece.
    matlist first = Line(5, 3, 1.5);
    first.npos = true;
    first.pid = QStringLiteral("5, 7");
    first.numconstrs = QStringLiteral("1, 2");
    first.znach = 1.5;
    first.rznach = QStringLiteral("1500");
    first.calcrem = QStringLiteral("рама");
    first.nor = 1;
    first.nos = 2;
    first.nop = 3;
    first.nok = 4;
    // A leftover from an earlier save; the build has to replace it, not add to it.
    first.nposno = QStringLiteral("old");
    matlist second = Line(6, 2, 1);
    second.npos = true;
    second.pid = QStringLiteral("A1");
    matlist plain = Line(7, 4, 1); // not numbered
    SetLines({first, plain, second});
    Build();

    // Piece k takes entry k modulo the list length: the three pieces of the first line get 5, 7, 5
    // and CQ 1, 2, 1. A list of one entry repeats, hence A1 twice, and a line without numconstrs
    // gives an empty CQ.
    EXPECT_EQ(Values(Doc, QStringLiteral("NPOS"), QStringLiteral("IDS")),
              QStringList({"5", "7", "5", "A1", "A1"}));
    EXPECT_EQ(Values(Doc, QStringLiteral("NPOS"), QStringLiteral("CQ")), QStringList({"1", "2", "1", "", ""}));
    EXPECT_EQ(Values(Doc, QStringLiteral("NPOS"), QStringLiteral("GOODS_ID")), QStringList({"5", "5", "5", "6", "6"}));
    // Piece numbers run on through the whole list and do not restart at each line: 1 to 3 for the
    // first, 4 and 5 for the last. The unnumbered line between them uses up no number.
    EXPECT_EQ(LineAt(0).nposno, QStringLiteral("1,2,3"));
    EXPECT_EQ(LineAt(1).nposno, QString());
    EXPECT_EQ(LineAt(2).nposno, QStringLiteral("4,5"));

    // Compares the first piece field by field, so a change in the order of the fields fails here
    // as well as a change in a value.
    TXMLItem *piece = Doc.Root()->NamedItem(QStringLiteral("NPOS"))->SubItems(0);
    QStringList fields;
    for (int i = 0; i < piece->Count(); ++i)
        fields << piece->SubItems(i)->Name() + QLatin1Char('=') + piece->SubItems(i)->Text();
    EXPECT_EQ(fields, QStringList({"GOODS_ID=5", "ZVALUE=1.5", "RVALUE=1500", "CALCREM=рама", "NOR=1", "NOS=2", "NOP=3",
                                   "NOK=4", "IDS=5", "CQ=1"}));
}

TEST_F(SaveRecordTest, PieceCountsByUnitAmountAndTheBoundPerConstruction)
{
    struct Case {
        double MatType;
        int Qty;
        double Znach;
        int ConstructionQty;
        int Pieces;
    };
    // The bound is 100 times the number of constructions. An amount of 150 is cut to 100 for one
    // construction but fits under 200 for two, and a qty of 250 is cut to 200. In the whole-piece
    // unit the amount counts only if it is a whole number: 3 x 2 gives 6, while 2 x 1.25 = 2.5
    // falls back to qty 2.
    const Case cases[] = {
        {1.0, 2, 1.25, 1, 2},   // amount 2.5 is no whole number: qty
        {1.0, 3, 2, 1, 6},      // whole pieces: the amount
        {1000, 3, 2, 1, 3},     // another unit: qty
        {1.0, 1, 150, 1, 100},  // at most 100 a construction
        {1.0, 1, 150, 2, 150},
        {1000, 250, 1, 2, 200},
        {1.0, -2, 3, 1, 0},     // nothing to count
    };
    for (const Case &c : cases) {
        matlist line = Line(9, c.Qty, c.Znach, c.MatType);
        line.npos = true;
        SetLines({line});
        // Each build starts a fresh record, so pieces of the previous case do not add to the
        // count.
        Build(c.ConstructionQty);
        EXPECT_EQ(PieceCount(Doc), c.Pieces)
            << c.MatType << " " << c.Qty << " x " << c.Znach << " for " << c.ConstructionQty;
    }
}

TEST_F(SaveRecordTest, FictitiousLinesAreNumberedOnlyInAFictitiousConstruction)
{
    struct Case {
        QString FR;
        QString Area;
        bool Numbered;
    };
    // Either condition is enough: ФР equal to 1, even with an ordinary area, or an area that is
    // practically zero, even with ФР at 0. The last two area values put the limit between 0.000001
    // and 0.00001; an empty ФР counts like 0.
    const Case cases[] = {
        {QStringLiteral("1"), QStringLiteral("1.4"), true},
        {QStringLiteral("0"), QStringLiteral("0"), true},
        {QString(), QStringLiteral("0.000001"), true},
        {QStringLiteral("0"), QStringLiteral("1.4"), false},
        {QString(), QStringLiteral("0.00001"), false},
    };
    for (const Case &c : cases) {
        matlist line = Line(3, 2, 1);
        // Sets nposf and leaves npos alone; a line with npos is numbered without regard to the
        // kind of construction.
        line.nposf = true;
        SetLines({line});
        SetParam(QStringLiteral("ФР"), c.FR);
        SetArea(c.Area);
        Build();
        EXPECT_EQ(PieceCount(Doc), c.Numbered ? 2 : 0) << c.FR.toStdString() << " " << c.Area.toStdString();
    }
}

TEST_F(SaveRecordTest, ArcsAndOperationsOnlyUnderTheirSwitches)
{
    // The arcs and operations stay in place for all three builds, so a section that is missing is
    // missing because of its switch and not for want of data.
    SetLines({Line(1, 1, 1)});
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    AddArc(QStringLiteral("A1"), 1178.1, 750, 90, picture);
    AddArc(QStringLiteral("A2"), 300, 200, 45.5, QImage());
    AddOperation(QStringLiteral("E1"), 501, 120.5);
    AddOperation(QStringLiteral("E1"), 502, 800);
    AddOperation(QStringLiteral("E2"), 503, 40);

    Build(1, false, false);
    EXPECT_EQ(ChildNames(Doc, QStringLiteral("ARC")), QStringList({QStringLiteral("-")}));
    EXPECT_EQ(ChildNames(Doc, QStringLiteral("OC")), QStringList({QStringLiteral("-")}));

    Build(1, true, false);
    EXPECT_EQ(ChildNames(Doc, QStringLiteral("OC")), QStringList({QStringLiteral("-")}));
    // The arc's ARC field comes out as child A, and numbers are written without trailing zeros:
    // 300 and not 300.0.
    EXPECT_EQ(Values(Doc, QStringLiteral("ARC"), QStringLiteral("NAME")), QStringList({"A1", "A2"}));
    EXPECT_EQ(Values(Doc, QStringLiteral("ARC"), QStringLiteral("L")), QStringList({"1178.1", "300"}));
    EXPECT_EQ(Values(Doc, QStringLiteral("ARC"), QStringLiteral("R")), QStringList({"750", "200"}));
    EXPECT_EQ(Values(Doc, QStringLiteral("ARC"), QStringLiteral("A")), QStringList({"90", "45.5"}));
    const QStringList images = Values(Doc, QStringLiteral("ARC"), QStringLiteral("IMG"));
    QImage stored;
    // The picture is stored as hex text of a PNG. It is decoded and compared by size and colour,
    // since the exact bytes depend on the PNG encoder. The ASSERT stops the test before a null
    // image is examined.
    ASSERT_TRUE(stored.loadFromData(QByteArray::fromHex(images[0].toLatin1()), "PNG"));
    EXPECT_EQ(stored.size(), picture.size());
    EXPECT_EQ(stored.pixelColor(3, 3), QColor(Qt::red));
    // fromHex accepts both cases, so the decoding above would not notice lower-case digits; this
    // line holds the text to upper case.
    EXPECT_EQ(images[0], images[0].toUpper());
    EXPECT_EQ(images[1], QString());

    Build(1, false, true);
    EXPECT_EQ(ChildNames(Doc, QStringLiteral("ARC")), QStringList({QStringLiteral("-")}));
    // The element name is repeated for each of its operations, with the operation's ID in GOODS_ID
    // and its X in L.
    EXPECT_EQ(Values(Doc, QStringLiteral("OC"), QStringLiteral("NAME")), QStringList({"E1", "E1", "E2"}));
    EXPECT_EQ(Values(Doc, QStringLiteral("OC"), QStringLiteral("GOODS_ID")), QStringList({"501", "502", "503"}));
    EXPECT_EQ(Values(Doc, QStringLiteral("OC"), QStringLiteral("L")), QStringList({"120.5", "800", "40"}));
}

// Refused before the document is touched: the last save's record stays.
TEST_F(SaveRecordTest, RefusesAnAmountThatIsNoNumberAndArcsTheWriterCannotTake)
{
    SetLines({Line(1, 1, 1)});
    Build();
    // The whole record as text; comparing it after a refusal shows that nothing was cleared or
    // half written.
    const QString before = Doc.Root()->GetAsString();

    matlist bad = Line(8, 2, std::numeric_limits<double>::infinity());
    bad.prof = QStringLiteral("Уплотнитель");
    // The bad line stands behind a good one, so the unchanged record also proves that all lines
    // are checked before the first one is written.
    SetLines({Line(1, 1, 1), bad});
    try {
        Build();
        FAIL() << "an infinite amount was taken";
    } catch (const EConvertError &e) {
        // The message has to name the goods, so that the user can find the line at fault.
        EXPECT_TRUE(e.Summary().contains(QStringLiteral("Уплотнитель"))) << e.Summary().toStdString();
    }
    bad.znach = std::numeric_limits<double>::quiet_NaN();
    SetLines({bad});
    EXPECT_THROW(Build(), EConvertError);
    EXPECT_EQ(Doc.Root()->GetAsString(), before);

    SetLines({Line(1, 1, 1)});
    // 102 arcs are more than the writer takes. They matter only when the arc switch is on: the
    // same data builds without complaint while it is off, and that record is the one that must
    // survive the refusal.
    for (int i = 0; i < 102; ++i)
        AddArc(QStringLiteral("A") + QString::number(i), 10, 10, 10, QImage());
    EXPECT_NO_THROW(Build(1, false, false));
    const QString withoutArcs = Doc.Root()->GetAsString();
    EXPECT_THROW(Build(1, true, false), ERangeError);
    EXPECT_EQ(Doc.Root()->GetAsString(), withoutArcs);

    Fixture.Set(QStringLiteral("constructions_arc")).EmptyDataSet();
    AddArc(QStringLiteral("A1"), 10, 10, 10, QImage());
    DataSet &arcs = Fixture.Set(QStringLiteral("constructions_arc"));
    // The set was just emptied and refilled with one row, so Edit works on that arc. Its IMG
    // becomes bytes that do not decode as a picture, which must raise a conversion error and not
    // store an empty image.
    arcs.Edit();
    arcs.FieldByName(QStringLiteral("IMG"))->SetAsBytes(QByteArray("no picture"));
    arcs.Post();
    EXPECT_THROW(Build(1, true, false), EConvertError);
    EXPECT_EQ(Doc.Root()->GetAsString(), withoutArcs);
}

} // namespace

namespace {

// A material line of a partial list: its first element ID and its frame number.
matlist BarLine(const QString &Pid, int Nor)
{
    matlist line = Line(20, 1, 1);
    line.pid = Pid;
    line.nor = Nor;
    // A marker value unlike any bar type used below: the copy in the buffer must lose it, the
    // source line must keep it.
    line.tn1 = 9;
    return line;
}

// The defaults give a slot without element IDs and prices, which the extra profile rows show as
// "0/0 []".
SegmentProfileSlot Slot(double L, const QString &Articul, const QString &IDS = {}, double Price = 0, double PriceM = 0)
{
    SegmentProfileSlot slot;
    slot.L = L;
    slot.ARTICUL = Articul;
    slot.IDS = IDS;
    slot.PRICE = Price;
    slot.PRICEM = PriceM;
    return slot;
}

OfferMatRecord OfferRow(const QString &Name, const QString &QtyText, double Price, int Kind, int KindID)
{
    OfferMatRecord record;
    record.Name = Name;
    record.QtyText = QtyText;
    record.Price = Price;
    record.Kind = Kind;
    record.KindID = KindID;
    return record;
}

// Adds no spare rows, unlike SetLines, so any room past Last in a snapshot was made by the copying
// code.
MaterialList ListOf(const std::vector<matlist> &Lines)
{
    MaterialList list;
    list.Rows = Lines;
    list.Last = int(Lines.size()) - 1;
    return list;
}

// Fixture for the writer snapshot. Snapshot lives through a whole test, so a second call shows
// what a refused step leaves of the earlier result; Record stands in for the save record that
// receives the pane images.
class WriterSnapshotTest : public PanelTest {
protected:
    void AddBar(const QString &Name, const QString &Type)
    {
        // Names and Directions are parallel lists matched by index, so both have to grow together.
        // The type is kept as text and becomes a number only when a line is copied.
        Calc().CalcElements.Names << Name;
        Calc().CalcElements.Directions << Type;
    }

    void SetPanes(int Count)
    {
        Calc().PaneCount = Count;
        // Panes count from 1 here and from 0 in the snapshot, so pane 2 is PaneSnapshot[1]. The
        // width of 500 + i tells them apart: pane 2 is 502 wide.
        for (int i = 1; i <= Count; ++i) {
            TPaneSize &pane = Calc().CalcPanes[i];
            pane.name = QStringLiteral("4-16-4");
            pane.w = 500 + i;
            pane.h = 1200.5;
            pane.qtyp = 1;
            Calc().LineModel.SetPaneActive(i, true);
        }
    }

    void AddAccessory(const QString &Name, int KID, double Price)
    {
        DataSet &curkompl = Fixture.Set(QStringLiteral("curkompl"));
        AppendRecord(curkompl, [&] {
            curkompl.FieldByName(QStringLiteral("NAME"))->SetAsString(Name);
            curkompl.FieldByName(QStringLiteral("KID"))->SetAsInteger(KID);
            curkompl.FieldByName(QStringLiteral("p1"))->SetAsString(QStringLiteral("1200"));
            curkompl.FieldByName(QStringLiteral("p2"))->SetAsString(QStringLiteral("белый"));
            curkompl.FieldByName(QStringLiteral("UPRMS"))->SetAsString(QStringLiteral("A=1"));
            curkompl.FieldByName(QStringLiteral("PAR1"))->SetAsFloat(1.5);
            curkompl.FieldByName(QStringLiteral("PAR2"))->SetAsFloat(2);
            curkompl.FieldByName(QStringLiteral("PAR3"))->SetAsFloat(3);
            curkompl.FieldByName(QStringLiteral("COL"))->SetAsInteger(2);
            curkompl.FieldByName(QStringLiteral("PPrice"))->SetAsFloat(Price);
        });
    }

    WriterSnapshot Snapshot;
    TECXMLParser Record;
};

TEST_F(WriterSnapshotTest, CalcRowsTakeTheRowsDiscountsAndEveryLineWhole)
{
    DataSet &constructions = Fixture.Set(QStringLiteral("constructions"));
    // Edit changes the current row, so the set is first moved to its first one. R1 to R9 get 1.5
    // to 13.5, all different, which exposes a swapped or shifted discount.
    constructions.First();
    constructions.Edit();
    for (int i = 1; i <= 9; ++i)
        constructions.FieldByName(QLatin1Char('R') + QString::number(i))->SetAsFloat(i * 1.5);
    constructions.Post();
    matlist first = Line(1, 2, 0.75);
    first.prize = 12.5;
    first.pid = QStringLiteral("E1, E2");
    MaterialList lines = ListOf({first, Line(2, 0, 3)});

    StoreCalcRowsForWriter(Snapshot, 41, lines, constructions);

    EXPECT_EQ(Snapshot.WriterConstructionID, 41);
    EXPECT_EQ(Snapshot.WriterDiscounts, (std::array<double, 9>{1.5, 3, 4.5, 6, 7.5, 9, 10.5, 12, 13.5}));
    // The line with qty 0 is kept too: this snapshot takes the list as it is, without the amount
    // filter of the save record.
    ASSERT_EQ(Snapshot.CalcRowsSnapshot.Last, 1);
    // Two lines came in without spare rows, so the copy has to make the room past Last itself.
    EXPECT_GE(int(Snapshot.CalcRowsSnapshot.Rows.size()), 11);
    EXPECT_EQ(Snapshot.CalcRowsSnapshot.Rows[0].pid, QStringLiteral("E1, E2"));
    EXPECT_EQ(Snapshot.CalcRowsSnapshot.Rows[0].prize, 12.5);
    EXPECT_EQ(Snapshot.CalcRowsSnapshot.Rows[1].id, 2);

    lines.Rows[1].znach = std::numeric_limits<double>::quiet_NaN();
    lines.Rows[1].prof = QStringLiteral("Подоконник");
    try {
        StoreCalcRowsForWriter(Snapshot, 42, lines, constructions);
        FAIL() << "an amount that is no number was taken";
    } catch (const EConvertError &e) {
        EXPECT_TRUE(e.Summary().contains(QStringLiteral("Подоконник"))) << e.Summary().toStdString();
    }
    // Still the ID of the first call: the amounts are checked before the new ID is stored.
    EXPECT_EQ(Snapshot.WriterConstructionID, 41);
}

TEST_F(WriterSnapshotTest, GroupSumsByRowAndColumn)
{
    OfferStatsTable stats;
    // At counts rows and columns from 1, the snapshot from 0, so At(3, 7) lands in [2][6]. The
    // zero expected in [6][2] would catch swapped indexes, and (10, 20) reaches the last cell
    // used.
    stats.At(1, 1) = 10;
    stats.At(3, 7) = 2.5;
    stats.At(10, 20) = -4;

    StoreGroupSumsForWriter(Snapshot, stats);

    EXPECT_EQ(Snapshot.GroupSumsSnapshot[0][0], 10);
    EXPECT_EQ(Snapshot.GroupSumsSnapshot[2][6], 2.5);
    EXPECT_EQ(Snapshot.GroupSumsSnapshot[9][19], -4);
    EXPECT_EQ(Snapshot.GroupSumsSnapshot[6][2], 0);
}

TEST_F(WriterSnapshotTest, SpecBuffersAreRenumberedAndTakeTheTypeOfTheirBar)
{
    AddBar(QStringLiteral("E1"), QStringLiteral("3"));
    AddBar(QStringLiteral("E2"), QStringLiteral("14"));
    QList<int> renumbered;
    // Replaces the renumbering hook by one that notes its Last argument and adds 10 to each nor,
    // which makes both the call and its moment visible.
    Calc().Hooks.RecalRSPK = [&](arrayofmatlist &Rows, int Last) {
        renumbered << Last;
        for (int i = 0; i <= Last; ++i)
            Rows[size_t(i)].nor += 10;
    };
    MaterialList lines = ListOf({BarLine(QStringLiteral("E2, E1"), 1), BarLine(QStringLiteral("E1"), 2),
                                 BarLine(QString(), 3), BarLine(QStringLiteral("Z9, E1"), 4)});

    CopySpisokToSaveBuffer(Snapshot, 5, lines, Calc());

    // One call for the whole list, with the index of its last row. The buffer holds 11 to 14, so
    // the renumbering ran before the copy was taken.
    EXPECT_EQ(renumbered, QList<int>({3}));
    const MaterialList &buffer = Snapshot.SpecBuffers[5];
    ASSERT_EQ(buffer.Last, 3);
    QList<int> types;
    QList<int> frames;
    for (int i = 0; i <= buffer.Last; ++i) {
        types << buffer.Rows[size_t(i)].tn1;
        frames << buffer.Rows[size_t(i)].nor;
    }
    // The first ID in pid decides: "E2, E1" gives 14. An empty pid gives 0, and so does "Z9, E1",
    // since an unknown first ID does not fall back to the next one.
    EXPECT_EQ(types, QList<int>({14, 3, 0, 0}));
    EXPECT_EQ(frames, QList<int>({11, 12, 13, 14}));
    EXPECT_EQ(lines.Rows[0].nor, 11); // the list itself is renumbered
    EXPECT_EQ(lines.Rows[0].tn1, 9);  // but keeps its own tn1
    // The other seven buffers are untouched and read as empty with Last -1.
    for (int b : {0, 1, 2, 3, 4, 6, 7})
        EXPECT_EQ(Snapshot.SpecBuffers[size_t(b)].Last, -1) << b;
}

// Refused before a writer exists; the buffer being refilled reads as empty.
TEST_F(WriterSnapshotTest, ABarTypeThatIsNoIntegerEndsTheSave)
{
    AddBar(QStringLiteral("E1"), QStringLiteral("3"));
    AddBar(QStringLiteral("E2"), QStringLiteral("3.5"));
    // Fills the buffer first, so that the failing copy has an earlier content to discard.
    MaterialList good = ListOf({BarLine(QStringLiteral("E1"), 1)});
    CopySpisokToSaveBuffer(Snapshot, 2, good, Calc());
    ASSERT_EQ(Snapshot.SpecBuffers[2].Last, 0);

    MaterialList bad = ListOf({BarLine(QStringLiteral("E1"), 1), BarLine(QStringLiteral("E2"), 1)});
    EXPECT_THROW(CopySpisokToSaveBuffer(Snapshot, 2, bad, Calc()), EConvertError);
    // The first bad line has a valid type and the second has not, yet neither line nor the old
    // content remains readable.
    EXPECT_EQ(Snapshot.SpecBuffers[2].Last, -1);
    // Valid buffer numbers are 0 to 7.
    EXPECT_THROW(CopySpisokToSaveBuffer(Snapshot, 8, good, Calc()), ERangeError);
}

TEST_F(WriterSnapshotTest, NoPanesStillGiveThePaneImagesOfTheSaveRecord)
{
    Record.Root()->NamedItem(QStringLiteral("Count"))->SetAsInteger(1);

    StorePanesForWriter(Snapshot, Calc(), Record);

    EXPECT_TRUE(Snapshot.PaneSnapshot.empty());
    // The presence check comes before NamedItem, which would create the element and make the test
    // pass by itself.
    ASSERT_GE(Record.Root()->IndexOfName(QStringLiteral("panes_images")), 0);
    EXPECT_EQ(Record.Root()->NamedItem(QStringLiteral("panes_images"))->Count(), 0);
}

TEST_F(WriterSnapshotTest, PanesWithTheirFlagsAndImages)
{
    SetPanes(3);
    Calc().CalcPanes[2].shpros = QStringLiteral("Шпросс26");
    Calc().CalcPanes[2].u90 = true;
    // An inactive pane is not left out, it is stored with Flag 0, so positions in the snapshot
    // still follow the pane numbers.
    Calc().LineModel.SetPaneActive(3, false);
    DataSet &images = Fixture.Set(QStringLiteral("panes_images"));
    AppendRecord(images, [&] {
        images.FieldByName(QStringLiteral("NOP"))->SetAsInteger(2);
        images.FieldByName(QStringLiteral("IMG"))->SetAsBytes(QByteArray("\x01\xAB", 2));
    });
    // An image of an earlier save; the single child expected below shows that the element is
    // emptied before it is filled.
    Record.Root()->NamedItem(QStringLiteral("panes_images"))->New()->SetText(QStringLiteral("stale"));

    StorePanesForWriter(Snapshot, Calc(), Record);

    ASSERT_EQ(Snapshot.PaneSnapshot.size(), 3u);
    QList<int> flags;
    for (const WriterPane &pane : Snapshot.PaneSnapshot)
        flags << pane.Flag;
    EXPECT_EQ(flags, QList<int>({1, 1, 0}));
    const WriterPane &second = Snapshot.PaneSnapshot[1];
    EXPECT_EQ(second.name, QStringLiteral("4-16-4"));
    EXPECT_EQ(second.shpros, QStringLiteral("Шпросс26"));
    EXPECT_EQ(second.w, 502);
    EXPECT_EQ(second.h, 1200.5);
    EXPECT_EQ(second.qtyp, 1);
    EXPECT_TRUE(second.u90);
    TXMLItem *stored = Record.Root()->NamedItem(QStringLiteral("panes_images"));
    ASSERT_EQ(stored->Count(), 1);
    // The child is named by the row of the image set, not by the pane: R1 holds the image of pane
    // 2, which stands in NOP.
    EXPECT_EQ(stored->SubItems(0)->Name(), QStringLiteral("R1"));
    EXPECT_EQ(stored->SubItems(0)->NamedItem(QStringLiteral("NOP"))->AsInteger(), 2);
    // The same two bytes are stored twice, as hex and as Base64: 01 AB reads "01AB" in one and
    // "Aas=" in the other.
    EXPECT_EQ(stored->SubItems(0)->NamedItem(QStringLiteral("IMG"))->Text(), QStringLiteral("01AB"));
    EXPECT_EQ(stored->SubItems(0)->NamedItem(QStringLiteral("IMG_blob"))->Text(), QStringLiteral("Aas="));
}

TEST_F(WriterSnapshotTest, AccessoriesOfferRowsFramesAndExtraProfiles)
{
    AddAccessory(QStringLiteral("Подоконник"), 71, 350);
    AddAccessory(QStringLiteral("Отлив"), 72, 120.5);
    OfferMatTable offer;
    offer.Add(OfferRow(QStringLiteral("Шпросс26"), QStringLiteral("2.4 м"), 96, OfferMatRecord::GlazingBar, 5));
    // ConstrTable counts from 1 as well, so entry 1 becomes FrameSnapshot[0].
    Calc().ConstrCount = 2;
    Calc().ConstrTable[1].NOR = 1;
    Calc().ConstrTable[1].H = 1400;
    Calc().ConstrTable[1].W = 1200;
    Calc().ConstrTable[2].NOR = 2;
    Calc().ConstrTable[2].ArcCount = 1;
    Calc().LineModel.SetDrawScale(2.5);
    ModelFileGlobals model;
    SegmentProfileRecord special;
    special.Set = true;
    special.X1 = 1;
    special.Y1 = 2;
    special.X2 = 3;
    special.Y2 = 4;
    // Slot 1 stays blank between two filled ones. A blank slot gives no row, and the two filled
    // ones each give a row with the same coordinates.
    special.Slots[0] = Slot(1200, QStringLiteral("SP30"), QStringLiteral("E7, E8"), 40, 4);
    special.Slots[2] = Slot(600, QStringLiteral("SP31"));
    SegmentProfileRecord unset = special;
    // Same content as the record before but with Set off, so only the flag can keep it out of the
    // result.
    unset.Set = false;
    SegmentProfileRecord extender;
    extender.Set = true;
    extender.Slots[1] = Slot(1400, QStringLiteral("R20"));
    model.SProfile = {special, unset};
    model.AProfile = {extender};

    StoreAccessoriesForWriter(Snapshot, Calc(), offer, model);

    ASSERT_EQ(Snapshot.AccessorySnapshot.size(), 3u);
    const WriterAccessory &line = Snapshot.AccessorySnapshot[1];
    EXPECT_EQ(line.nok, 2);
    EXPECT_EQ(line.kid, 72);
    EXPECT_EQ(line.NAME, QStringLiteral("Отлив"));
    EXPECT_EQ(line.p1, QStringLiteral("1200"));
    EXPECT_EQ(line.p2, QStringLiteral("белый"));
    EXPECT_EQ(line.uprms, QStringLiteral("A=1"));
    EXPECT_EQ(line.par1, 1.5);
    EXPECT_EQ(line.par3, 3);
    EXPECT_EQ(line.col, 2);
    EXPECT_EQ(line.price, 120.5);
    // Offer rows follow the accessories in the same list. Kind goes to nok, KindID to kid and the
    // quantity text to p1; what an offer row does not have stays empty or 0, except col, which is
    // 1.
    const WriterAccessory &bar = Snapshot.AccessorySnapshot[2];
    EXPECT_EQ(bar.nok, OfferMatRecord::GlazingBar);
    EXPECT_EQ(bar.kid, 5);
    EXPECT_EQ(bar.NAME, QStringLiteral("Шпросс26"));
    EXPECT_EQ(bar.p1, QStringLiteral("2.4 м"));
    EXPECT_EQ(bar.p2, QString());
    EXPECT_EQ(bar.par1, 0);
    EXPECT_EQ(bar.col, 1);
    EXPECT_EQ(bar.price, 96);

    ASSERT_EQ(Snapshot.FrameSnapshot.size(), 2u);
    EXPECT_EQ(Snapshot.FrameSnapshot[0].H, 1400);
    EXPECT_EQ(Snapshot.FrameSnapshot[0].W, 1200);
    EXPECT_EQ(Snapshot.FrameSnapshot[1].NOR, 2);
    EXPECT_EQ(Snapshot.FrameSnapshot[1].CU, 1);

    EXPECT_EQ(Snapshot.ModelScale, 2.5);
    QStringList rows;
    for (const WriterExtraProfile &p : Snapshot.ExtraProfileSnapshot)
        rows << QStringLiteral("%1 %2 %3,%4-%5,%6 %7 %8/%9 [%10]")
                    .arg(p.ztype)
                    .arg(p.name)
                    .arg(p.x1)
                    .arg(p.y1)
                    .arg(p.x2)
                    .arg(p.y2)
                    .arg(p.l)
                    .arg(p.price)
                    .arg(p.pricem)
                    .arg(p.ID);
    // Rows from SProfile come first with ztype 1, then those from AProfile with ztype 2.
    EXPECT_EQ(rows, QStringList({"1 SP30 1,2-3,4 1200 40/4 [E7, E8]", "1 SP31 1,2-3,4 600 0/0 []",
                                 "2 R20 0,0-0,0 1400 0/0 []"}));
}

// Checked before a writer exists.
TEST_F(WriterSnapshotTest, MorePanesOrAccessoryRowsThanTheWriterTakesEndTheSave)
{
    SetPanes(100);
    EXPECT_NO_THROW(StorePanesForWriter(Snapshot, Calc(), Record));
    SetPanes(101);
    EXPECT_THROW(StorePanesForWriter(Snapshot, Calc(), Record), ERangeError);
    // The refused call leaves the 100 panes of the previous one in place.
    EXPECT_EQ(Snapshot.PaneSnapshot.size(), 100u);

    OfferMatTable offer;
    // Fills the offer table to its capacity of 1000 rows, which is just what the writer takes.
    // Offer rows and accessories share that bound, so one accessory more brings the sum to 1001
    // and is refused.
    for (int i = 0; i < OfferMatTable::Capacity; ++i)
        offer.Add(OfferRow(QStringLiteral("Товар"), QStringLiteral("1"), 1, OfferMatRecord::Material, 3));
    ModelFileGlobals model;
    EXPECT_NO_THROW(StoreAccessoriesForWriter(Snapshot, Calc(), offer, model));
    AddAccessory(QStringLiteral("Подоконник"), 71, 350);
    EXPECT_THROW(StoreAccessoriesForWriter(Snapshot, Calc(), offer, model), ERangeError);
    EXPECT_EQ(Snapshot.AccessorySnapshot.size(), 1000u);
}

} // namespace

namespace {

// The hand-over of the fixture's base window as the calculation left it.
TEST(SaveOfTheBaseWindowTest, TakesThePaneTheFrameAndTheBarTypesOfTheCalculation)
{
    CalcFixture fixture;
    FixtureCalculation calculation(fixture);
    calculation.Calculate(fixture.RaiseModel(QStringLiteral("base_window")));
    // The steps below read what the calculation left in Calc(), so the test stops here if no
    // current result exists.
    ASSERT_TRUE(Calc().CalcCurrent);
    WriterSnapshot snapshot;
    TECXMLParser record;

    // A reference, because the copy renumbers the list it is given and needs the original, not a
    // temporary.
    MaterialList &lines = Calc().CalcSpisok;
    CopySpisokToSaveBuffer(snapshot, 0, lines, Calc());
    const MaterialList &buffer = snapshot.SpecBuffers[0];
    ASSERT_EQ(buffer.Last, lines.Last);
    int bars = 0;
    for (int i = 0; i <= buffer.Last; ++i) {
        const matlist &line = buffer.Rows[size_t(i)];
        // The walk lists the direction code of each element in ptypes.
        const QString type = line.ptypes.section(QLatin1Char(','), 0, 0).trimmed();
        // toInt gives 0 for an empty or non-numeric entry, which agrees with the 0 the copy stores
        // for a line without a known bar.
        EXPECT_EQ(line.tn1, type.toInt()) << line.prof.toStdString() << " " << line.pid.toStdString();
        bars += line.tn1 != 0;
    }
    // Without this check the loop would also pass if each line had type 0 on both sides.
    EXPECT_GT(bars, 0);

    StorePanesForWriter(snapshot, Calc(), record);
    ASSERT_EQ(snapshot.PaneSnapshot.size(), 1u);
    EXPECT_EQ(snapshot.PaneSnapshot[0].Flag, 1);
    EXPECT_EQ(snapshot.PaneSnapshot[0].name, QStringLiteral("4-16-4"));
    EXPECT_EQ(snapshot.PaneSnapshot[0].w, 960);
    EXPECT_EQ(snapshot.PaneSnapshot[0].h, 1160);

    // An empty offer and an empty model leave the frames as the only part with content, so any
    // accessory row would have to come from the fixture itself.
    StoreAccessoriesForWriter(snapshot, Calc(), OfferMatTable(), ModelFileGlobals());
    ASSERT_EQ(snapshot.FrameSnapshot.size(), 1u);
    EXPECT_EQ(snapshot.FrameSnapshot[0].NOR, 1);
    EXPECT_EQ(snapshot.FrameSnapshot[0].H, 1400);
    EXPECT_EQ(snapshot.FrameSnapshot[0].W, 1200);
    EXPECT_TRUE(snapshot.AccessorySnapshot.empty());
}

} // namespace
