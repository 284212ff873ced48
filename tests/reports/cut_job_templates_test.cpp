// The built-in templates of a cut job on the fixture's first order: the cut
// report, the final cut report, the cutting and reinforcement work orders,
// the fittings cutting and the labels of the pieces; and the waste of the
// stored cut jobs over a period.

#include "designed_reports_support.h"

#include "calc/matlist/form4.h"
#include "data/all_or_nothing.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_statement.h"
#include "platform/message_dialog.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report.h"
#include "platform/report/report_painter.h"
#include "platform/script/script_engine.h"
#include "offers/cut_jobs.h"
#include "reports/barcode_texts.h"
#include "reports/report_start.h"
#include "reports/ui/reports_f.h"

#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <QtMath>

#include <algorithm>

namespace {

// A label's frame and barcode as a scanner crosses them on paper at 1200
// dots an inch: the clear runs between the frame's lines and the symbol, and
// the symbol's narrowest bar or space, which is one module. Pixels.
struct LabelScan {
    int LeftQuiet = 0;
    int RightQuiet = 0;
    int Module = 0;
};

LabelScan ScanLabel(const PreparedPage &Page, const QRectF &Frame, const PreparedObject &Code)
{
    constexpr double Scale = 1200.0 / 96;
    // through the bars, above the human-readable line
    const double y = Code.Rect.top() + Code.Rect.height() / 3;
    QImage row(qCeil(Page.Size.width() * Scale), 1, QImage::Format_Grayscale8);
    row.fill(Qt::white);
    {
        QPainter painter(&row);
        painter.translate(0, -y * Scale);
        PaintPage(painter, Page, Scale);
    }
    // the dark runs from just left of the frame to just right of it
    QList<std::pair<int, int>> dark; // [start, end)
    const uchar *pixels = row.constScanLine(0);
    const int from = qMax(0, qFloor((Frame.left() - 2) * Scale));
    const int to = qMin(row.width(), qCeil((Frame.right() + 2) * Scale));
    for (int x = from; x < to; ++x) {
        if (pixels[x] >= 128)
            continue;
        if (!dark.isEmpty() && dark.last().second == x)
            ++dark.last().second;
        else
            dark.append({x, x + 1});
    }
    LabelScan scan;
    if (dark.size() < 4) {
        ADD_FAILURE() << "no symbol between the frame's lines";
        return scan;
    }
    scan.LeftQuiet = dark[1].first - dark[0].second;
    scan.RightQuiet = dark.last().first - dark[dark.size() - 2].second;
    scan.Module = row.width();
    for (qsizetype i = 1; i + 1 < dark.size(); ++i) {
        scan.Module = qMin(scan.Module, dark[i].second - dark[i].first);
        if (i + 2 < dark.size())
            scan.Module = qMin(scan.Module, dark[i + 1].first - dark[i].second);
    }
    return scan;
}

// A job document of the batch "Партия 12-03", of the orders it names.
TXMLItem *StartJobDocument(const QString &Orders = QString())
{
    TECXMLParser &job = OptResultDoc();
    job.Clear();
    job.Root()->SetName(QStringLiteral("OptResult"));
    TXMLItem *settings = job.Root()->NamedItem(QStringLiteral("Settings"));
    settings->NamedItem(QStringLiteral("PartName"))->SetText(QStringLiteral("Партия 12-03"));
    if (!Orders.isEmpty())
        settings->NamedItem(QStringLiteral("SelectedOffers"))->SetText(Orders);
    return job.Root()->NamedItem(QStringLiteral("OptData"));
}

// A white profile the job cuts; its bars go into the item returned.
TXMLItem *AddJobProfile(TXMLItem *Data, int ID, const char *Name)
{
    TXMLItem *item = Data->New();
    item->NamedItem(QStringLiteral("ID"))->SetAsInteger(ID);
    item->NamedItem(QStringLiteral("Name"))->SetText(QString::fromUtf8(Name));
    item->NamedItem(QStringLiteral("Color_Name"))->SetText(QStringLiteral("белый"));
    item->NamedItem(QStringLiteral("Color_Side"))->SetText(QString());
    return item->NamedItem(QStringLiteral("Bars"));
}

void AddJobBar(TXMLItem *Bars, int Length, int Type, const char *Pieces, int Rec1)
{
    TXMLItem *item = Bars->New();
    item->NamedItem(QStringLiteral("QTY"))->SetAsInteger(1);
    item->NamedItem(QStringLiteral("Length"))->SetAsInteger(Length);
    item->NamedItem(QStringLiteral("TYPE"))->SetAsInteger(Type);
    item->NamedItem(QStringLiteral("Pieces"))->SetText(QString::fromUtf8(Pieces));
    item->NamedItem(QStringLiteral("RecLength1"))->SetAsInteger(Rec1);
    item->NamedItem(QStringLiteral("RecLength2"))->SetAsInteger(0);
}

// The job document of the cut: the white frame profile from two new bars
// and a stock bar, the white sash profile from one new bar.
void SetJobDocument()
{
    TXMLItem *data = StartJobDocument();
    TXMLItem *frame = AddJobProfile(data, 601, "R60");
    AddJobBar(frame, 6000, 0, "1416, 1416, 1216, 1216", 600);
    AddJobBar(frame, 6000, 0, "1216, 1216, 1216, 1216", 1000);
    AddJobBar(frame, 2500, 1, "1216, 1216", 0);
    AddJobBar(AddJobProfile(data, 602, "S70"), 6000, 0, "1330, 1330, 1130, 1130", 1000);
}

struct MaterialRow {
    int Position; // index in the first order
    int ID;
    const char *Name, *Group, *Unit, *Colour;
    double Value;
    int Qty;
    double A1, A2;
    const char *Bars = ""; // the bar part of each piece's element
};

// The job's material rows as its snapshot keeps them: the first position's
// (2 windows) frame, sash, reinforcement and fittings; the second position's
// (3 impost windows) frame bottoms, reinforcement without a material group and
// fittings, and an oak frame, which this job does not cut. A profile piece's
// element repeats for each product, the bottoms' two elements of a product
// side by side.
const MaterialRow JobRows[] = {
    {0, 601, "R60", "Профиль", "м", "белый", 1416, 2, 45, 45, "1, 1"},
    {0, 601, "R60", "Профиль", "м", "белый", 1216, 2, 45, 45, "2, 2"},
    {0, 602, "S70", "Профиль", "м", "белый", 1330, 2, 45, 45, "5, 5"},
    {0, 602, "S70", "Профиль", "м", "белый", 1130, 2, 45, 45, "6, 6"},
    {0, 701, "Армирование 1,5 мм", "Армирование", "м", "", 1380, 2, 90, 90},
    {0, 701, "Армирование 1,5 мм", "Армирование", "м", "", 1180, 2, 90, 90},
    {0, 801, "Ручка", "Фурнитура", "шт", "", 1, 1, 0, 0},
    {0, 802, "Штанга привода", "Фурнитура", "м", "", 980, 1, 90, 90},
    {1, 601, "R60", "Профиль", "м", "золотой дуб", 1416, 2, 45, 45, "1, 1"},
    {1, 601, "R60", "Профиль", "м", "белый", 1216, 6, 45, 67.5, "2, 3, 2, 3, 2, 3"},
    {1, 701, "Армирование 1,5 мм", "", "м", "", 1180, 3, 90, 90},
    {1, 802, "Штанга привода", "Фурнитура", "м", "", 480, 3, 90, 90},
};

// A bar of a stored cut job: its length, pieces and offcut.
struct StoredBar {
    int Length;
    const char *Pieces;
    int Offcut;
};

// Stores a cut job dated When of white profiles, one of each bar.
void StoreCutJob(FbTransaction &Cutting, int ID, const char *Name, const QDateTime &When,
                 const QList<std::pair<const char *, QList<StoredBar>>> &Profiles)
{
    TECXMLParser document;
    document.Root()->SetName(QStringLiteral("OptResult"));
    TXMLItem *data = document.Root()->NamedItem(QStringLiteral("OptData"));
    for (const auto &[profile, bars] : Profiles) {
        TXMLItem *item = data->New();
        item->NamedItem(QStringLiteral("Name"))->SetText(QString::fromUtf8(profile));
        item->NamedItem(QStringLiteral("Color_Name"))->SetText(QStringLiteral("белый"));
        for (const StoredBar &bar : bars) {
            TXMLItem *b = item->NamedItem(QStringLiteral("Bars"))->New();
            b->NamedItem(QStringLiteral("QTY"))->SetAsInteger(1);
            b->NamedItem(QStringLiteral("Length"))->SetAsInteger(bar.Length);
            b->NamedItem(QStringLiteral("Pieces"))->SetText(QString::fromUtf8(bar.Pieces));
            b->NamedItem(QStringLiteral("RecLength1"))->SetAsInteger(bar.Offcut);
        }
    }
    CommitAllOrNothing(Cutting, [&] {
        FbExecute(Cutting, QStringLiteral("insert into cuts (id, pid, sn, name, zdate, b1) values (?, 1, ?, ?, ?, ?)"),
                  {ID, ID, QString::fromUtf8(Name), When,
                   document.SaveToBytesCompressed(CutJobStartKey, CutJobMultKey, CutJobAddKey)});
    });
}

class CutJobTemplatesTest : public DesignedReportsTest {
protected:
    static int Order() { return DesignedReportsWorld::OrderIDs().first(); }
    static int Position(int Index) { return World().PositionIDs(Order()).at(Index); }

