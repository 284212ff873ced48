// The start of a report on the orders window's session: the logo, the
// variables, the named data sets and the selections.

#include "../offers/offers_window_support.h"
#include "report_test_support.h"

#include "calc/datamodule/dmr.h"
#include "calc/model_file/model_reader.h"
#include "foundation/connection_values.h"
#include "foundation/format_settings.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/report/report.h"
#include "platform/report/report_errors.h"
#include "platform/script/script_engine.h"
#include "reports/legacy_reports.h"
#include "reports/report_data_sets.h"
#include "reports/report_start.h"
#include "reports/ui/reports_f.h"

#include "platform/ui/db_grid.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <optional>

namespace {


// The width is the picture's identity: tests give each logo source its own width and read it back
// with LogoWidth, so one row of pixels is enough.
QByteArray Picture(int Width)
{
    QImage image(Width, 1, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Reads the current record. Bytes that are no picture give a null image, whose width is 0, so a
// broken logo never passes for one made by Picture.
int LogoWidth(DataSet &Logo)
{
    return QImage::fromData(Logo.FieldByName(QStringLiteral("LOGO"))->AsBytes()).width();
}

// Leaves the table without records; a caller that needs a logo to start with appends it.
void CreateLogoTable(DataSet &Logo)
{
    for (const char *name : {"LOGO", "i2", "i4"})
        Logo.FieldDefs().Add(QLatin1String(name), FieldType::Blob);
    Logo.CreateDataSet();
}

// Runs report starts against the orders window with a temporary directory as the program folder.
// SetUp adds positions, moves the current directory and creates the calculation and the form;
// tests then select orders and call BrelmoxReportBeginDoc. Documents and hooks that outlive the
// fixture are cleared in TearDown, so one test's settings do not reach the next.
class ReportStartTest : public OffersWindowTest {
protected:
    void SetUp() override
    {
        OffersWindowTest::SetUp();
        // order 1 has three positions, the others none
        ReopenWindow([this] {
            // Inserted out of order on purpose, with pos equal to the ID: a walk that gives 11,
            // 12, 13 must follow the position order and not the order of insertion.
            for (int id : {13, 11, 12})
                Exec(Orders, QStringLiteral("insert into constructions (id, pid, pos) values (?, 1, ?)"),
                     {id, QString::number(id)});
        });
        Window().PageControl1->setCurrentWidget(Window().OTab);
        // The current directory belongs to the whole process, so it is remembered here and put
        // back in TearDown.
        FPreviousFolder = QDir::currentPath();
        // On failure the assertion leaves SetUp before calc and form exist; TearDown copes, since
        // resetting an empty optional or pointer does nothing.
        ASSERT_TRUE(QDir::setCurrent(program.path()));
        calc.emplace(*DM);
        form = std::make_unique<TReportsF>();
    }
    void TearDown() override
    {
        // Released in the reverse of the order they were made, and before the base class takes its
        // window down.
        form.reset();
        calc.reset();
        OptResultDoc().Root()->Clear();
        ReportStartHooks() = {};
        ModelLoad().Hooks.CurrencySigns = {};
        // Leaves the temporary folder before program is destroyed and removes it; some platforms
        // do not delete a directory that is still current.
        QDir::setCurrent(FPreviousFolder);
        OffersWindowTest::TearDown();
    }

    // Replaces the grid's selection; an empty list leaves nothing selected. Bookmarks come from
    // the current record, so offers is moved to each order first and ends on the last one named. A
    // failed assertion returns from this helper only, not from the calling test.
    void Select(std::initializer_list<int> Orders)
    {
        DBGrid &grid = *Window().cxGridOffers;
        grid.ClearSelectedRows();
        for (int id : Orders) {
            ASSERT_TRUE(DM->offers->Locate(QStringLiteral("ID"), id));
            grid.SelectBookmark(DM->offers->GetBookmark(), true);
        }
    }
    // The order and position IDs constructions_selected walks to.
    QStringList WalkPositions()
    {
        Report report;
        // Starting the report sets up the selections from the grid, so it has to come after Select
        // and before Selections() is used.
        form->BrelmoxReportBeginDoc(report);
        UserDataSource &walk = form->Selections()->constructions_selected;
        QStringList visited;
        // The walk moves the session's own offers and constructions sets, which is why the IDs are
        // read from them: position 11 of order 1 gives "1/11". With no order selected the walk
        // throws instead of returning an empty list.
        for (walk.First(); !walk.Eof(); walk.Next())
            visited << QStringLiteral("%1/%2").arg(DM->offers->FieldByName(QStringLiteral("ID"))->AsInteger())
                           .arg(DM->constructions->FieldByName(QStringLiteral("ID"))->AsInteger());
        return visited;
    }

    QTemporaryDir program;
    // Optional because it is built from *DM in SetUp, not when the fixture object is constructed.
    std::optional<SessionReportCalc> calc;
    std::unique_ptr<TReportsF> form;

private:
    QString FPreviousFolder;
};

} // namespace

TEST_F(ReportStartTest, PositionsOfTheSelectedOrdersAreWalkedInOrder)
{
    // Order 2 has no positions, so it adds nothing to the walk and does not break it off.
    Select({1, 2});
    EXPECT_EQ(WalkPositions(), (QStringList{QStringLiteral("1/11"), QStringLiteral("1/12"), QStringLiteral("1/13")}));
    // Three positions were walked and the bar stands at 2: this walk counts from 0, while the
    // maximum is the full number.
    EXPECT_EQ(Window().ProgressBarOffers->value(), 2);
    EXPECT_EQ(Window().ProgressBarOffers->maximum(), 3);

    Select({2, 1});
    EXPECT_EQ(WalkPositions().size(), 3);
}

// Selected orders without positions walk none, so their offer still
// prints; with no order selected the walk is the positioning error.
TEST_F(ReportStartTest, NoOrderToWalkIsTheTranslatedPositioningErrorAndOrdersWithoutPositionsWalkNone)
{
    Select({2, 4});
    EXPECT_TRUE(WalkPositions().isEmpty());
    Select({});
    try {
        WalkPositions();
        // Reached only if nothing was thrown; ADD_FAILURE records the failure without leaving the
        // function.
        ADD_FAILURE() << "a walk over nothing went through";
    } catch (const EDatabaseError &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("Не обнаружена выделенная запись в наборе данных")))
            << error.Message().toStdString();
    }
    // a template's script walking it stops its report with that message
    Report &main = form->Host().BrelmoxReport();
    // The script calls First while the report is being prepared, with the selection still empty,
    // so the error has to come out of PrepareReport.
    main.LoadTemplate(TemplateBytes(QStringLiteral("R"), QStringLiteral("begin constructions_selected.First; end.")));
    try {
        main.PrepareReport();
        ADD_FAILURE() << "the report prepared";
    } catch (const Exception &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("Повторите выделение данных")))
            << error.Message().toStdString();
    }
}

