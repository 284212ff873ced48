#include "pricing/saving/save_record.h"

#include "pricing_test_support.h"

#include "calc/state/calc_state.h"
#include "data/matlist.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/utils/picture_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QImage>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// id, qty, znach, mat_type.
matlist Line(int ID, int Qty, double Znach, double MatType = 1000)
{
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
    TXMLItem *section = Doc.Root()->NamedItem(Section);
    QStringList values;
    for (int i = 0; i < section->Count(); ++i)
        values << section->SubItems(i)->NamedItem(Field)->Text();
    return values;
}

// The NPOS children, 0 when the element is absent.
int PieceCount(TECXMLParser &Doc)
{
    const int at = Doc.Root()->IndexOfName(QStringLiteral("NPOS"));
    return at < 0 ? 0 : Doc.Root()->SubItems(at)->Count();
}

class SaveRecordTest : public PanelTest {
protected:
    SaveRecordTest()
    {
        for (const char *name : {"ID", "POSNO", "GOOD_ID", "ComplList"})
            nvpos.FieldDefs().Add(QString::fromLatin1(name), FieldType::Integer);
        nvpos.FieldDefs().Add(QStringLiteral("NAME"), FieldType::WideString, 80);
        nvpos.CreateDataSet();
        SetArea(QStringLiteral("1.4"));
    }

    void SetLines(const std::vector<matlist> &Lines)
    {
        MaterialList &list = Calc().CalcSpisok;
        list.Rows = Lines;
        list.Rows.resize(Lines.size() + 10);
        list.Last = int(Lines.size()) - 1;
    }
    const matlist &LineAt(int i) const { return Calc().CalcSpisok.Rows[size_t(i)]; }

    void AddNumberedPosition(int PosNo, int GoodID, int ComplList)
    {
        AppendRecord(nvpos, [&] {
            nvpos.FieldByName(QStringLiteral("ID"))->SetAsInteger(nvpos.RecordCount() + 1);
            nvpos.FieldByName(QStringLiteral("POSNO"))->SetAsInteger(PosNo);
            nvpos.FieldByName(QStringLiteral("GOOD_ID"))->SetAsInteger(GoodID);
            nvpos.FieldByName(QStringLiteral("ComplList"))->SetAsInteger(ComplList);
        });
    }

    void SetParam(const QString &Name, const QString &Value)
    {
        Calc().CalcXML.Root()->NamedItem(QStringLiteral("Params"))->NamedItem(Name)->NamedItem(QStringLiteral("Value"))
            ->SetText(Value);
    }
    void SetArea(const QString &Area) { SetParam(QStringLiteral("Площадь"), Area); }

    void AddArc(const QString &Name, double L, double R, double A, const QImage &Picture)
    {
        DataSet &arcs = Fixture.Set(QStringLiteral("constructions_arc"));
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
        if (!Calc().MachiningElementNames.contains(Element))
            Calc().MachiningElementNames << Element;
        TXMLItem *op = Calc().MachiningOpsDoc.Root()->NamedItem(Element)->New(QStringLiteral("Item"));
        op->NamedItem(QStringLiteral("ID"))->SetAsInteger(ID);
        op->NamedItem(QStringLiteral("X"))->SetAsFloat(X);
    }

    void Build(int ConstructionQty = 1, bool ArcsOn = false, bool OperationsOn = false)
    {
        BuildConstrSaveRecord(41, 777, Doc, {Calc(), nvpos, ConstructionQty, ArcsOn, OperationsOn});
    }

    DataSet nvpos;
    TECXMLParser Doc;
};

TEST_F(SaveRecordTest, WritesTheIdentityAndClearsWhatWasThere)
{
    Doc.Root()->NamedItem(QStringLiteral("Stale"))->SetText(QStringLiteral("x"));
    SetLines({});
    Build(3);

    QStringList names;
    for (int i = 0; i < Doc.Root()->Count(); ++i)
        names << Doc.Root()->SubItems(i)->Name();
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
    std::vector<matlist> lines = {Line(1, 0, 3, 1), Line(2, 2, 0, 1), Line(3, 0, 0), Line(4, 0, 2.5)};
    for (matlist &line : lines) {
        line.nonstandart = QStringLiteral("Нестандарт");
        line.npos = true;
        line.pid = QStringLiteral("5, 7");
    }
    SetLines(lines);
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
    std::vector<matlist> lines = {Line(1, 1, 2), Line(2, 0, 2), Line(3, 2, 1), Line(4, 1, 1)};
    lines[0].nonstandart = QStringLiteral("Арка");
    lines[1].nonstandart = QStringLiteral("Трапеция");
    lines[2].nonstandart = QStringLiteral("Цвет");
    lines[3].nonstandart = QStringLiteral("арка");
    SetLines(lines);
    Build();

    EXPECT_EQ(ChildNames(Doc, QStringLiteral("NonStandart")), QStringList({QStringLiteral("Арка"), QStringLiteral("Цвет")}));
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

    EXPECT_EQ(ChildNames(Doc, QStringLiteral("NVPOS")),
              QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("6")}));
    EXPECT_EQ(Values(Doc, QStringLiteral("NVPOS"), QStringLiteral("POSNO")),
              QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("6")}));
}