    static void SetUpTestSuite()
    {
        DesignedReportsTest::SetUpTestSuite();
        SetJobDocument();
        // on the first day of the waste test's period and the day after its last
        FbTransaction &cutting = World().Module().Module().Transaction(dbCutting);
        StoreCutJob(cutting, 9001, "Раскрой 3 марта", QDateTime(QDate(2026, 3, 3), QTime(7, 30)),
                    {{"R60", {{6000, "1416, 1416, 1216, 1216", 600}}},
                     {"S70", {{6000, "1330, 1330, 1130, 1130", 1000}}}});
        StoreCutJob(cutting, 9002, "Раскрой 16 марта", QDateTime(QDate(2026, 3, 16), QTime(8, 0)),
                    {{"R60", {{6000, "2900, 2900", 0}}}});
        FillJobRows();
    }
    // The job's material rows, and none else.
    static void FillJobRows()
    {
        EmptyClientDataSet(*World().Module().calculationU_buffer);
        for (const MaterialRow &row : JobRows)
            AppendMaterialRow(Order(), Position(row.Position), row);
    }
    static void AppendMaterialRow(int OrderID, int PositionID, const MaterialRow &Row)
    {
        DataSet &rows = *World().Module().calculationU_buffer;
        AppendRecord(rows, [&] {
            const auto set = [&rows](const char *Name, const QVariant &Value) {
                rows.FieldByName(QLatin1String(Name))->SetValue(Value);
            };
            set("OID", OrderID);
            set("CID", PositionID);
            set("ID", Row.ID);
            set("NAME", QString::fromUtf8(Row.Name));
            set("matgroup", QString::fromUtf8(Row.Group));
            set("EDIZM", QString::fromUtf8(Row.Unit));
            set("ColorName", QString::fromUtf8(Row.Colour));
            set("VALUE", Row.Value);
            set("QTY", Row.Qty);
            set("A1", Row.A1);
            set("A2", Row.A2);
            // element names as the calculation writes them: the position in base 36, "_", the bar part
            QString position;
            IntToBase36(1, position, PositionID);
            QStringList elements;
            for (const QString &bar : QString::fromUtf8(Row.Bars).split(QStringLiteral(", "), Qt::SkipEmptyParts))
                elements << position + QLatin1Char('_') + bar;
            set("IDS", elements.join(QStringLiteral(", ")));
        });
    }
    static void TearDownTestSuite()
    {
        OptResultDoc().Clear();
        FbTransaction &cutting = World().Module().Module().Transaction(dbCutting);
        CommitAllOrNothing(cutting,
                           [&] { FbExecute(cutting, QStringLiteral("delete from cuts where id in (9001, 9002)")); });
        EmptyClientDataSet(*World().Module().calculationU_buffer);
        DesignedReportsTest::TearDownTestSuite();
    }

