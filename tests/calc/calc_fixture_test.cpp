// The calculation fixture: every file loads, the in-memory sets and the
// databases hold the same rows, the models raise with the counts of the
// fixture's README, and bad input stops the loader naming where.

#include "calc_fixture.h"
#include "fixture_databases.h"
#include "fixture_tables.h"

#include "calc/state/calc_state.h"
#include "calc/datamodule/dmr.h"
#include "calc/stages/glass_units.h"
#include "data/brsrv.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/geometry/contur_geometry.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/data_set_provider.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_connection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Reads the record the set stands on, so a test that cares which row it gets moves the cursor
// first.
QVariant Value(const DataSet &Set, const QString &Field)
{
    return Set.FieldByName(Field)->Value();
}

int Count(TZkImage &Image, int Level, const char *List)
{
    return Image.LevelItem(Level)->NamedItem(QString::fromLatin1(List))->Count();
}

// Turns just EFixtureError into text; another exception escapes and fails the test. If nothing is
// raised, the marker text comes back, which holds none of the parts the tests look for, so a
// missing refusal shows up as a failure.
QString Refusal(const std::function<void()> &action)
{
    try {
        action();
    } catch (const EFixtureError &e) {
        return e.RawMessage();
    }
    return QStringLiteral("(nothing raised)");
}

} // namespace

// Building the fixture is half the test, since the constructor raises when a set or document is
// lacking. The rest reads back samples from each source: tables, settings, documents, panel and
// Config.
TEST(CalcFixture, EveryFileLoadsAndTheEnvironmentIsBound)
{
    CalcFixture fixture;
    CalcEnvironment &environment = fixture.Environment();
    for (const QString &name : CalcEnvironment::DataSetNames())
        EXPECT_TRUE(environment.HasDataSet(name)) << name.toStdString();

    DataSet &profsys = environment.profsys();
    EXPECT_EQ(Value(profsys, QStringLiteral("PROFNAME")).toString(), QStringLiteral("SYS60"));
    EXPECT_EQ(Value(profsys, QStringLiteral("SV")).toDouble(), 3);
    EXPECT_EQ(Value(profsys, QStringLiteral("FFH")).toDouble(), 20);
    EXPECT_EQ(Value(profsys, QStringLiteral("SHWR")).toDouble(), 20);
    // Field types are those of the database: a float column stays a float.
    EXPECT_EQ(profsys.FieldByName(QStringLiteral("SV"))->DataType(), FieldType::Float);
    EXPECT_EQ(fixture.Set(QStringLiteral("goods")).RecordCount(), 13);
    EXPECT_EQ(fixture.Set(QStringLiteral("links")).RecordCount(), 3);
    EXPECT_EQ(environment.articuls().RecordCount(), 6);
    // The constructor does not make curkompl itself, so it has to stand in one of the table files,
    // without rows.
    EXPECT_EQ(environment.curkompl().RecordCount(), 0);
    // The second view of the glass units holds the same rows.
    EXPECT_EQ(environment.panetypes_copy().RecordCount(), environment.panetypes().RecordCount());
    // curarticuls runs in role order.
    environment.curarticuls().First();
    EXPECT_EQ(Value(environment.curarticuls(), QStringLiteral("NART")).toString(), QStringLiteral("R60"));
    environment.curarticuls().Last();
    EXPECT_EQ(Value(environment.curarticuls(), QStringLiteral("NART")).toString(), QStringLiteral("B20F"));

    const CalcSettings &settings = environment.Settings();
    EXPECT_EQ(settings.Integer(4), 400);
    EXPECT_EQ(settings.Float(59), 1.3);
    // Setting numbers are kept apart by type: 59 answers both as a float and as a flag, while 4
    // answers as an integer and raises below when read as a float.
    EXPECT_FALSE(settings.Flag(59));
    EXPECT_EQ(settings.Integers(43), std::make_pair(10000, 10000));
    EXPECT_EQ(settings.Text(1001), QStringLiteral("Изделие"));
    EXPECT_EQ(settings.ModelCoefficient(7), 1.0);
    // A setting the fixture does not give is no silent default.
    EXPECT_THROW(settings.Integer(12345), ERangeError);
    EXPECT_THROW(settings.Float(4), ERangeError);

    EXPECT_EQ(environment.GlobalConfigDoc().Root()->Name(), QStringLiteral("BrelmoxGlobalConfig"));
    EXPECT_EQ(environment.TableCacheDoc().Root()->NamedItem(QStringLiteral("ConstrTypes"))->SubItems(0)->Name(),
              QStringLiteral("Окно"));

    const CalcPanelState &panel = fixture.Panel().State();
    EXPECT_EQ(panel.ProductQty, 1);
    EXPECT_EQ(panel.ProfileSystemPrefix, QStringLiteral("SYS60_"));
    EXPECT_EQ(panel.BeadSlots[SashBead].Object, QStringLiteral("B20S"));
    // The outer parentheses keep the preprocessor from splitting the macro's arguments at the
    // comma inside the braces.
    EXPECT_EQ(panel.ShtulpRightCodes, (QList<int>{2, 12}));
    EXPECT_EQ(panel.otslro, 120);
    EXPECT_EQ(panel.ColorChoice, 1);

    const TXMLItem &config = fixture.Config();
    EXPECT_EQ(config.SubItems(config.IndexOfName(QStringLiteral("R1")))->Text(), QStringLiteral("R60"));
}