TEST_F(SaveRecordTest, PiecesRunThroughTheElementsAndPieceNumbersOfTheirLine)
{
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
    first.nposno = QStringLiteral("old");
    matlist second = Line(6, 2, 1);
    second.npos = true;
    second.pid = QStringLiteral("A1");
    matlist plain = Line(7, 4, 1); // not numbered
    SetLines({first, plain, second});
    Build();

    EXPECT_EQ(Values(Doc, QStringLiteral("NPOS"), QStringLiteral("IDS")),
              QStringList({"5", "7", "5", "A1", "A1"}));
    EXPECT_EQ(Values(Doc, QStringLiteral("NPOS"), QStringLiteral("CQ")), QStringList({"1", "2", "1", "", ""}));
    EXPECT_EQ(Values(Doc, QStringLiteral("NPOS"), QStringLiteral("GOODS_ID")), QStringList({"5", "5", "5", "6", "6"}));
    EXPECT_EQ(LineAt(0).nposno, QStringLiteral("1,2,3"));
    EXPECT_EQ(LineAt(1).nposno, QString());
    EXPECT_EQ(LineAt(2).nposno, QStringLiteral("4,5"));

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
    const Case cases[] = {
        {QStringLiteral("1"), QStringLiteral("1.4"), true},
        {QStringLiteral("0"), QStringLiteral("0"), true},
        {QString(), QStringLiteral("0.000001"), true},
        {QStringLiteral("0"), QStringLiteral("1.4"), false},
        {QString(), QStringLiteral("0.00001"), false},
    };
    for (const Case &c : cases) {
        matlist line = Line(3, 2, 1);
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
    EXPECT_EQ(Values(Doc, QStringLiteral("ARC"), QStringLiteral("NAME")), QStringList({"A1", "A2"}));
    EXPECT_EQ(Values(Doc, QStringLiteral("ARC"), QStringLiteral("L")), QStringList({"1178.1", "300"}));
    EXPECT_EQ(Values(Doc, QStringLiteral("ARC"), QStringLiteral("R")), QStringList({"750", "200"}));
    EXPECT_EQ(Values(Doc, QStringLiteral("ARC"), QStringLiteral("A")), QStringList({"90", "45.5"}));
    const QStringList images = Values(Doc, QStringLiteral("ARC"), QStringLiteral("IMG"));
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(QByteArray::fromHex(images[0].toLatin1()), "PNG"));
    EXPECT_EQ(stored.size(), picture.size());
    EXPECT_EQ(stored.pixelColor(3, 3), QColor(Qt::red));
    EXPECT_EQ(images[0], images[0].toUpper());
    EXPECT_EQ(images[1], QString());

    Build(1, false, true);
    EXPECT_EQ(ChildNames(Doc, QStringLiteral("ARC")), QStringList({QStringLiteral("-")}));
    EXPECT_EQ(Values(Doc, QStringLiteral("OC"), QStringLiteral("NAME")), QStringList({"E1", "E1", "E2"}));
    EXPECT_EQ(Values(Doc, QStringLiteral("OC"), QStringLiteral("GOODS_ID")), QStringList({"501", "502", "503"}));
    EXPECT_EQ(Values(Doc, QStringLiteral("OC"), QStringLiteral("L")), QStringList({"120.5", "800", "40"}));
}

// Refused before the document is touched: the last save's record stays.
TEST_F(SaveRecordTest, RefusesAnAmountThatIsNoNumberAndMoreArcsThanTheWriterTakes)
{
    SetLines({Line(1, 1, 1)});
    Build();
    const QString before = Doc.Root()->GetAsString();

    matlist bad = Line(8, 2, std::numeric_limits<double>::infinity());
    bad.prof = QStringLiteral("Уплотнитель");
    SetLines({Line(1, 1, 1), bad});
    try {
        Build();
        FAIL() << "an infinite amount was taken";
    } catch (const EConvertError &e) {
        EXPECT_TRUE(e.Summary().contains(QStringLiteral("Уплотнитель"))) << e.Summary().toStdString();
    }
    bad.znach = std::numeric_limits<double>::quiet_NaN();
    SetLines({bad});
    EXPECT_THROW(Build(), EConvertError);
    EXPECT_EQ(Doc.Root()->GetAsString(), before);

    SetLines({Line(1, 1, 1)});
    for (int i = 0; i < 102; ++i)
        AddArc(QStringLiteral("A") + QString::number(i), 10, 10, 10, QImage());
    EXPECT_NO_THROW(Build(1, false, false));
    const QString withoutArcs = Doc.Root()->GetAsString();
    EXPECT_THROW(Build(1, true, false), ERangeError);
    EXPECT_EQ(Doc.Root()->GetAsString(), withoutArcs);
}

} // namespace