    // Prepared with the job's orders selected (the fixture's order unless
    // given), as the job's report run selects them, and printed on a fixed day.
    const PreparedReport &Prepare(const QString &Code, const QList<int> &Orders = {})
    {
        World().SelectOrders(Orders.isEmpty() ? QList<int>{Order()} : Orders);
        ScriptEngine &engine = World().Form().Host().BrelmoxReport().Engine();
        engine.SetVariable(QStringLiteral("Date"), ScriptValue(ScriptDate{ScriptDateFromQDateTime(
                                                       QDate(2026, 3, 12).startOfDay())}));
        return World().Prepare(Code);
    }
    // The waste over the period the user answers, From to To; an empty
    // answer cancels the question.
    const PreparedReport &PrepareWaste(const QString &From, const QString &To)
    {
        QStringList answers{From, To};
        const InputQueryHandler previous =
            SetInputQueryHandler([&answers](const QString &, const QString &, QString &Value) {
                Value = answers.takeFirst();
                return !Value.isEmpty();
            });
        const auto restore = qScopeGuard([previous] { SetInputQueryHandler(previous); });
        return Prepare(QStringLiteral("xx11"));
    }
};

TEST_F(CutJobTemplatesTest, EachTemplatePrintsAsItsGoldens)
{
    for (const char *code : {"40", "44", "45", "51", "52", "53"}) {
        SCOPED_TRACE(code);
        const PreparedReport &pages = Prepare(QLatin1String(code));
        ASSERT_GE(pages.PageCount(), 1);
        ExpectTemplateGoldens(QLatin1String(code), pages);
    }
}

// Bars, metres, offcuts and waste per profile and colour, the waste counted
// on the pieces' metres: R60 takes 14.5 m for 12.56 m of pieces and 1.6 m of
// offcuts, S70 6 m for 4.92 m and 1 m.
TEST_F(CutJobTemplatesTest, CutReportSumsTheBarsOfEachProfile)
{
    const PreparedReport &pages = Prepare(QStringLiteral("40"));
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("Job")), QStringList{QStringLiteral("Задание: Партия 12-03")});
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("Cell1")), (QStringList{"R60", "S70"}));
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("Cell3")), (QStringList{"2", "1"}));
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("Cell4")), (QStringList{"1", "0"}));
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("Cell5")), (QStringList{"14.500", "6.000"}));
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("Cell6")), (QStringList{"10", "4"}));
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("Cell7")), (QStringList{"12.560", "4.920"}));
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("Cell9")), (QStringList{"1.600", "1.000"}));
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("Cell10")), (QStringList{"0.340", "0.080"}));
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("Cell11")), (QStringList{"2.71", "1.63"}));
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("Total5")), QStringList{QStringLiteral("20.500")});
    // (20.5 - 2.6) / 17.48: the job's waste, not the mean of the profiles'
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("Total11")), QStringList{QStringLiteral("2.40")});

    const PreparedReport &summary = Prepare(QStringLiteral("52"));
    EXPECT_EQ(PrintedTexts(summary, QStringLiteral("Total4")), QStringList{QStringLiteral("20.500")});
    EXPECT_EQ(PrintedTexts(summary, QStringLiteral("Total5")), QStringList{QStringLiteral("17.480")});
    EXPECT_EQ(PrintedTexts(summary, QStringLiteral("Total7")), QStringList{QStringLiteral("2.40")});
    EXPECT_EQ(PrintedTexts(summary, QStringLiteral("Orders")), QStringList{QStringLiteral("Заказы: 101")});
}

