// Reading a model document into the panel, the designer and the classic
// model, and the new-construction set-up, on hand-written documents over the
// calculation fixture with a recording panel and designer.

#include "calc_fixture.h"
#include "common/test_support.h"
#include "fixture_databases.h"

#include "calc/state/calc_state.h"
#include "calc/model_file/model_file_globals.h"
#include "calc/model_file/model_reader.h"
#include "calc/stored/new_calc_setup.h"
#include "data/brsrv.h"
#include "data/matlist.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A graphic window of 1200 x 1400 as the writer leaves it, with the profile
// system under another ID and in other case than the catalogue's.
const char *const BaseDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<BrelmoxModelFile>
  <BuildVer>34</BuildVer>
  <UpdateVer>117</UpdateVer>
  <UpdateGUID>G-1</UpdateGUID>
  <ProgramVer>3.5.0.34</ProgramVer>
  <CRC><OID>1</OID><CID>4</CID></CRC>
  <MinVer>3.5</MinVer>
  <MinBuildVer>30</MinBuildVer>
  <ImgParam>
    <Scale>2.5</Scale><XG>1200</XG><YG>1400</YG>
    <CConturR>1</CConturR><CContur>0</CContur><CConturS>0</CConturS>
    <ModelTip>7</ModelTip>
    <ModelName>Окно</ModelName>
    <BAlign><REC><1>4</1></REC><POINT><8>2.5</8></POINT></BAlign>
    <ModelParam>
      <XMLConstruct><0><Conturs><Item><Item><X>0</X><Y>1400</Y><R>0</R></Item></Item></Conturs></0></XMLConstruct>
      <SQR>1.68</SQR><ARKAH>12</ARKAH>
    </ModelParam>
  </ImgParam>
  <ProfSys><ID>77</ID><Name>sys60</Name></ProfSys>
  <FurnSys><ID>1</ID><Name>FURN1</Name></FurnSys>
  <PaneType><ID>1</ID><NAME>4-16-4</NAME><Index>0</Index></PaneType>
  <LamType><ID>9</ID><Value>9</Value><NAME>Неизвестный</NAME><Index>0</Index><SideIndex>0</SideIndex></LamType>
  <DecorType><ID>1</ID><NAME>Без декора</NAME><Index>0</Index></DecorType>
  <ConstrType><ID>1</ID><NAME>окно</NAME><Index>0</Index></ConstrType>
  <UType><ID>1</ID><NAME>Уплотнитель черный</NAME><Index>0</Index></UType>
  <KOMPL><R1><NAME>Подоконник</NAME><PAR1>1200.5</PAR1><TIP>7</TIP><KUParams>0A0B</KUParams></R1></KOMPL>
  <Articul><Node1><TIP>0</TIP><NAME>r60</NAME><ID>1</ID></Node1></Articul>
  <COUNT>3</COUNT>
  <PRICEPARAM>
    <R0>5</R0><R1>10</R1><R3>7,5</R3><MV>1</MV><Virtual>1</Virtual><O2>1</O2><OC_4>1</OC_4>
    <GI1>12</GI1><MV1>150</MV1><MD3>20</MD3><MPRG>1</MPRG><CUR1>40</CUR1>
  </PRICEPARAM>
  <OfferDSC>Окно в кухню</OfferDSC>
  <DrawingDSC>Вид изнутри</DrawingDSC>
  <ManDSC>Срочно</ManDSC>
  <FR>1</FR>
</BrelmoxModelFile>
)";

// A classic rectangle with one sash opening, a segment profile and its lines.
const char *const ClassicDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<BrelmoxModelFile>
  <MinVer>3.5</MinVer>
  <MinBuildVer>26</MinBuildVer>
  <ImgParam>
    <Scale>1</Scale>
    <LINE>
      <Node1><Index>9</Index><X1>0</X1><Y1>0</Y1><X2>100</X2><Y2>0</Y2><nastvor>1</nastvor><noug>1</noug></Node1>
      <Node2><X1>100</X1><Y1>0</Y1><X2>100</X2><Y2>50</Y2><R>-30</R><typ>2</typ></Node2>
    </LINE>
    <LINED><Node1><X1>10</X1><Y1>10</Y1><X2>90</X2><Y2>10</Y2><W>26</W><NAME>Шпросс26</NAME></Node1></LINED>
    <CConturR>-1</CConturR><CContur>1</CContur><CConturS>2</CConturS>
    <TIPC><Node1>1</Node1><Node2>-128</Node2></TIPC>
    <SKSUG><Node1>3</Node1><Node2>0</Node2></SKSUG>
    <PRES><Node1>1</Node1><Node2>0</Node2></PRES>
    <U90><Node1>0</Node1><Node2>1</Node2></U90>
    <Contur>
      <-1><X><Node1>0</Node1><Node2>100</Node2></X><Y><Node1>0</Node1><Node2>0,5</Node2></Y>
          <R><Node1>0</Node1><Node2>0</Node2></R><U><Node1>90</Node1><Node2>90</Node2></U></-1>
    </Contur>
    <ConstrDSC>1000 x 500</ConstrDSC>
    <ModelTip>0</ModelTip>
    <ModelName>Прямоугольник</ModelName>
    <ModelParam><P1>1000</P1><P2>500</P2></ModelParam>
  </ImgParam>
  <AProfile>
    <Node1><Index>5</Index><Set>1</Set><X1>0</X1><X2>100</X2><W><2>60</2></W><ARTICUL><2>EXT30</2></ARTICUL>
      <PP3><2>4</2></PP3></Node1>
  </AProfile>
  <SProfile><Node1><SET>1</SET><OFFERDSC><1>Доборный</1></OFFERDSC></Node1></SProfile>
</BrelmoxModelFile>
)";

// The text as a model file holds it: UTF-8 after a byte order mark.
QByteArray Utf8(const char *Text)
{
    // The literal is the three bytes EF BB BF, so the result is three bytes longer than Text.
    // Nothing is recoded here: Text must already be UTF-8.
    return QByteArray("\xEF\xBB\xBF") + Text;
}