// Both variants load over a fixture that is already complete. The table file appends to goods, and
// the panel file changes what it names: ColorChoice goes from the 1 of panel.xml to 3, while
// ProfSysName keeps its value.
TEST(CalcFixture, VariantsAddTheOptionalRootsAndTheLaminatedColour)
{
    CalcFixture fixture;
    fixture.AddTables(QStringLiteral("catalogue_roots.xml"));
    DataSet &goods = fixture.Set(QStringLiteral("goods"));
    for (const char *name : {"Наценки", "Конструкция", "SYS60_Конструкция_Монтаж", "ОконныеЕдиницы", "рама",
                             "створка", "штапик", "SYS60_Стеклопакет", "FURN1_СтворкаВСборе"})
        EXPECT_TRUE(goods.Locate(QStringLiteral("Mat_name"), QString::fromUtf8(name))) << name;

    fixture.LoadPanelVariant(QStringLiteral("panel_laminated.xml"));
    const CalcPanelState &panel = fixture.Panel().State();
    EXPECT_EQ(panel.ColorChoice, 3);
    EXPECT_EQ(panel.ColorCode, 5);
    // What the variant leaves out stays.
    EXPECT_EQ(panel.ProfSysName, QStringLiteral("SYS60"));
}

// One fixture takes the bad files in turn, so a refusal must also leave it fit for the next load.
// The checks look for parts of the message and not its full wording: the file and table, and where
// it applies the field, the value or the row.
TEST(CalcFixture, BadInputStopsTheLoaderNamingTheFileTableAndField)
{
    CalcFixture fixture;
    const struct {
        const char *File;
        QStringList Named;
    } cases[] = {
        {"bad/unknown_table.xml", {QStringLiteral("bad/unknown_table.xml"), QStringLiteral("good")}},
        {"bad/unknown_field.xml",
         {QStringLiteral("bad/unknown_field.xml"), QStringLiteral("goods"), QStringLiteral("Mat_nam")}},
        {"bad/wrong_type.xml",
         {QStringLiteral("bad/wrong_type.xml"), QStringLiteral("goods"), QStringLiteral("Mat_type"),
          QStringLiteral("2,5")}},
        {"bad/bad_row.xml", {QStringLiteral("bad/bad_row.xml"), QStringLiteral("links"), QStringLiteral("Row1")}},
    };
    for (const auto &c : cases) {
        const QString message = Refusal([&] { fixture.AddTables(QString::fromLatin1(c.File)); });
        for (const QString &part : c.Named)
            EXPECT_TRUE(message.contains(part)) << c.File << ": " << message.toStdString();
    }
    // Nothing of a refused row stays behind.
    EXPECT_EQ(fixture.Set(QStringLiteral("goods")).RecordCount(), 13);
    // The record count alone might not show a row still being entered; the Browse state shows that
    // the refused append was not left open.
    EXPECT_EQ(fixture.Set(QStringLiteral("goods")).State(), DataSetState::Browse);

    const QString panel = Refusal([&] { fixture.LoadPanelVariant(QStringLiteral("bad/bad_panel.xml")); });
    EXPECT_TRUE(panel.contains(QStringLiteral("bad/bad_panel.xml")) && panel.contains(QStringLiteral("Qty")))
        << panel.toStdString();
    // The refused panel file leaves Qty at the value it had before.
    EXPECT_EQ(fixture.Panel().State().Qty, 1);
}