// The cut report's column titles fit their cells in every language of the
// program.
TEST_F(CutJobTemplatesTest, CutReportTitlesFitTheirCellsInEveryLanguage)
{
    const auto russian = qScopeGuard([] { SetCurrentLanguage(QStringLiteral("ru")); });
    for (const char *language : {"ru", "ua", "en", "de", "it", "pl"}) {
        SetCurrentLanguage(QLatin1String(language));
        const PreparedReport &pages = Prepare(QStringLiteral("40"));
        int titles = 0;
        for (const PreparedObject &memo : pages.Page(0).Objects) {
            if (!memo.Name.startsWith(QLatin1String("Head")))
                continue;
            ++titles;
            EXPECT_TRUE(HoldsItsText(memo)) << language << ": " << memo.Text.toStdString();
        }
        EXPECT_EQ(titles, 11) << language;
    }
}

// The work order lists each piece the job cuts under its profile; the oak
// frame of the second window is not this job's.
TEST_F(CutJobTemplatesTest, WorkOrdersListTheJobsPieces)
{
    const PreparedReport &cutting = Prepare(QStringLiteral("53"));
    EXPECT_EQ(PrintedTexts(cutting, QStringLiteral("ProfileName")), (QStringList{"R60  белый", "S70  белый"}));
    EXPECT_EQ(PrintedTexts(cutting, QStringLiteral("ProfileBars")),
              (QStringList{"Хлысты, мм: 1 × 6000, 1 × 6000, 1 × 2500", "Хлысты, мм: 1 × 6000"}));
    EXPECT_EQ(PrintedTexts(cutting, QStringLiteral("Cell3")), (QStringList{"1416", "1216", "1216", "1330", "1130"}));
    EXPECT_EQ(PrintedTexts(cutting, QStringLiteral("Cell4")).at(2), QStringLiteral("45° / 67.5°"));
    EXPECT_EQ(PrintedTexts(cutting, QStringLiteral("ProfileTotal")), (QStringList{"10", "4"}));

    const PreparedReport &reinforcement = Prepare(QStringLiteral("44"));
    EXPECT_EQ(PrintedTexts(reinforcement, QStringLiteral("MaterialName")).size(), 1);
    EXPECT_EQ(PrintedTexts(reinforcement, QStringLiteral("Cell4")), (QStringList{"1380", "1180", "1180"}));
    EXPECT_EQ(PrintedTexts(reinforcement, QStringLiteral("MaterialMetres")), QStringList{QStringLiteral("8.660")});

    // fittings counted in pieces are not cut
    const PreparedReport &fittings = Prepare(QStringLiteral("51"));
    EXPECT_EQ(PrintedTexts(fittings, QStringLiteral("MaterialName")), QStringList{QStringLiteral("Штанга привода  ")});
    EXPECT_EQ(PrintedTexts(fittings, QStringLiteral("Cell5")), (QStringList{"1", "3"}));
    EXPECT_EQ(PrintedTexts(fittings, QStringLiteral("MaterialMetres")), QStringList{QStringLiteral("2.420")});
}