TEST_F(ReportStartTest, SelectedOrdersAndBatchesAreWalkedByTheirOwnSets)
{
    // Selected as 4, then 1, so that the walk below shows whether it follows the clicks or the
    // grid.
    Select({4, 1});
    Report report;
    form->BrelmoxReportBeginDoc(report);
    ReportSelections &selections = *form->Selections();
    EXPECT_EQ(selections.offers_selected.RecordCount(), 2);
    EXPECT_EQ(selections.offers_selof.RecordCount(), 2);
    // No batch was selected, which gives an empty set and not a missing one.
    EXPECT_EQ(selections.parts_selected.RecordCount(), 0);
    // in the grid's order
    selections.offers_selected.First();
    EXPECT_EQ(DM->offers->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
    selections.offers_selected.Next();
    EXPECT_EQ(DM->offers->FieldByName(QStringLiteral("ID"))->AsInteger(), 4);
    // The second selected order shows as 1, since this walk counts from 0.
    EXPECT_EQ(Window().ProgressBarOffers->value(), 1);

    // the walk over all orders shows itself on the progress bar
    ReportDataSource &all = *report.FindDataSource(QStringLiteral("offers_table"));
    all.First();
    all.Next();
    // Here the second record shows as 2, unlike in the selected walk above, and the maximum covers
    // the whole order list.
    EXPECT_EQ(Window().ProgressBarOffers->value(), 2);
    EXPECT_EQ(Window().ProgressBarOffers->maximum(), DM->offers->RecordCount());

    // an order gone from the list stops offers_selected only
    DM->SelectedOffers[0] = QStringLiteral("99");
    EXPECT_THROW(selections.offers_selected.First(), EDatabaseError);
    EXPECT_NO_THROW(selections.offers_selof.First());
}

// Fills each place the report start reads from, starts the report once, then compares the script
// engine's variables by kind and value. The settings are stored as text, so the kinds show the
// conversion.
TEST_F(ReportStartTest, VariablesHaveTheirTypesAndValues)
{
    TXMLItem *opt = OptResultDoc().Root()->NamedItem(QStringLiteral("Settings"));
    // "x" is no readable flag, so StoreToStock must stay unassigned, while "1" in GetRecyclers
    // turns GetFromStock into true.
    const std::pair<const char *, const char *> items[] = {
        {"PartName", "P-7"}, {"PartDate", "2026-03-05"}, {"SN", "4"},           {"BCELR", "2"},
        {"GetRecyclers", "1"}, {"StoreRecyclers", "x"},  {"PartOptMode", "1"}};
    for (const auto &[name, text] : items)
        opt->NamedItem(QLatin1String(name))->SetText(QLatin1String(text));
    ModelLoad().Hooks.CurrencySigns = {QString(), QStringLiteral("€"), QStringLiteral("грн.")};
    // Index 1 feeds CurrencyName and CurrencyValue, index 2 the Ex pair. A negative rate is a
    // divisor: -40 gives 1 / 40 = 0.025, while 40 stays 40.
    ModelLoad().Hooks.CurrencyRates = {QStringLiteral("1"), QStringLiteral("40"), QStringLiteral("-40")};
    // The first pair arrives as PANESDELTA 5 and FModePanes true, the second as ConstrDeltaX 10
    // and ConstrDeltaY 20.
    ReportStartHooks().PaneSearch = [] { return std::pair{5, true}; };
    ReportStartHooks().ConstrSearch = [] { return std::pair{10, 20}; };
    // Split at "***" into Rekv and Rekv1. There is no third part, and Rekv2 is then an empty
    // string, not an unassigned variable.
    DM->UserConfigDoc().Root()->NamedItem(QStringLiteral("RekV"))->SetText(QStringLiteral("Фирма***Улица"));

    Report &main = form->Host().BrelmoxReport();
    form->BrelmoxReportBeginDoc(main);
    const ScriptEngine &engine = main.Engine();
    // Taken from the current directory and not from program.path(), because the two can be spelled
    // differently when the temporary path runs through a link.
    const QString folder = QDir::currentPath() + u'/';
    // An invalid QVariant means that only the kind is checked. DefaultPartDir combines several
    // inputs: date 2026-03-05 and name P-7 give CUTS/03.2026/P-7/ below the program folder.
    const struct {
        const char *Name;
        ScriptKind Kind;
        QVariant Value;
    } expected[] = {
        {"DBPath", ScriptKind::String, Connection().DataFolder},
        {"EditMode", ScriptKind::Boolean, false},
        {"OptMode", ScriptKind::Boolean, false},
        {"PartOptMode", ScriptKind::Boolean, true},
        {"OffersSQL", ScriptKind::String, BRSRV->OffersSQL},
        {"GetFromStock", ScriptKind::Boolean, true},
        {"StoreToStock", ScriptKind::Unassigned, QVariant()},
        {"BCELR", ScriptKind::Integer, 2},
        {"CurrSN", ScriptKind::Integer, 4},
        {"UpdateVer", ScriptKind::String, Window().Olabel1->text()},
        {"BuildVer", ScriptKind::String, Window().Vlabel1->text()},
        {"CurrentUserName", ScriptKind::String, BRSRV->_UserName},
        {"CurrentUserID", ScriptKind::Integer, BRSRV->_UserId},
        {"CurrencyName", ScriptKind::String, QStringLiteral("€")},
        {"CurrencyValue", ScriptKind::Double, 40.0},
        {"CurrencyNameEx", ScriptKind::String, QStringLiteral("грн.")},
        {"CurrencyValueEx", ScriptKind::Double, 0.025},
        {"FDIR", ScriptKind::String, folder},
        {"PARTNAME", ScriptKind::String, QStringLiteral("P-7")},
        {"PARTDATE", ScriptKind::String, QDate(2026, 3, 5).toString(ShortDateFormat())},
        {"DefaultPartDir", ScriptKind::String, QString(folder + QStringLiteral("CUTS/03.2026/P-7/"))},
        {"PartYear", ScriptKind::Integer, 2026},
        {"PartMonth", ScriptKind::Integer, 3},
        {"PartDay", ScriptKind::Integer, 5},
        {"PANESDELTA", ScriptKind::Integer, 5},
        {"FModePanes", ScriptKind::Boolean, true},
        {"ConstrDeltaX", ScriptKind::Integer, 10},
        {"ConstrDeltaY", ScriptKind::Integer, 20},
        {"Rekv", ScriptKind::String, QStringLiteral("Фирма")},
        {"Rekv1", ScriptKind::String, QStringLiteral("Улица")},
        {"Rekv2", ScriptKind::String, QString()},
    };
    for (const auto &variable : expected) {
        const ScriptValue value = engine.Variable(QLatin1String(variable.Name));
        EXPECT_EQ(value.Kind(), variable.Kind) << variable.Name;
        // Doubles get a tolerant comparison because a rate may come from a division, as 0.025
        // does.
        if (variable.Value.typeId() == QMetaType::Double) {
            EXPECT_DOUBLE_EQ(value.ToDouble(), variable.Value.toDouble()) << variable.Name;
        } else if (variable.Value.isValid()) {
            EXPECT_EQ(value.ToVariant(), variable.Value) << variable.Name;
        }
    }
    const ScriptArray &names = engine.Variable(QStringLiteral("CLNames")).Array();
    // Fatal checks, so the cells are not read from an array of another size.
    ASSERT_EQ(names.DimBounds(0).low, 1);
    ASSERT_EQ(names.DimBounds(0).high, 15);
    EXPECT_EQ(names.Cell(2).String(), QStringLiteral("Москитные сетки"));
    EXPECT_EQ(names.Cell(10).String(), QStringLiteral("Прочее"));
    EXPECT_EQ(names.Cell(3).String(), QString());
    EXPECT_EQ(engine.Variable(QStringLiteral("OPT")).Kind(), ScriptKind::Object);

    // a built-in label report starts with its own template and without the batch variables
    WriteFile(program.filePath(QStringLiteral("REPORTS/labels.fr3")),
              TemplateBytes(QStringLiteral("Этикетки"),
                            QStringLiteral("var Kind: Integer; begin Kind := BCELR; end.")));
    // BrelmoxReportBeginDoc is not called for this report: PrepareReport alone has to start it.
    // Its script copies BCELR to Kind, which shows that the variable was there before the script
    // ran.
    Report &labels = form->Legacy().Component(QStringLiteral("labels"));
    labels.PrepareReport();
    EXPECT_EQ(labels.Variable(QStringLiteral("ReportName")), QStringLiteral("Этикетки"));
    EXPECT_EQ(labels.Prepared().PageCount(), 1);
    EXPECT_TRUE(labels.Engine().Variable(QStringLiteral("PARTNAME")).IsUnassigned());
    EXPECT_EQ(labels.ScriptVariable(QStringLiteral("Kind")), 2);
}

TEST_F(ReportStartTest, EveryNamedDataSetIsItsModulesSet)
{
    // Each entry is a report's name for a set, then the name of the set behind it. Several names
    // may share one set, as ds_offers and offers_table do. The text is split at single spaces, so
    // each piece but the last must end in exactly one.
    const QString pairs = QStringLiteral(
        "ds_logo=LogoCD globalparams_table=LogoCD ds_first=frst ds_sec=scnd ds_grouprep=grouprep "
        "ds_grouprep_r=grouprep ds_profsys=profsys profsys_table=profsys ds_furnsys=furn furnsys_table=furn "
        "ds_offers=offers offers_table=offers ds_constructions=constructions ds_constructions_l=constructions "
        "constructions_table=constructions ds_parts=parts parts_table=parts ds_r_stvorki=r_stvorki "
        "ds_clients=Clients clients_table=Clients ds_dpanes=DPanes ds_dstvorki=DStvorki ds_ddata=DDATA "
        "ds_dkompl=DKOMPL ds_utypes=Utypes utypes_table=Utypes ds_curkompl=curkompl curkompl_table=curkompl "
        "ds_lamtypes=LamTypes ds_dm_panetypes=panetypes panetypes_table=panetypes panes_list=r_panes "
        "panes_stock=Ostpanes profiles_table=profiles constructions_calculationU=constructions_calculationU "
        "constructions_info=r_construction constructions_panes=constructions_panes "
        "constructions_stvorki=constructions_stvorki panes_table=panes spanels_table=spanels "
        "nopanes_table=nopanes kompl_table=kompl stockprofiles_table=ostprofiles constrtypes_table=constrtypes "
        "nhistory_table=NHistory nperrors_table=NPErrors iwqo_table=iwqo "
        "constructions_calculation=constructions_calculation constructions_calculationU_opt=calculationU_buffer "
        "calculationU_buffer=calculationU_buffer calculation_buffer=calculation_buffer "
        "curkompl_buffer=CurKompl_Buffer NRacks_Table=NRacks nconfig_table=NConfig "
        "panes_images_table=panes_images stock1dim_table=Stock1Dim panetypes_copy_table=panetypes_copy "
        "nvpos_table=nvpos pays_table=Pays constructions_spanels=constructions_spanels "
        "constructions_nopanes=constructions_nopanes constructions_arc=constructions_arc "
        "constructions_stock=OstConstructions iwqg_table=iwqg mans_table=mans directions_table=Directions "
        "users_table=users managers_table=managers offertype_table=offertype clientsfrom_table=ClientsFrom "
        "panes_images_buffer=panes_images_buffer panesU_table=panesU spanelsU_table=spanelsU "
        "nopanesU_table=noPanesU constructions_arc_buffer=constructions_arc_buffer nusers_table=nusers "
        "statusnp_table=statusnp regions_table=Regions reports_table=Reports VT1_Table=VT1 VT9_Table=VT9 "
        "VT90_Table=VT10 VT95_Table=VT15");
    // The comparison below goes by set name, so the logo set is given the name that the list
    // expects.
    calc->Logo().setObjectName(QStringLiteral("LogoCD"));
    Report report;
    form->BrelmoxReportBeginDoc(report);
    for (const QString &pair : pairs.split(u' ')) {
        const QString name = pair.section(u'=', 0, 0);
        // Null both for an unknown name and for a source that is not backed by a data set; the
        // assertion stops the test before the pointer is used.
        const auto *source = dynamic_cast<DataSetSource *>(report.FindDataSource(name));
        ASSERT_NE(source, nullptr) << name.toStdString();
        EXPECT_EQ(source->Data().Name(), pair.section(u'=', 1)) << name.toStdString();
    }
    // The goods source is expected only when this module exists.
    if (DMr) {
        EXPECT_NE(report.FindDataSource(QStringLiteral("goods_table")), nullptr);
    }
    // The selections are checked for presence only, since they walk chosen records and have no set
    // name to compare.
    for (const char *selection : {"offers_selected", "offers_selof", "constructions_selected", "parts_selected"})
        EXPECT_NE(report.FindDataSource(QLatin1String(selection)), nullptr) << selection;
}

TEST_F(ReportStartTest, ProgramFolderLogoWinsOverTheConfiguredAndTheUsersOverBoth)
{
    // The configuration keeps the picture as hex text. Widths 2, 3 and 4 mark the configured logo,
    // the program folder's and the user's.
    const QString hex = QString::fromLatin1(Picture(2).toHex());
    DM->GlobalConfigDoc().Root()->NamedItem(QStringLiteral("LogoPNG"))->SetText(hex);
    Report report;
    form->BrelmoxReportBeginDoc(report);
    EXPECT_EQ(LogoWidth(calc->Logo()), 2);

    WriteFile(program.filePath(QStringLiteral("Logo.png")), Picture(3));
    // The logo is loaded again at each start, so a file that appeared in between is picked up by
    // the same form.
    form->BrelmoxReportBeginDoc(report);
    EXPECT_EQ(LogoWidth(calc->Logo()), 3);

    DM->UserConfigDoc().Root()->NamedItem(QStringLiteral("LogoPNG"))->SetText(QString::fromLatin1(Picture(4).toHex()));
    form->BrelmoxReportBeginDoc(report);
    EXPECT_EQ(LogoWidth(calc->Logo()), 4);
}

// Files in their order, each replacing the one before; what holds no picture
// changes nothing.
TEST(ReportLogo, SourcesReplaceEachOtherInTheirOrder)
{
    // Global and User give a picture's width as text, "zz" stands for text that is no hex, and an
    // empty string for no logo. With Logo.bmp at 5 and Logo.tif at 6 the result is 6, as the later
    // file replaces the earlier. With no source at all the width stays 1, the logo already in the
    // table.
    const struct {
        const char *Global;
        std::vector<std::pair<const char *, int>> Files; // name, width (0: no picture)
        const char *User;
        int Width;
    } cases[] = {
        {"2", {}, "", 2},
        {"2", {{"Logo.jpg", 0}}, "", 2},
        {"2", {{"Logo.bmp", 5}, {"Logo.tif", 6}}, "", 6},
        {"2", {{"Logo.png", 3}}, "zz", 3},
        {"", {{"Logo.png", 3}}, "4", 4},
        {"", {}, "", 1},
    };
    for (const auto &each : cases) {
        QTemporaryDir folder;
        DataSet logo;
        CreateLogoTable(logo);
        logo.Append();
        // A starting logo of width 1 tells "left alone" from "overwritten with something
        // unreadable", which would read as 0.
        logo.FieldByName(QStringLiteral("LOGO"))->SetAsBytes(Picture(1));
        logo.Post();
        // The files hold PNG data even under .bmp and .tif names, so the picture has to be
        // recognised by its content.
        for (const auto &[name, width] : each.Files)
            WriteFile(folder.filePath(QLatin1String(name)), width ? Picture(width) : QByteArray("not a picture"));
        // Passes "zz" and the empty string through as they are and turns a number into the hex
        // text of a picture that wide.
        const auto hex = [](const char *Width) {
            const QString text = QLatin1String(Width);
            return text == QLatin1String("zz") || text.isEmpty() ? text : QString::fromLatin1(Picture(text.toInt()).toHex());
        };
        LoadReportLogo(logo, hex(each.Global), folder.path(), hex(each.User));
        EXPECT_EQ(LogoWidth(logo), each.Width) << each.Global << " " << each.User;
    }
}