// Reads each stored table back over a Firebird connection and compares it with the in-memory set
// row by row. The same fixture rows arrive by two separate paths, and a calculation that reads
// from both needs them to agree on rows, nulls and values.
TEST(CalcFixture, InMemorySetsAndDatabasesHoldTheSameRows)
{
    CalcFixture fixture;
    FixtureDatabases databases;
    for (const FixtureStoredTable &stored : FixtureStoredTables()) {
        // Made anew for each table, because the table's entry names the database file it lies in.
        FbConnection database;
        database.SetDatabaseName(databases.Path(stored.File));
        DataSetProvider provider(database.DefaultTransaction());
        DataSet rows;
        rows.SetProvider(&provider);
        // Table is the name in the database, Set the one in the fixture. Ordering by ID here and
        // indexing the in-memory set by ID below is what makes the rows pair up.
        rows.SetCommandText(QStringLiteral("select * from ") + stored.Table + QStringLiteral(" order by ID"));
        // The query text is set on the data set and not on the provider, so the provider is told
        // to accept it before Open.
        provider.SetAllowCommandText(true);
        rows.Open();
        DataSet &memory = fixture.Set(stored.Set);
        // Replaces the sort order the constructor gave to some sets, for the rest of this
        // fixture's life.
        memory.SetIndexFieldNames(QStringLiteral("ID"));
        // ASSERT and not EXPECT: the walk below tests the end of rows alone, so with unequal
        // counts it would run past the in-memory set's last record or leave some records unseen.
        ASSERT_EQ(rows.RecordCount(), memory.RecordCount()) << stored.Set.toStdString();
        for (rows.First(), memory.First(); !rows.Eof(); rows.Next(), memory.Next()) {
            // Columns are taken from the database side and looked up by name, so the field order
            // need not match. A field that just the in-memory set has is not compared, such as the
            // No that the fixture adds to offers.
            for (int i = 0; i < rows.FieldCount(); ++i) {
                const Field *stored_ = rows.Fields().At(i);
                const QVariant expected = memory.FieldByName(stored_->FieldName())->Value();
                const QVariant actual = stored_->Value();
                const std::string where = QString(stored.Set + QLatin1Char('.') + stored_->FieldName()).toStdString();
                // Nulls are compared first because a null QVariant converts to 0, so in the float
                // comparison a null would pass as equal to a stored 0.
                ASSERT_EQ(actual.isNull(), expected.isNull()) << where;
                // EXPECT_DOUBLE_EQ lets floats differ by up to four units in the last place; the
                // other types must match exactly.
                if (stored_->DataType() == FieldType::Float)
                    EXPECT_DOUBLE_EQ(actual.toDouble(), expected.toDouble()) << where;
                else
                    EXPECT_EQ(actual, expected) << where;
            }
        }
        // The set is closed before the connection it reads from.
        rows.Close();
        database.Close();
    }
}