// Two jobs of one batch whose material rows hold both orders, as the
// batch's rows do: the first job cuts four frame pieces of the first order
// from one bar, the second four of the second order, one of whose lengths
// the first order has too. Each work order lists its own pieces only, as
// many as its bars take and report 40 counts.
TEST_F(CutJobTemplatesTest, EachJobOfABatchListsOnlyItsOwnPieces)
{
    const int second = DesignedReportsWorld::OrderIDs().at(1);
    const int secondPosition = World().PositionIDs(second).first();
    for (const MaterialRow &row : {MaterialRow{0, 601, "R60", "Профиль", "м", "белый", 1216, 2, 45, 45},
                                   MaterialRow{0, 601, "R60", "Профиль", "м", "белый", 900, 2, 45, 45}})
        AppendMaterialRow(second, secondPosition, row);
    const auto restore = qScopeGuard([] {
        FillJobRows();
        SetJobDocument();
    });
    const struct {
        int Order;
        const char *Pieces;
        QStringList Lengths, Counts;
    } jobs[] = {
        {Order(), "1416, 1416, 1216, 1216", {"1416", "1216"}, {"2", "2"}},
        {second, "1216, 1216, 900, 900", {"1216", "900"}, {"2", "2"}},
    };
    for (const auto &job : jobs) {
        SCOPED_TRACE(job.Order);
        AddJobBar(AddJobProfile(StartJobDocument(QString::number(job.Order)), 601, "R60"), 6000, 0, job.Pieces, 0);
        const PreparedReport &work = Prepare(QStringLiteral("53"), {job.Order});
        EXPECT_EQ(PrintedTexts(work, QStringLiteral("Cell1")), QStringList(2, QString::number(job.Order)));
        EXPECT_EQ(PrintedTexts(work, QStringLiteral("Cell3")), job.Lengths);
        EXPECT_EQ(PrintedTexts(work, QStringLiteral("Cell5")), job.Counts);
        EXPECT_EQ(PrintedTexts(work, QStringLiteral("ProfileBars")), QStringList{QStringLiteral("Хлысты, мм: 1 × 6000")});
        const QStringList pieces = PrintedTexts(work, QStringLiteral("ProfileTotal"));
        const PreparedReport &cut = Prepare(QStringLiteral("40"), {job.Order});
        EXPECT_EQ(PrintedTexts(cut, QStringLiteral("Cell3")), QStringList{QStringLiteral("1")});
        EXPECT_EQ(pieces, PrintedTexts(cut, QStringLiteral("Cell6")));
        EXPECT_EQ(pieces, QStringList{QStringLiteral("4")});
    }
}