// Binds the global calculation state to a panel, a designer and an image owned by the test. Load
// parses a document and runs LoadModelFromXML; a test then compares Panel, Designer, Image and the
// globals State, ModelLoad() and ModelFile() with the document. Those globals outlive a test, so
// the constructor starts them afresh and the destructor takes back the pointers and hooks that
// lead into this object.
class ModelReaderTest : public ::testing::Test {
protected:
    // The members below are constructed before this body runs, so their addresses can be handed to
    // the global state here.
    ModelReaderTest()
    {
        State.Reset();
        State.BindEnvironment(&Fixture.Environment());
        State.BindPanel(&Panel);
        // The lambda holds this while the hook sits in global state, which is why the destructor
        // sets it back to null.
        State.Hooks.AddCalcWarning = [this](const QString &Text) { Warnings << Text; };
        Designer.Model = &Image;
        // The fresh value replaces Hooks as well, so this assignment has to come before MakeRecalc
        // is set; the other way round the counter would be lost.
        ModelLoad() = ModelLoadState();
        ModelLoad().Hooks.MakeRecalc = [this] { ++Recalcs; };
        ModelFile() = ModelFileGlobals();
        Fixture.ListCatalogueInPanel(Panel);
        // Three entries make 2 the last valid index, the one the lamination test selects through
        // ColorIOIndex.
        Panel.SetItems(PanelSelector::DistLamTypes, {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
        TXMLItem *option = Fixture.Document(QStringLiteral("TableCacheDoc")).Root()->NamedItem(QStringLiteral("OfferOptions"))->New();
        // ID 4 pairs with OC_4 in the base document's price section; the panel then keeps the
        // switch under key 4.
        option->NamedItem(QStringLiteral("ID"))->SetAsInteger(4);
        option->NamedItem(QStringLiteral("NAME"))->SetText(QStringLiteral("Москитная сетка"));
        // The panel rebuilds the frame's main profile for the profile system.
        Panel.OnFilterArticuls = [this] {
            // The appended record has type 0 and a placeholder article "?". The base document's
            // Articul node also has TIP 0, so the load finds this record and puts R60 in place of
            // "?". A node whose TIP matches no record ends in a warning instead.
            DataSet &profiles = Fixture.Set(QStringLiteral("curarticuls"));
            AppendRecord(profiles, [&] {
                profiles.FieldByName(QStringLiteral("PARENTTIP"))->SetAsInteger(0);
                profiles.FieldByName(QStringLiteral("NART"))->SetAsString(QStringLiteral("?"));
            });
        };
    }
    // This body runs while Fixture, Image and the other members still exist, so the global state
    // lets go of them before they are destroyed.
    ~ModelReaderTest() override
    {
        State.Hooks.AddCalcWarning = nullptr;
        ModelLoad() = ModelLoadState();
        State.LineModel.Clear();
        State.BindEnvironment(nullptr);
        State.BindPanel(nullptr);
        State.Reset();
    }

    // The document parsed from Text, with Change applied to its root.
    TECXMLParser &Document(const char *Text, const std::function<void(TXMLItem *)> &Change = {})
    {
        // Doc is one member reused by successive calls, so the returned reference and a root taken
        // from it stand for the latest text only.
        ReadModelDocument(Utf8(Text), Doc);
        // An empty std::function converts to false, so leaving Change out loads the text as
        // written.
        if (Change)
            Change(Doc.Root());
        return Doc;
    }
    void Load(const char *Text, const std::function<void(TXMLItem *)> &Change = {})
    {
        // Change has already been applied when the loader gets the document, so a test can alter a
        // version or a name and see it treated as if it had been in the file.
        LoadModelFromXML(Panel, Designer, &Document(Text, Change));
    }
    // Walks a path such as "LamType/ColorIOIndex" one name at a time. NamedItem gives a usable
    // item even for a name the text lacks, as the lamination test relies on, so a misspelt path
    // does not fail here: it quietly adds an element.
    static TXMLItem *At(TXMLItem *Item, const QString &Path)
    {
        for (const QString &name : Path.split(QLatin1Char('/')))
            Item = Item->NamedItem(name);
        return Item;
    }
    static void Set(TXMLItem *Root, const QString &Path, const QString &Value) { At(Root, Path)->SetText(Value); }
    // The four flags that mark a load in progress. They must be clear after a finished load and
    // equally after one that threw, or the next load would start in the wrong mode.
    void ExpectSessionEnded()
    {
        EXPECT_FALSE(State.ConstrSessionActive);
        EXPECT_FALSE(ModelLoad().ModelLoadedFlag);
        EXPECT_FALSE(ModelLoad().CapturePass);
        EXPECT_FALSE(ModelLoad().BatchQtyOverride);
    }

    // A reference to the global state, not a copy: what a test changes here stays changed until
    // the state is reset.
    CalcState &State = Calc();
    CalcFixture Fixture;
    // Initialised from Fixture, so it must stay declared after it; members are initialised in
    // order of declaration.
    FixturePanel &Panel = Fixture.Panel();
    FixtureDesigner Designer;
    TZkImage Image;
    TECXMLParser Doc;
    QStringList Warnings;
    int Recalcs = 0;
};

// Loads the base document once and pairs its elements with the places they must reach: panel,
// globals, line model, designer, image and the two data sets. The last expectations cover the end
// of the load: one recalculation, the closing call and cleared session flags.
TEST_F(ModelReaderTest, BaseWindowLoadsIntoPanelDesignerAndAdditions)
{
    Load(BaseDocument);

    const CalcPanelState &panel = Panel.State();
    // Found by name under another ID, and lamination index 0 takes the first
    // colour without looking it up: neither warns.
    EXPECT_EQ(Warnings, QStringList());
    // The document writes "sys60" and the panel must show the catalogue's spelling. The
    // construction type works the same way: "окно" in the document, "Окно" on the panel.
    EXPECT_EQ(panel.ProfSysName, QStringLiteral("SYS60"));
    EXPECT_EQ(panel.LamColorIndex, 0);
    EXPECT_EQ(panel.ConstrTypeName, QStringLiteral("Окно"));
    EXPECT_EQ(Panel.Items(PanelSelector::PaneType), QStringList{QStringLiteral("4-16-4")});
    EXPECT_EQ(panel.Qty, 3);
    EXPECT_TRUE(panel.Caption.endsWith(QStringLiteral(" - K1")));
    EXPECT_TRUE(panel.InfoText.contains(QStringLiteral("3.5.0.34")));
    EXPECT_EQ(panel.OfferDSC, QStringLiteral("Окно в кухню"));
    EXPECT_EQ(panel.ManDSC, QStringLiteral("Срочно"));
    EXPECT_TRUE(panel.FBox1);
    EXPECT_FALSE(panel.FBox2);
    EXPECT_TRUE(panel.CheckBoxVirtual);
    // O2 lands at index 1, as the order options count from 0, while OC_4 is looked up by the
    // option's own ID, 4.
    EXPECT_TRUE(panel.OrderOptions[1]);
    EXPECT_TRUE(panel.OfferOptions.value(4));
    // MV1 arrives at index 2 and MD3 at index 7. Both fit pairs laid out as MVn at 2n and MDn at
    // 2n + 1.
    EXPECT_EQ(panel.MountingRates[2], QStringLiteral("150"));
    EXPECT_EQ(panel.MountingRates[7], QStringLiteral("20"));
    // The document has "7,5"; the decimal comma must come out as a point.
    EXPECT_EQ(panel.RR[3], QStringLiteral("7.5"));
    // GI1 keeps its number as the index, whereas CUR1 below is shifted to index 0.
    EXPECT_EQ(State.GroupMargins[1], 12);
    EXPECT_EQ(ModelLoad().ModelCurrencyRates[0], 40);
    EXPECT_EQ(ModelLoad().LoadedModelOrderID, 1);
    EXPECT_EQ(ModelLoad().LoadedModelConstructionID, 4);
    EXPECT_EQ(ModelFile().UpdateVerPrior, QStringLiteral("117"));
    EXPECT_EQ(ModelFile().SQR, 1.68);
    EXPECT_EQ(ModelFile().ARKAH, 12);
    EXPECT_EQ(State.LineModel.DrawScale(), 2.5);
    // Names in BAlign count from 1 and the arrays from 0: REC/1 goes to REC[0] and POINT/8 to
    // POINT[7].
    EXPECT_EQ(State.LineModel.BAlign().REC[0], 4);
    EXPECT_EQ(State.LineModel.BAlign().POINT[7], 2.5);

    EXPECT_EQ(Designer.ConstructionFlag, 1);
    EXPECT_EQ(Designer.ModelName(), QStringLiteral("Окно"));
    // The element 0 of XMLConstruct becomes level 0 of the image. The path then goes through the
    // first contour to its first point, whose Y is 1400.
    EXPECT_EQ(Image.LevelItem(0)->NamedItem(QStringLiteral("Conturs"))->SubItems(0)->SubItems(0)->NamedItem(QStringLiteral("Y"))->AsInteger(), 1400);
    // A document of ModelTip 7 with an XMLConstruct keeps the graphic designer: its drawing size
    // is reset and nothing is converted to the old one.
    EXPECT_TRUE(Designer.Calls.contains(QStringLiteral("ResetDrawingSize")));
    EXPECT_FALSE(Designer.Calls.contains(QStringLiteral("ConvertToOldDesigner")));

    DataSet &items = Fixture.Set(QStringLiteral("curkompl"));
    // An assertion, not an expectation, because the reads below need a current record.
    ASSERT_EQ(items.RecordCount(), 1);
    items.First();
    EXPECT_EQ(items.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Подоконник"));
    EXPECT_EQ(items.FieldByName(QStringLiteral("PAR1"))->AsFloat(), 1200.5);
    // KUParams is written as hex text, so the four characters "0A0B" become two bytes.
    EXPECT_EQ(items.FieldByName(QStringLiteral("KUParams"))->AsBytes(), QByteArray("\x0A\x0B"));
    EXPECT_EQ(items.FieldByName(QStringLiteral("Updates"))->AsInteger(), 0);

    DataSet &profiles = Fixture.Set(QStringLiteral("curarticuls"));
    // Exactly one record shows that the load filled in the one added by OnFilterArticuls and did
    // not append a second.
    ASSERT_EQ(profiles.RecordCount(), 1);
    EXPECT_EQ(profiles.FieldByName(QStringLiteral("NART"))->AsString(), QStringLiteral("R60"));
    EXPECT_EQ(profiles.FieldByName(QStringLiteral("ARTICULID"))->AsInteger(), 1);
    EXPECT_TRUE(Panel.Calls.contains(QStringLiteral("FBox1Click")));
    EXPECT_TRUE(Panel.Calls.contains(QStringLiteral("StoreConstrParams(V1,0)")));
    // CalcOnDestroy has to be the last panel call: the panel is closed after everything has been
    // loaded and calculated.
    EXPECT_EQ(Panel.Calls.last(), QStringLiteral("CalcOnDestroy"));
    EXPECT_EQ(Recalcs, 1);
    ExpectSessionEnded();
}

// Each case spoils one reference of the base document and expects exactly one warning, so a failed
// lookup neither stops the load nor sets off warnings about the other sections.
TEST_F(ModelReaderTest, MissingCatalogueEntriesWarnAndFallBack)
{
    struct Case {
        const char *Path;
        const char *Value;
        const char *Warning;
    };
    // Warning is a fragment of the message. The two Articul texts differ in the spaces before
    // "Размеры", two for an unmatched type and one for an unknown article, so the spacing tells
    // which of the two lookups failed.
    const Case cases[] = {
        {"ProfSys/Name", "SYS99", "Профильная система \"SYS99\" не найдена"},
        {"FurnSys/Name", "FURN9", "Фурнитура \"FURN9\" не найдена"},
        {"ConstrType/NAME", "Дверь", "Типа конструкций \"Дверь\" нет"},
        {"Articul/Node1/TIP", "99", "Основного профиля \"r60\" нет в базе данных!  Размеры"},
        {"Articul/Node1/NAME", "R61", "Основного профиля \"R61\" нет в базе данных! Размеры"},
    };
    for (const Case &c : cases) {
        Warnings.clear();
        Load(BaseDocument, [&](TXMLItem *root) {
            Set(root, QString::fromUtf8(c.Path), QString::fromUtf8(c.Value));
            // Nor found by ID.
            const QString path = QString::fromUtf8(c.Path);
            // Replaces the last part of the path, so "FurnSys/Name" leads to "FurnSys/ID". ProfSys
            // is left out as its ID is already a foreign one, and the TIP case because there the
            // article itself must stay valid.
            if (!path.startsWith(QStringLiteral("ProfSys")) && !path.endsWith(QStringLiteral("TIP")))
                Set(root, path.section(QLatin1Char('/'), 0, -2) + QStringLiteral("/ID"), QStringLiteral("99"));
        });
        // Stops the test when the count is wrong, since Warnings[0] is read next.
        ASSERT_EQ(Warnings.size(), 1) << c.Path;
        EXPECT_TRUE(Warnings[0].contains(QString::fromUtf8(c.Warning))) << c.Path << ": " << Warnings[0].toStdString();
    }
    // The fallback is the selector's first entry.
    EXPECT_EQ(Panel.State().ProfSysName, QStringLiteral("SYS60"));
}

// With Index 1 the colour is looked up by name, unlike index 0 in the base test. The name matches
// regardless of case, but this colour has no two-sided variant, so SideIndex 2 falls back to
// "Наружная" with a single warning.
TEST_F(ModelReaderTest, LaminationByNameWarnsForAMissingSide)
{
    Load(BaseDocument, [](TXMLItem *root) {
        Set(root, QStringLiteral("LamType/Index"), QStringLiteral("1"));
        Set(root, QStringLiteral("LamType/NAME"), QStringLiteral("золотой ДУБ"));
        Set(root, QStringLiteral("LamType/SideIndex"), QStringLiteral("2"));
        Set(root, QStringLiteral("LamType/ColorIOIndex"), QStringLiteral("2"));
    });
    EXPECT_EQ(Panel.State().LamColorName, QStringLiteral("Золотой дуб"));
    EXPECT_EQ(Panel.State().LamSideName, QStringLiteral("Наружная"));
    EXPECT_EQ(Panel.State().DistLamTypesIndex, 2);
    ASSERT_EQ(Warnings.size(), 1);
    EXPECT_TRUE(Warnings[0].contains(QStringLiteral("\"Золотой дуб\" нет варианта \"Двухсторонняя\"")));
}

// MV or DV alone switches on its own box and the combined one, while MDV alone switches on all
// three. The panel is kept between cases, so the last one, all zeros, also shows that boxes left
// on by the case before are switched off.
TEST_F(ModelReaderTest, MountingSwitchesFromEitherForm)
{
    struct Case {
        const char *MDV, *MV, *DV;
        bool Combined, Mounting, Demounting;
    };
    const Case cases[] = {
        {"0", "1", "0", true, true, false},
        {"0", "0", "1", true, false, true},
        {"1", "0", "0", true, true, true},
        {"0", "0", "0", false, false, false},
    };
    for (const Case &c : cases) {
        // All three switches are written in each case because the base document itself has MV set
        // to 1.
        Load(BaseDocument, [&](TXMLItem *root) {
            Set(root, QStringLiteral("PRICEPARAM/MDV"), QString::fromLatin1(c.MDV));
            Set(root, QStringLiteral("PRICEPARAM/MV"), QString::fromLatin1(c.MV));
            Set(root, QStringLiteral("PRICEPARAM/DV"), QString::fromLatin1(c.DV));
        });
        const CalcPanelState &panel = Panel.State();
        EXPECT_EQ(panel.MountingBox, c.Combined) << c.MDV << c.MV << c.DV;
        EXPECT_EQ(panel.MountingOnlyBox, c.Mounting) << c.MDV << c.MV << c.DV;
        EXPECT_EQ(panel.DemountingBox, c.Demounting) << c.MDV << c.MV << c.DV;
    }
}

TEST_F(ModelReaderTest, PriceSectionFollowsTheUsersSwitch)
{
    // The section is loaded on its own, without LoadModelFromXML, so the version checks and the
    // other sections play no part.
    TXMLItem *root = Document(BaseDocument).Root();
    CalcPanelState &panel = Panel.State();
    // 2 is neither the document's value for these discounts nor the 0 used when prices are
    // missing, so a surviving 2 proves that nothing was written.
    panel.RR.fill(QStringLiteral("2"));

    // LCP_9 on: without force nothing is taken.
    At(Fixture.Document(QStringLiteral("UserConfigDoc")).Root(), QStringLiteral("LCP/LCP_9"))->SetAsBoolean(true);
    LoadPriceParamsSection(Panel, root, false);
    EXPECT_EQ(panel.RR[0], QStringLiteral("2"));
    EXPECT_FALSE(panel.CheckBoxVirtual);

    // Forced, the document's discounts are taken, whoever loads it.
    LoadPriceParamsSection(Panel, root, true);
    EXPECT_EQ(panel.RR[0], QStringLiteral("5"));
    EXPECT_EQ(panel.RR[1], QStringLiteral("10"));
    EXPECT_TRUE(panel.CheckBoxVirtual);

    // A document without prices sets every discount and rate to 0.
    root->Delete(QStringLiteral("PRICEPARAM"));
    LoadPriceParamsSection(Panel, root, true);
    EXPECT_EQ(panel.RR[1], QStringLiteral("0"));
    EXPECT_EQ(panel.MountingRates[2], QStringLiteral("0"));
    EXPECT_EQ(ModelLoad().ModelCurrencyRates[0], 0);
    EXPECT_FALSE(panel.CheckBoxVirtual);
}

// The cases place the running program at 3.5, build 34. The build counts only when the versions
// are equal: 3.4 with build 99 loads, 3.5 with build 35 is refused, and 3.6 is refused in spite of
// its low build 10. A decimal comma in the version reads like a point.
TEST_F(ModelReaderTest, VersionGatesRefuseBeforeAnySection)
{
    struct Case {
        const char *MinVer, *MinBuildVer, *Refusal;
    };
    const Case cases[] = {
        {"3.5", "31", nullptr},
        {"3,5", "34", nullptr},
        {"3.4", "99", nullptr},
        {"3.5", "35", "{Файл сохранен более новой сборкой}! {Обновите программу}!"},
        {"3.6", "10", "{Файл сохранен более новой версией}! {Обновите программу}!"},
    };
    for (const Case &c : cases) {
        // Cleared for each case, or RefreshProfSys from an accepted document would be found when a
        // refused one is checked.
        Panel.Calls.clear();
        Panel.State().ProfSysName = QStringLiteral("-");
        auto change = [&](TXMLItem *root) {
            Set(root, QStringLiteral("MinVer"), QString::fromLatin1(c.MinVer));
            Set(root, QStringLiteral("MinBuildVer"), QString::fromLatin1(c.MinBuildVer));
        };
        if (!c.Refusal) {
            EXPECT_NO_THROW(Load(BaseDocument, change)) << c.MinVer << " " << c.MinBuildVer;
            continue;
        }
        try {
            Load(BaseDocument, change);
            // Reached only when the load did not throw, so a document wrongly accepted is reported
            // with its versions.
            ADD_FAILURE() << c.MinVer << " " << c.MinBuildVer << " loaded";
        } catch (const EMathError &error) {
            EXPECT_EQ(error.RawMessage(), QString::fromUtf8(c.Refusal));
        }
        // Neither the profile systems nor the closing call may appear: the refusal has to come
        // before the panel is touched.
        EXPECT_FALSE(Panel.Calls.contains(QStringLiteral("RefreshProfSys")));
        EXPECT_FALSE(Panel.Calls.contains(QStringLiteral("CalcOnDestroy")));
        ExpectSessionEnded();
    }
}

// Two conditions decide whether a bulk change may stop early: CompareXMLParams reports no
// difference, and the marker from ObnGUI equals the document's UpdateGUID, "G-1". The second half
// keeps the comparison the same and changes only the marker, so the recalculation there is due to
// the marker alone.
TEST_F(ModelReaderTest, BulkChangeStopsEarlyWhenNothingChangesAndTheMarkerIsCurrent)
{
    TECXMLParser before;
    TECXMLParser after;
    ModelLoadState &load = ModelLoad();
    QString marker = QStringLiteral("G-1");
    int comparisons = 0;
    // The hooks hold references to locals of this test, so they are of use only within it. The
    // list has one pair, which is why one comparison is expected.
    load.Hooks.ChangeParamSets = [&] { return QList<std::pair<TXMLItem *, TXMLItem *>>{{before.Root(), after.Root()}}; };
    load.Hooks.CompareXMLParams = [&](TXMLItem *, TXMLItem *, bool, TXMLItem *) {
        ++comparisons;
        return false;
    };
    load.Hooks.ObnGUI = [&] { return marker; };
    {
        // The mode lasts as long as this object. The braces end it before the expectations, which
        // check that the flag has gone back to false.
        ScopedLoadMode change(&ModelLoadState::ChangeOfferParamsMode);
        Load(BaseDocument);
    }
    EXPECT_EQ(comparisons, 1);
    EXPECT_EQ(Recalcs, 0);
    EXPECT_FALSE(Panel.Calls.contains(QStringLiteral("CalcOnDestroy")));
    EXPECT_FALSE(load.ChangeOfferParamsMode);
    ExpectSessionEnded();

    // Another marker: the construction is recalculated and closed.
    marker = QStringLiteral("G-2");
    {
        // The first scope has already cleared the mode, so the second load has to switch it on
        // again.
        ScopedLoadMode change(&ModelLoadState::ChangeOfferParamsMode);
        Load(BaseDocument);
    }
    EXPECT_EQ(Recalcs, 1);
    EXPECT_EQ(Panel.Calls.last(), QStringLiteral("CalcOnDestroy"));
}

// Both guards are still alive when the load throws, and unwinding destroys them, so the modes end
// without a line of their own in the catch. The second half checks what the batch quantity does in
// a load that succeeds.
TEST_F(ModelReaderTest, ScopedModesClearOnAnError)
{
    try {
        ScopedLoadMode capture(&ModelLoadState::CapturePass);
        ScopedBatchQty batch(12);
        EXPECT_TRUE(ModelLoad().CapturePass);
        EXPECT_TRUE(ModelLoad().BatchQtyOverride);
        // Version 4 is above the 3.5 that the version test shows to be accepted, so this load is
        // refused while both modes are on.
        Load(BaseDocument, [](TXMLItem *root) { Set(root, QStringLiteral("MinVer"), QStringLiteral("4")); });
    } catch (const EMathError &) {
    }
    ExpectSessionEnded();

    {
        ScopedBatchQty batch(12);
        Load(BaseDocument);
    }
    // The batch quantity 12 takes the place of the document's COUNT on the panel, while the 3 from
    // the document is kept in ModelOwnQty.
    EXPECT_EQ(Panel.State().Qty, 12);
    EXPECT_EQ(ModelLoad().ModelOwnQty, 3);
}

// Covers the older form of a model, with lines, sash codes, regions and segment profiles. The line
// model is read back with numbers from 1, as in the document, while the slot arrays of the
// profiles count from 0.
TEST_F(ModelReaderTest, ClassicModelLoadsLinesRegionsAndShape)
{
    // Starts the designer on the graphic type, so that the 0 expected below must have come from
    // the document.
    Designer.Tip = 7;
    Load(ClassicDocument);

    const TLineModel &model = State.LineModel;
    EXPECT_EQ(Designer.ModelTip(), 0);
    EXPECT_EQ(Designer.Spins.value(QStringLiteral("RSpinEdit1")), 1000);
    EXPECT_EQ(Designer.Spins.value(QStringLiteral("RSpinEdit2")), 500);
    ASSERT_EQ(model.LineCount(), 2);
    EXPECT_TRUE(model.Lines(1).nastvor);
    EXPECT_EQ(model.Lines(1).noug, 1);
    EXPECT_EQ(model.Lines(2).R, -30);
    EXPECT_EQ(model.Lines(2).typ, 2);
    ASSERT_EQ(model.LinedCount(), 1);
    EXPECT_EQ(model.LINED(1).NAME, QStringLiteral("Шпросс26"));
    // Region numbers may be negative: CConturR is the lower bound, here -1, and the region itself
    // is stored in the document under the name -1.
    EXPECT_EQ(model.CConturR(), -1);
    EXPECT_EQ(model.CConturS(), 2);
    EXPECT_EQ(model.SashCodeByNOS(1), 1);
    EXPECT_EQ(model.SashCodeByNOS(2), -128);
    EXPECT_TRUE(model.PaneActive(1));
    EXPECT_FALSE(model.PaneActive(2));
    EXPECT_EQ(ModelFile().Marks(1).SKSUG, 3);
    EXPECT_TRUE(ModelFile().Marks(2).U90);
    ASSERT_EQ(model.Regions(-1).size(), 2u);
    // Written as "0,5" in the document, so a decimal comma is accepted in region points too.
    EXPECT_EQ(model.Regions(-1)[1].Y, 0.5);
    EXPECT_EQ(model.Figures().SizeCaption, QStringLiteral("1000 x 500"));
    ASSERT_EQ(ModelFile().AProfile.size(), 1u);
    EXPECT_TRUE(ModelFile().AProfile[0].Set);
    // The child named 2 goes to slot 1, and PP3 to PP[2]. In the segment profile below, the child
    // named 1 goes to slot 0.
    EXPECT_EQ(ModelFile().AProfile[0].Slots[1].ARTICUL, QStringLiteral("EXT30"));
    EXPECT_EQ(ModelFile().AProfile[0].Slots[1].W, 60);
    EXPECT_EQ(ModelFile().AProfile[0].Slots[1].PP[2], 4);
    ASSERT_EQ(ModelFile().SProfile.size(), 1u);
    EXPECT_TRUE(ModelFile().SProfile[0].Set);
    EXPECT_EQ(ModelFile().SProfile[0].Slots[0].OFFERDSC, QStringLiteral("Доборный"));
}

// Each fault lies outside a bound of the line model, and the load must stop with ERangeError
// instead of storing the value. Sash codes of 128 and -129 sit one step outside the range -128 to
// 127; the classic test loads -128 itself without trouble.
TEST_F(ModelReaderTest, ClassicModelBeyondItsBoundsStops)
{
    const std::function<void(TXMLItem *)> faults[] = {
        [](TXMLItem *root) { Set(root, QStringLiteral("ImgParam/TIPC/Node2"), QStringLiteral("128")); },
        [](TXMLItem *root) { Set(root, QStringLiteral("ImgParam/TIPC/Node1"), QStringLiteral("-129")); },
        [](TXMLItem *root) { Set(root, QStringLiteral("ImgParam/CConturR"), QStringLiteral("-1001")); },
        [](TXMLItem *root) {
            TXMLItem *lines = At(root, QStringLiteral("ImgParam/LINED"));
            // The document starts with one entry and the loop stops at 1001, which is more than
            // the model takes.
            while (lines->Count() <= 1000)
                lines->New();
        },
    };
    for (const auto &fault : faults) {
        // Load parses the text again for each fault, so faults do not add up. The session flags
        // have to be clear although the error comes in the middle of a load.
        EXPECT_THROW(Load(ClassicDocument, fault), ERangeError);
        ExpectSessionEnded();
    }
}

// Calls LoadModelParamsFromXML directly on a bare item. P9 is 2, so edits are filled for points 1
// and 2, and "_1SP3", which belongs to a third point, must not appear. A parameter whose name
// starts with a digit, such as 3SP2, reaches the edit named with a leading underscore.
TEST_F(ModelReaderTest, GraphicModelTypeWithoutModelLeavesDesignerAlone)
{
    // The shape dialog of a polygon: the point edits follow the count.
    Designer.Tip = 2;
    TECXMLParser document;
    TXMLItem *param = document.Root();
    param->NamedItem(QStringLiteral("P9"))->SetAsInteger(2);
    param->NamedItem(QStringLiteral("3SP2"))->SetAsInteger(77);
    LoadModelParamsFromXML(Designer, param);
    EXPECT_EQ(Designer.Spins.value(QStringLiteral("MSpinEdit9")), 2);
    EXPECT_EQ(Designer.Spins.value(QStringLiteral("_3SP2")), 77);
    EXPECT_TRUE(Designer.Spins.contains(QStringLiteral("_1SP1")));
    EXPECT_FALSE(Designer.Spins.contains(QStringLiteral("_1SP3")));
}

TEST_F(ModelReaderTest, AdditionRestoresBinaryFieldFromBase64)
{
    Load(BaseDocument, [](TXMLItem *root) {
        TXMLItem *record = At(root, QStringLiteral("KOMPL/R1"));
        // The hex form is removed first, so that the bytes can come only from KUParams_blob.
        // "AQID" is Base64 for 01 02 03.
        record->Delete(QStringLiteral("KUParams"));
        record->NamedItem(QStringLiteral("KUParams_blob"))->SetText(QStringLiteral("AQID"));
    });
    DataSet &items = Fixture.Set(QStringLiteral("curkompl"));
    items.First();
    EXPECT_EQ(items.FieldByName(QStringLiteral("KUParams"))->AsBytes(), QByteArray("\x01\x02\x03"));
}

// The same text must give the same tree whether it arrives plain or compressed. Input that is no
// model document ends in EConvertError; a compressed stream that is cut short or unpacks past the
// size limit ends in EDecompressionError.
TEST_F(ModelReaderTest, DocumentBytesArePlainOrZlibUnderACap)
{
    TECXMLParser plain;
    ReadModelDocument(Utf8(ClassicDocument), plain);
    TECXMLParser packed;
    ReadModelDocument(CompressBytes(Utf8(ClassicDocument)), packed);
    EXPECT_EQ(packed.Root()->GetAsString(), plain.Root()->GetAsString());

    TECXMLParser refused;
    EXPECT_THROW(ReadModelDocument(QByteArray("PK\x03\x04 not a model"), refused), EConvertError);
    EXPECT_THROW(ReadModelDocument(QByteArray("<Other><A>1</A></Other>"), refused), EConvertError);
    QByteArray damaged = CompressBytes(Utf8(ClassicDocument));
    // Half a stream still begins like a valid one, so the damage shows only while it is being
    // unpacked.
    damaged.truncate(damaged.size() / 2);
    EXPECT_THROW(ReadModelDocument(damaged, refused), EDecompressionError);
    // One byte over the limit once unpacked. A run of spaces compresses to very little, so the
    // compressed size gives no hint of it.
    const QByteArray bomb = CompressBytes(QByteArray(MaxModelDocumentSize + 1, ' '));
    EXPECT_THROW(ReadModelDocument(bomb, refused), EDecompressionError);
}

// Documents past the limits are refused before they are built, within a
// small part of the memory they would have taken; one at the limits reads.
TEST(ModelDocumentLimits, OversizedDocumentsAreRefusedWithinLittleMemory)
{
    const QByteArray head("<BrelmoxModelFile>");
    const QByteArray tail("</BrelmoxModelFile>");
    // 256 << 20 is 268435456 bytes, or 256 MiB.
    const qint64 headroom = 256 << 20;
    // Returns the message of the refusal, or an empty string when the document was read within the
    // headroom. The element count is compared inside, so a document read only in part throws and
    // cannot pass as a success.
    const auto refusal = [&](const QByteArray &Bytes) {
        return RefusalWithinMemory([&] {
            TECXMLParser document;
            ReadModelDocument(Bytes, document);
            if (document.Root()->Count() != MaxModelDocumentElements - 1)
                throw std::runtime_error("not read whole");
        }, headroom);
    };
    // 60 KB that inflate to 15.5 million empty elements.
    const QByteArray bomb = DeflatedRepeat(head, "<a/>", 15'500'000, tail);
    EXPECT_LT(bomb.size(), 100'000);
    // 15.5 million elements of four bytes are 62 million bytes, far above the limit of 16777216,
    // so unpacking stops before parsing begins.
    EXPECT_EQ(refusal(bomb), QStringLiteral("{Распакованные данные превышают допустимый размер}"));
    // Plain text skips the unpacking, so the size limit has to be checked for it separately, with
    // a message of its own. The two tags push this text just over the limit.
    EXPECT_EQ(refusal(head + QByteArray(MaxModelDocumentSize, ' ') + tail),
              QStringLiteral("{Модель конструкции повреждена}: {больше 16777216 байт}"));
    // 500000 elements of four bytes take about 2 MB, well within the size limit, so only the
    // element count can refuse them. The root counts too, which makes 500001. Packed and plain
    // text must give the same message.
    for (const QByteArray &text : {DeflatedRepeat(head, "<a/>", MaxModelDocumentElements, tail),
                                   QByteArray(head + QByteArray("<a/>").repeated(MaxModelDocumentElements) + tail)})
        EXPECT_EQ(refusal(text), QStringLiteral("{Модель конструкции повреждена}: {больше 500000 элементов}"));
    // One element fewer: 499999 and the root make exactly 500000, which is still accepted.
    EXPECT_EQ(refusal(DeflatedRepeat(head, "<a/>", MaxModelDocumentElements - 1, tail)), QString());
}

// Four panes show the rules: 4-16-4 occurs twice and is listed once, 6-12-4 of type 3 comes last
// although it is pane 1, and the inactive 8-8-8 is left out. With no panes the result is a dash.
TEST_F(ModelReaderTest, GetPaneDSCListsUnitsBeforeOtherPanes)
{
    TLineModel &model = State.LineModel;
    EXPECT_EQ(GetPaneDSC(), QStringLiteral("-"));
    model.SetCConturS(4);
    model.SetCContur(4);
    struct Pane {
        const char *Name;
        int Type;
        bool Active;
    };
    const Pane panes[] = {{"6-12-4", 3, true}, {"4-16-4", 1, true}, {"4-16-4", 2, true}, {"8-8-8", 1, false}};
    for (int i = 1; i <= 4; ++i) {
        // Panes count from 1 and the table from 0, hence the i - 1.
        State.CalcPanes[i].name = QString::fromUtf8(panes[i - 1].Name);
        State.CalcPanes[i].PaneType = panes[i - 1].Type;
        model.SetPaneActive(i, panes[i - 1].Active);
    }
    EXPECT_EQ(GetPaneDSC(), QStringLiteral("4-16-4 / 6-12-4"));
}

// Loads a classic model and changes the panel first, so that the defaults expected afterwards can
// be seen to replace earlier values and not merely to have been there from the start.
TEST_F(ModelReaderTest, NewCalculationStartsFromDefaultsAndASeedRectangle)
{
    Load(ClassicDocument);
    Panel.State().Qty = 8;
    Panel.State().FBox2 = true;
    int catalogueChecks = 0;
    // The hook refers to a local counter, so it is taken off again right after the call.
    State.Hooks.RefreshCalcBase = [&] { ++catalogueChecks; };
    InitNewCalc(Panel, Designer, false);
    State.Hooks.RefreshCalcBase = nullptr;
    EXPECT_EQ(catalogueChecks, 1);

    const CalcPanelState &panel = Panel.State();
    EXPECT_EQ(panel.Qty, 1);
    EXPECT_FALSE(panel.FBox2);
    EXPECT_EQ(panel.Caption, QStringLiteral("{Панель расчета изделия}"));
    EXPECT_EQ(Designer.ModelTip(), 7);
    EXPECT_EQ(State.LineModel.LineCount(), 0);
    EXPECT_EQ(State.LineModel.CConturR(), 1);
    // An unset alignment point is -1, not 0.
    EXPECT_EQ(State.LineModel.BAlign().POINT[0], -1.0);
    EXPECT_TRUE(ModelFile().AProfile.empty());
    EXPECT_EQ(Fixture.Set(QStringLiteral("curkompl")).RecordCount(), 0);
    // Discount lines with a group name are shown; line 2 never has a label.
    EXPECT_TRUE(panel.DiscountLineVisible[1]);
    EXPECT_EQ(panel.DiscountLabels[2], QString());
    EXPECT_FALSE(panel.DiscountLineVisible[5]);
    EXPECT_TRUE(panel.OfferOptionVisible.value(4));
    EXPECT_EQ(panel.MountingRates[0].right(3), QStringLiteral(".00"));

    TXMLItem *contur = Image.LevelItem(0)->NamedItem(QStringLiteral("Conturs"))->SubItems(0);
    // The seed contour has four points, and the one at index 2 is (1000, 1000). The assertion
    // guards the access by index.
    ASSERT_EQ(contur->Count(), 4);
    EXPECT_EQ(contur->SubItems(2)->NamedItem(QStringLiteral("X"))->AsInteger(), 1000);
    EXPECT_EQ(contur->SubItems(2)->NamedItem(QStringLiteral("Y"))->AsInteger(), 1000);
}

TEST_F(ModelReaderTest, NewCalculationTakesTheMountingRatesAndTheLastSwitchedOnMode)
{
    struct Case {
        bool BySquare, ByLength, ByCount;
        int MPRG;
    };
    // Later switches win; with none switched on the mode stays as it was.
    const Case cases[] = {
        {true, false, false, 1}, {false, true, false, 2}, {true, true, false, 2},
        {true, true, true, 3},   {false, false, false, 5},
    };
    TXMLItem *global = Fixture.Document(QStringLiteral("GlobalConfigDoc")).Root();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.MPRG);
        // The row holds a switch and two rates. The rates of row 14 go to MountingRates[2] and
        // [3], those of row 18 to [4] and [5].
        Fixture.Settings().Set(QStringLiteral("Rates"), 14, QVariantList{c.BySquare, 150.5, 20.0});
        Fixture.Settings().Set(QStringLiteral("Rates"), 18, QVariantList{c.ByLength, 35.0, 7.25});
        At(global, QStringLiteral("MontConfig/MontByCount"))->SetAsBoolean(c.ByCount);
        // 5 is none of the modes the switches can set, so in the last case it shows that the mode
        // was left alone.
        Panel.State().MPRG = 5;
        InitNewCalc(Panel, Designer, false);
        EXPECT_EQ(Panel.State().MPRG, c.MPRG);
    }
    const std::array<QString, 8> &rates = Panel.State().MountingRates;
    // The end of the range is exclusive, so this takes indexes 2 to 5. The rates are formatted
    // with two decimals: 150.5 becomes "150.50".
    EXPECT_EQ(QStringList(rates.begin() + 2, rates.begin() + 6),
              (QStringList{QStringLiteral("150.50"), QStringLiteral("20.00"), QStringLiteral("35.00"),
                           QStringLiteral("7.25")}));
}

// Counters are kept by name regardless of case, so "USELS" and "usels" share one and give 1, then
// 2. "LINES" starts at 0 where the others start at 1. After a new calculation "POINTS" gives 1
// again instead of 2.
TEST_F(ModelReaderTest, NodeAndLineIDsCountOnUntilANewCalculation)
{
    InitNewCalc(Panel, Designer, false);
    EXPECT_EQ(NextNodeNumber(QStringLiteral("USELS")), 1);
    EXPECT_EQ(NextNodeNumber(QStringLiteral("usels")), 2);
    EXPECT_EQ(NextNodeNumber(QStringLiteral("Points")), 1);
    EXPECT_EQ(NextNodeNumber(QStringLiteral("LINES")), 0);
    InitNewCalc(Panel, Designer, false);
    EXPECT_EQ(NextNodeNumber(QStringLiteral("POINTS")), 1);
}

// The first argument of AddSpisok is the last index to take, not a count: 1 adds P0 and P1, 2 adds
// P0 to P2. That makes five rows, so Last is 4.
TEST_F(ModelReaderTest, ProductionBufferTakesListsStampedWithOrderAndConstruction)
{
    MaterialList list;
    list.Rows.resize(3);
    for (int i = 0; i < 3; ++i)
        list.Rows[std::size_t(i)].prof = QStringLiteral("P") + QString::number(i);
    MaterialList &buffer = ProductionMatList();
    // The buffer is global, so it is emptied here and again at the end.
    buffer = MaterialList();
    AddSpisok(1, list);
    AddSpisok(2, list);
    ASSERT_EQ(buffer.Last, 4);
    QStringList names;
    for (int i = 0; i <= buffer.Last; ++i)
        names << buffer.Rows[std::size_t(i)].prof;
    EXPECT_EQ(names.join(QLatin1Char(',')), QStringLiteral("P0,P1,P0,P1,P2"));
    EXPECT_EQ(buffer.Rows[4].o_id, 1);
    EXPECT_EQ(buffer.Rows[4].c_id, 1);
    // The list has rows 0 to 2, so 3 as the last index is out of range.
    EXPECT_THROW(AddSpisok(3, list), ERangeError);
    buffer = MaterialList();
}

// The registry is a set of parallel lists in which position i describes one element, and
// SaveBarsToBuf copies it to bar i. The caller supplies the bars: one bar for two elements must
// raise ERangeError, not write past the end.
TEST_F(ModelReaderTest, BarRecordsFollowTheElementRegistry)
{
    ElementRegistry &elements = State.CalcElements;
    elements.Names = QStringList{QStringLiteral("R1"), QStringLiteral("S1")};
    elements.NOR = {1, 1};
    elements.NOS = {0, 2};
    elements.Q = {4, 1};
    std::vector<BarRecord> bars(2);
    SaveBarsToBuf(bars);
    EXPECT_EQ(bars[1].bid, QStringLiteral("S1"));
    EXPECT_EQ(bars[1].nos, 2);
    EXPECT_EQ(bars[0].cq, 4);
    std::vector<BarRecord> tooFew(1);
    EXPECT_THROW(SaveBarsToBuf(tooFew), ERangeError);
    State.CalcElements = ElementRegistry();
}

// A null document means there is no model to read, so the designer is shown and settings may be
// taken from the reference construction. The later parts call LoadLastConstrParams directly with
// other modes and template switches.
TEST_F(ModelReaderTest, LoadWithoutDocumentShowsTheDesigner)
{
    At(Fixture.Document(QStringLiteral("UserConfigDoc")).Root(), QStringLiteral("LCP/Mode"))->SetAsInteger(2);
    At(LastConstructionDoc().Root(), QStringLiteral("CRC/OID"))->SetAsInteger(1);
    LoadModelFromXML(Panel, Designer, nullptr);
    EXPECT_TRUE(Designer.Calls.contains(QStringLiteral("ShowModal")));
    // LCP/Mode 2 takes nothing from the reference construction.
    EXPECT_FALSE(Panel.Calls.contains(QStringLiteral("RefreshProfSys")));
    EXPECT_EQ(Panel.Calls.last(), QStringLiteral("CalcOnDestroy"));
    ExpectSessionEnded();

    // Mode 0 takes the sections the user's switches allow.
    At(Fixture.Document(QStringLiteral("UserConfigDoc")).Root(), QStringLiteral("LCP/Mode"))->SetAsInteger(0);
    At(Fixture.Document(QStringLiteral("UserConfigDoc")).Root(), QStringLiteral("LCP/LCP_10"))->SetAsBoolean(true);
    LastConstructionDoc().Root()->CopyFrom(Document(BaseDocument).Root());
    At(LastConstructionDoc().Root(), QStringLiteral("CRC/OID"))->SetAsInteger(1);
    Panel.Calls.clear();
    LoadLastConstrParams(Panel);
    EXPECT_TRUE(Panel.Calls.contains(QStringLiteral("RefreshProfSys")));
    EXPECT_TRUE(Panel.State().CheckBoxVirtual);
    // A full load of the same document does call FBox1Click; its absence shows that the reference
    // construction is taken only in part.
    EXPECT_FALSE(Panel.Calls.contains(QStringLiteral("FBox1Click")));

    // With templates, an empty addition list takes the first template line.
    TXMLItem *records = LastConstructionDoc().Root()->NamedItem(QStringLiteral("KOMPL"));
    for (const char *name : {"Шаблон 1", "Шаблон 2"}) {
        TXMLItem *line = records->New();
        line->NamedItem(QStringLiteral("NAME"))->SetText(QString::fromUtf8(name));
        // TIP -2 marks a template line. The addition copied from the base document has TIP 7, so
        // it is passed over even though it comes first in the list.
        line->NamedItem(QStringLiteral("TIP"))->SetAsInteger(-2);
    }
    DataSet &items = Fixture.Set(QStringLiteral("curkompl"));
    struct Case {
        bool Templates;
        bool Empty;
        QStringList Names;
    };
    // A template is added only when templates are switched on and the list is empty. An existing
    // addition is left as it is, and with templates off an empty list stays empty.
    const Case cases[] = {
        {true, true, {QStringLiteral("Шаблон 1")}},
        {true, false, {QStringLiteral("Подоконник")}},
        {false, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Names.join(QLatin1Char(',')).toStdString());
        // The data set is kept between cases, so it has to be emptied before each one.
        EmptyClientDataSet(items);
        if (!c.Empty)
            AppendRecord(items, [&] { items.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Подоконник")); });
        Panel.State().PanesTemplateChecked = c.Templates;
        LoadLastConstrParams(Panel);
        QStringList names;
        for (items.First(); !items.Eof(); items.Next())
            names << items.FieldByName(QStringLiteral("NAME"))->AsString();
        EXPECT_EQ(names, c.Names);
    }
    // This document is shared between tests, so it must not keep the copied construction.
    LastConstructionDoc().Clear();
}

// Adds a database module to the fixture and makes it reachable through the global BRSRV for the
// length of a test.
class ModelReaderDatabaseTest : public ModelReaderTest {
protected:
    ModelReaderDatabaseTest()
        : FModule(Databases.Module())
    {
        BRSRV = FModule.get();
    }
    // A derived destructor runs before members are destroyed, so BRSRV is cleared while the module
    // still exists and does not point to a deleted object.
    ~ModelReaderDatabaseTest() override { BRSRV = nullptr; }

    // Must stay declared before FModule, which is created from it; in reverse order the module is
    // then destroyed first.
    FixtureDatabases Databases;
    std::unique_ptr<TBRSRV> FModule;
};

TEST_F(ModelReaderDatabaseTest, IsProfileListAndAnOrderWithoutConstructions)
{
    // The three rows hold 5, 0 and 7. The list leaves out the zero and puts a comma before each
    // value, the first included, which gives ",5,7".
    for (const auto &[id, value] : {std::pair{21, 5}, std::pair{22, 0}, std::pair{23, 7}})
        Databases.Execute(QStringLiteral("BROFFERS.FDB"),
                          QStringLiteral("insert into constructions (ID, PID, is99profile) values (?, 1, ?)"), {id, value});
    EXPECT_EQ(LoadIsProfileList(99), QStringLiteral(",5,7"));
    EXPECT_EQ(LoadIsProfileList(97), QString());

    // Moves the current order to ID 2, while the rows inserted above have PID 1. With the
    // reference document empty as well, there is nothing to take and no section may be loaded.
    DataSet &offers = Fixture.Set(QStringLiteral("offers"));
    offers.Edit();
    offers.FieldByName(QStringLiteral("ID"))->SetAsInteger(2);
    offers.Post();
    LastConstructionDoc().Clear();
    LoadLastConstrParams(Panel);
    EXPECT_FALSE(Panel.Calls.contains(QStringLiteral("RefreshProfSys")));
}

} // namespace