// Raises each model and counts what its levels hold. Sashes and panes are counted apart because
// they need not agree: impost_window has one sash and two panes, bars_window no sash and one pane.
TEST(CalcFixture, ModelsRaiseToLevel9WithTheCountsOfTheReadme)
{
    CalcFixture fixture;
    const struct {
        const char *Model;
        int FrameBars;
        int LineBars;
        int Sashes;
        int Glass;
        int GlazingBars;
    } cases[] = {
        {"base_window", 4, 0, 1, 1, 0},   {"impost_window", 4, 1, 1, 2, 0}, {"arch_window", 4, 0, 1, 1, 0},
        {"shtulp_window", 4, 1, 2, 2, 0}, {"bars_window", 4, 0, 0, 1, 3},
    };
    for (const auto &c : cases) {
        // The models share the same check lines, so the trace is what tells which model a failure
        // belongs to.
        SCOPED_TRACE(c.Model);
        std::unique_ptr<TZkImage> image = fixture.RaiseModel(QString::fromLatin1(c.Model));
        EXPECT_EQ(image->Level(), 9);
        EXPECT_EQ(Count(*image, 1, "ResultR1"), c.FrameBars);
        EXPECT_EQ(Count(*image, 1, "ResultL1"), c.LineBars);
        EXPECT_EQ(Count(*image, 3, "Conturs"), c.Sashes);
        // Four sash bars are expected for each sash: shtulp_window gives 8, and bars_window, which
        // has no sash, gives 0.
        EXPECT_EQ(Count(*image, 2, "ResultR2"), 4 * c.Sashes);
        EXPECT_EQ(Count(*image, 6, "Conturs"), c.Glass);
        EXPECT_EQ(Count(*image, 6, "Lines"), c.GlazingBars);
        EXPECT_TRUE(image->Warnings().isEmpty()) << image->Warnings().join(QLatin1Char(' ')).toStdString();
        // Every bar found its profile in the fixture's Config; the outline
        // (R0) and the fields inside sashes (R4) have no section in it.
        TXMLItem *records = image->PParams();
        for (int i = 0; i < records->Count(); ++i) {
            TXMLItem *record = records->SubItems(i);
            const QString section = record->NamedItem(QStringLiteral("ConfigName"))->Text();
            if (section != QLatin1String("R0") && section != QLatin1String("R4")) {
                EXPECT_FALSE(record->NamedItem(QStringLiteral("NOT_FOUND"))->AsBoolean()) << section.toStdString();
            }
        }
    }
}

namespace {

// A value of the expected file: quoted texts lose their quotes.
QString Expected(const TXMLItem *Row, const char *Name)
{
    // A missing field is recorded as a failure but does not stop the test. The empty text returned
    // then reads as 0 in ExpectedNumber.
    const int index = Row->IndexOfName(QString::fromUtf8(Name));
    if (index < 0) {
        ADD_FAILURE() << "the expected row has no " << Name;
        return QString();
    }
    QString text = Row->SubItems(index)->Text();
    // Quotes are removed just as a pair: a quoted R60 becomes R60, two quotes with nothing between
    // them give an empty text, and a lone quote stays because of the length check.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    return text;
}

// Text that is not a number gives 0 without a failure of its own; the comparison that uses the
// value has to catch it.
double ExpectedNumber(const TXMLItem *Row, const char *Name)
{
    return Expected(Row, Name).toDouble();
}

TXMLItem *Section(TXMLItem *Root, const char *Name)
{
    return Root->NamedItem(QString::fromUtf8(Name));
}

// Takes Latin-1 names, where Expected takes UTF-8, because the expected file also has Cyrillic
// field names such as ШСФ.
double Num(TXMLItem *Item, const char *Name)
{
    return Item->NamedItem(QString::fromLatin1(Name))->AsFloat();
}

} // namespace