// One label a piece; each barcode passes the barcode station's check and
// reads back as the station reads it: the piece's position, its element's
// bar part and the product copy, so no two pieces share a code. A row that
// names no element (a bead) prints no code rather than another piece's, and
// so does the reinforcement cut for a frame piece, which carries the frame
// piece's element and is shorter.
TEST_F(CutJobTemplatesTest, PieceLabelsNameTheirPieces)
{
    const PreparedReport &pages = Prepare(QStringLiteral("45"));
    const QStringList codes = PrintedTexts(pages, QStringLiteral("Code"));
    QStringList read;
    for (const QString &text : codes) {
        QString position, bar, copy;
        DecodeBarCode(CheckedBarCode(text), position, bar, copy);
        read << QStringLiteral("%1/%2/%3")
                    .arg(World().PositionIDs(Order()).indexOf(int(Base36ToInt(position))))
                    .arg(bar)
                    .arg(Base36ToInt(copy));
    }
    EXPECT_EQ(read, (QStringList{"0/1/1", "0/1/2", "0/2/1", "0/2/2", "0/5/1", "0/5/2", "0/6/1", "0/6/2",
                                 "1/2/1", "1/3/1", "1/2/2", "1/3/2", "1/2/3", "1/3/3"}));
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("Length")).first(), QStringLiteral("1416 мм"));

    AppendMaterialRow(Order(), Position(0), {0, 601, "R60", "Профиль", "м", "белый", 900, 1, 45, 45});
    AppendMaterialRow(Order(), Position(0),
                      {0, 701, "Армирование 1,5 мм", "Армирование", "м", "белый", 1316, 2, 90, 90, "1, 1"});
    AddJobProfile(OptResultDoc().Root()->NamedItem(QStringLiteral("OptData")), 701, "Армирование 1,5 мм");
    const auto restore = qScopeGuard([] {
        FillJobRows();
        SetJobDocument();
    });
    const PreparedReport &unnamed = Prepare(QStringLiteral("45"));
    EXPECT_EQ(PrintedTexts(unnamed, QStringLiteral("Length")).mid(14),
              (QStringList{"900 мм", "1316 мм", "1316 мм"}));
    EXPECT_EQ(PrintedTexts(unnamed, QStringLiteral("Code")).mid(14), QStringList(3, QString()));
    EXPECT_EQ(PrintedTexts(unnamed, QStringLiteral("Code")).mid(0, 14), codes);
}