// The hand-worked sizes stand on the kernel's levels: the bars, the pane and
// the sash box of the expected file are those the kernel raises.
TEST(CalcFixture, HandWorkedSizesAgreeWithTheRaisedModels)
{
    CalcFixture fixture;
    const FixtureFile file(QStringLiteral("base_window.expected.xml"));
    // The items used below are pointers into this file's tree, so the file has to live until the
    // end of the test.
    TXMLItem *expected = &file.Root();
    std::unique_ptr<TZkImage> image = fixture.RaiseModel(QStringLiteral("base_window"));

    // Profile rows come per bar in the level's order: frames two rows a bar,
    // sashes and beads three.
    TXMLItem *profiles = Section(expected, "Profiles");
    // First is where a level's rows begin in Profiles, counted from the bars before it: four frame
    // bars of two rows take 0 to 7, four sash bars of three rows take 8 to 19, so the beads begin
    // at 20. A change in the rows per bar or in the number of bars shifts the later values.
    const struct {
        int Level;
        const char *List;
        int First;
        int RowsPerBar;
    } stages[] = {{1, "ResultR1", 0, 2}, {2, "ResultR2", 8, 3}, {5, "ResultR5", 20, 3}};
    for (const auto &stage : stages) {
        TXMLItem *bars = image->LevelItem(stage.Level)->NamedItem(QString::fromLatin1(stage.List));
        for (int b = 0; b < bars->Count(); ++b) {
            for (int k = 0; k < stage.RowsPerBar; ++k) {
                // The rows of one bar stand together and are compared with that same bar. For the
                // second sash bar, b = 1, they are 8 + 1 * 3 + k, which is rows 11, 12 and 13.
                const TXMLItem *row = profiles->SubItems(stage.First + b * stage.RowsPerBar + k);
                SCOPED_TRACE(Expected(row, "Name").toStdString());
                EXPECT_DOUBLE_EQ(ExpectedNumber(row, "LAxis"), Num(bars->SubItems(b), "LAxis"));
                // A1 and A2 are allowed a difference of 1e-9, so rounding in the hand-worked
                // figures does not fail the test.
                EXPECT_NEAR(ExpectedNumber(row, "A1"), Num(bars->SubItems(b), "A1"), 1e-9);
                EXPECT_NEAR(ExpectedNumber(row, "A2"), Num(bars->SubItems(b), "A2"), 1e-9);
            }
        }
    }

    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    const TXMLItem *pane = Section(expected, "CalcPanes")->SubItems(0);
    // Writes the box into the four variables, which are used again for the sash contours below, so
    // each comparison has to come before the next call.
    GetConturBounds(image->LevelItem(6)->NamedItem(QStringLiteral("Conturs"))->SubItems(0), minX, minY, maxX, maxY,
                    false);
    EXPECT_EQ(QList<double>({minX, minY, maxX, maxY}),
              QList<double>({ExpectedNumber(pane, "xl"), ExpectedNumber(pane, "yl"), ExpectedNumber(pane, "xr"),
                             ExpectedNumber(pane, "yr")}));
    // The contour item carries an integer value of its own besides its bounds, and that is what
    // SType is held to.
    EXPECT_EQ(image->LevelItem(6)->NamedItem(QStringLiteral("Conturs"))->SubItems(0)->AsInteger(),
              int(ExpectedNumber(pane, "SType")));

    const TXMLItem *sash = Section(expected, "STVORKI")->SubItems(0);
    GetConturBounds(image->LevelItem(2)->NamedItem(QStringLiteral("Conturs"))->SubItems(0), minX, minY, maxX, maxY,
                    false);
    EXPECT_EQ(QList<double>({minX, minY, maxX, maxY}),
              QList<double>({ExpectedNumber(sash, "X1"), ExpectedNumber(sash, "Y1"), ExpectedNumber(sash, "X2"),
                             ExpectedNumber(sash, "Y2")}));
    // The expected sash row describes two boxes: its corners X1 to Y2 are those of Conturs, while
    // ШСФ and ВСФ are the width and height of the box around FSashConturs.
    GetConturBounds(image->LevelItem(2)->NamedItem(QStringLiteral("FSashConturs"))->SubItems(0), minX, minY, maxX,
                    maxY, false);
    EXPECT_EQ(maxX - minX, ExpectedNumber(sash, "ШСФ"));
    EXPECT_EQ(maxY - minY, ExpectedNumber(sash, "ВСФ"));

    // These figures belong to another model, so the expected file keeps them in a section of their
    // own with its own Profiles list.
    std::unique_ptr<TZkImage> impost = fixture.RaiseModel(QStringLiteral("impost_window"));
    TXMLItem *bar = impost->LevelItem(1)->NamedItem(QStringLiteral("ResultL1"))->SubItems(0);
    const TXMLItem *impostRow = Section(Section(expected, "ImpostWindow"), "Profiles")->SubItems(0);
    EXPECT_DOUBLE_EQ(ExpectedNumber(impostRow, "L"), Num(bar, "L"));
    EXPECT_EQ(ExpectedNumber(impostRow, "KU1"), Num(bar, "KU1"));
    EXPECT_EQ(ExpectedNumber(impostRow, "KU2"), Num(bar, "KU2"));
}

// The offer list folds the product list: per object the amounts agree, and
// the costs add up to the total.
TEST(CalcFixture, HandWorkedOfferListFoldsTheProductList)
{
    // No calculation runs here. Two hand-worked lists of the expected file are checked against
    // each other, so a slip in the arithmetic of one of them shows without the program's results
    // being involved.
    const FixtureFile file(QStringLiteral("base_window.expected.xml"));
    TXMLItem *spisok = Section(&file.Root(), "CalcSpisok");
    TXMLItem *offer = Section(&file.Root(), "KomPredList");
    double total = 0;
    int rows = 0;
    for (int i = 0; i < offer->Count(); ++i) {
        const TXMLItem *row = offer->SubItems(i);
        // The offer section holds fields such as TotalCost among its children, so a row is told by
        // a name that begins with R.
        if (!row->Name().startsWith(QLatin1Char('R')))
            continue;
        ++rows;
        const QString object = Expected(row, "prof");
        double amount = 0;
        for (int k = 0; k < spisok->Count(); ++k) {
            const TXMLItem *part = spisok->SubItems(k);
            // One object may stand in several product rows, and their amounts are summed: two
            // pieces of 500 and one of 300 give 1300, which must be the znach of its single offer
            // row.
            if (Expected(part, "prof") == object)
                amount += ExpectedNumber(part, "qty") * ExpectedNumber(part, "znach");
        }
        EXPECT_DOUBLE_EQ(amount, ExpectedNumber(row, "znach")) << object.toStdString();
        // Dividing znach by mat_type gives the number of priced units, and prize is the price of
        // one. A znach of 2320 with a mat_type of 1000 and a prize of 5 gives 2.32 * 5 = 11.6.
        const double cost = ExpectedNumber(row, "znach") / ExpectedNumber(row, "mat_type") * ExpectedNumber(row, "prize");
        EXPECT_NEAR(cost, ExpectedNumber(row, "cost"), 1e-9) << object.toStdString();
        total += cost;
    }
    // Without this count, an offer section with no R rows would pass the loop without one check
    // being made.
    EXPECT_EQ(rows, 6);
    EXPECT_NEAR(total, ExpectedNumber(offer, "TotalCost"), 1e-9);
}