// Cut along its frame, a label keeps ten modules of white on either side of
// its barcode, the quiet zone a scanner needs: with the codes it printed and
// with the shortest code a piece can carry, whose modules are the widest.
TEST_F(CutJobTemplatesTest, PieceLabelsKeepTheBarcodesQuietZoneInsideTheirFrames)
{
    const PreparedReport &pages = Prepare(QStringLiteral("45"));
    const PreparedPage &page = pages.Page(0);
    const QString shortest = IDToBarCodeCRC(QStringLiteral("1_1"), 1);
    ASSERT_EQ(shortest.size(), 5);
    int labels = 0;
    for (const PreparedObject &code : page.Objects) {
        if (code.Kind != ReportObjectKind::Barcode)
            continue;
        const auto frame = std::find_if(page.Objects.begin(), page.Objects.end(), [&code](const PreparedObject &o) {
            return o.Kind == ReportObjectKind::Shape && o.BandIndex == code.BandIndex;
        });
        ASSERT_NE(frame, page.Objects.end());
        ++labels;
        for (const QString &text : {code.Text, shortest}) {
            SCOPED_TRACE(text.toStdString());
            PreparedPage label = page;
            label.Objects = {*frame, code};
            label.Objects.last().Text = text;
            const LabelScan scan = ScanLabel(label, frame->Rect, label.Objects.last());
            ASSERT_GT(scan.Module, 3);
            EXPECT_GE(scan.LeftQuiet, 10 * scan.Module);
            EXPECT_GE(scan.RightQuiet, 10 * scan.Module);
        }
    }
    EXPECT_EQ(labels, 14);
}

// A job of the period's first day is in it, one of the day after its end
// is not; the period's waste is that of all its metres: (12 - 1.6) / 10.184.
TEST_F(CutJobTemplatesTest, WasteOverAPeriodSumsItsStoredJobs)
{
    const PreparedReport &pages = PrepareWaste(QStringLiteral("03.03.2026"), QStringLiteral("15.03.2026"));
    ExpectTemplateGoldens(QStringLiteral("xx11"), pages);
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("Period")),
              QStringList{QStringLiteral("Период: с 03.03.2026 по 15.03.2026")});
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("CellDate")), (QStringList{"03.03.2026", "03.03.2026"}));
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("CellJob")), (QStringList{"Раскрой 3 марта", "Раскрой 3 марта"}));
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("Cell1")), (QStringList{"R60", "S70"}));
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("Cell4")), (QStringList{"6.000", "6.000"}));
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("Cell5")), (QStringList{"5.264", "4.920"}));
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("Cell7")), (QStringList{"0.136", "0.080"}));
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("Cell8")), (QStringList{"2.58", "1.63"}));
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("Total4")), QStringList{QStringLiteral("12.000")});
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("Total7")), QStringList{QStringLiteral("0.216")});
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("Total8")), QStringList{QStringLiteral("2.12")});
    EXPECT_EQ(PrintedTexts(pages, QStringLiteral("Empty")), QStringList{QString()});

    // a cancelled question prints no job, not even those loaded before
    const PreparedReport &cancelled = PrepareWaste(QStringLiteral("03.03.2026"), QString());
    EXPECT_EQ(PrintedTexts(cancelled, QStringLiteral("Empty")), QStringList{QStringLiteral("Период не задан")});
    EXPECT_TRUE(PrintedTexts(cancelled, QStringLiteral("Cell1")).isEmpty());

    const PreparedReport &empty = PrepareWaste(QStringLiteral("01.04.2026"), QStringLiteral("30.04.2026"));
    EXPECT_EQ(PrintedTexts(empty, QStringLiteral("Empty")),
              QStringList{QStringLiteral("За период нет заданий на порезку")});
    EXPECT_TRUE(PrintedTexts(empty, QStringLiteral("Cell1")).isEmpty());
}

} // namespace