// The glazing-bar variant: the glass stage gives its pane the bar figures of
// the README and walks the bar's row, priced into SPrice and SInPrice.
TEST(CalcFixture, BarsWindowPaneGetsItsBarFiguresAndRows)
{
    // The glass stage is called directly and without a FixtureCalculation, so the test sets up by
    // hand what it reads: environment, panel, one construction, product image and data module.
    // Calc() and DMr point at these locals until the cleanup at the end.
    CalcFixture fixture;
    FixtureDatabases databases;
    const std::unique_ptr<TBRSRV> module = databases.Module();
    TDMr dmr(*module);
    const std::unique_ptr<TZkImage> image = fixture.RaiseModel(QStringLiteral("bars_window"));
    CalcState &state = Calc();
    state.Reset();
    state.ResetAt(CalcResetPoint::GlobalVariables);
    state.BindEnvironment(&fixture.Environment());
    state.BindPanel(&fixture.Panel());
    state.ProductQty = 1;
    // With the coefficients at 1, the expected prices below are plain length times rate.
    state.ShapeCoefCopy = state.ShapeCoef = state.MarginCoef = 1;
    // Constructions are counted from 1, so the single one goes into entry 1 and not 0.
    state.ConstrCount = 1;
    state.ConstrTable[1] = ConstrRecord();
    state.ConstrTable[1].ConstrNo = state.ConstrTable[1].NOR = 1;
    state.ConstrTable[1].ShapeMargin = state.ConstrTable[1].MarginCoef = 1;
    state.ProductImage = image.get();
    DMr = &dmr;
    // An exception is turned into text so that the cleanup at the end still runs; leaving early
    // would keep Calc() and DMr on destroyed locals. For the same reason the checks below are
    // EXPECT and not ASSERT, which would return from the test.
    const QString refusal = [] {
        try {
            CalcGlassUnits(Calc().Product().LevelItem(6)->NamedItem(QStringLiteral("Conturs")));
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }();
    EXPECT_EQ(refusal.toStdString(), "");

    const TPaneSize &pane = state.CalcPanes[1];
    EXPECT_EQ(pane.SprossName, QStringLiteral("Шпросс26"));
    EXPECT_EQ(pane.shpros, QStringLiteral("Шпросс26"));
    EXPECT_EQ(QList<int>({pane.SN, pane.SID, pane.S_ORID}), QList<int>({1, 1, 8}));
    EXPECT_EQ(QList<int>({pane.SLength, pane.TC, pane.XC, pane.CS}), QList<int>({2320, 4, 1, 4}));
    EXPECT_EQ(QList<double>({pane.w, pane.h}), QList<double>({1060, 1260}));
    // The unit's row, then the bar's: 2320 mm at 5 a metre.
    EXPECT_EQ(state.GlassList.Last, 1);
    // Last is the index of the last row, so 1 means two rows. The guard keeps Rows[1] from being
    // read when no row was added for the bar.
    if (state.GlassList.Last == 1) {
        const matlist &bar = state.GlassList.Rows[1];
        EXPECT_EQ(state.GlassList.Rows[0].prof, QStringLiteral("4-16-4"));
        EXPECT_EQ(bar.prof, QStringLiteral("Шпросс 26"));
        EXPECT_EQ(bar.znach, 2320);
        EXPECT_EQ(bar.qty, 1);
        EXPECT_EQ(bar.mat_type, 1000);
        EXPECT_EQ(bar.nop, 1);
    }
    // The bar's row works out as 2320 / 1000 = 2.32 units at 5, taken once since qty is 1.
    EXPECT_DOUBLE_EQ(pane.SPrice, 11.6);
    EXPECT_DOUBLE_EQ(pane.SInPrice, 11.6);

    // Takes back the set-up before dmr, image and fixture go out of scope, as the pointers to them
    // would otherwise dangle. The construction entry and its count are cleared too, so that no
    // later reader of the shared state finds this test's construction.
    DMr = nullptr;
    state.ProductImage = nullptr;
    state.CalcRootNames.clear();
    state.ConstrTable[1] = ConstrRecord();
    state.ConstrCount = 0;
    state.ResetAt(CalcResetPoint::GlobalVariables);
    state.BindEnvironment(nullptr);
    state.BindPanel(nullptr);
    state.Reset();
}
