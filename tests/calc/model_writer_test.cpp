// The model document written from the fixture's panel, data sets, line model
// and designer: its sections, version gate, mounting switches, the part of a
// classic product in one contour, one construction of a graphic product, and
// the model file on disk.

#include "calc_fixture.h"
#include "fixture_products.h"

#include "calc/state/calc_state.h"
#include "calc/model_file/model_file_globals.h"
#include "calc/model_file/model_file_save.h"
#include "calc/model_file/model_writer.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Collects the names in child order, so comparing against a list checks the order of the sections
// as well as their presence.
QStringList ChildNames(const TXMLItem *Item)
{
    QStringList names;
    for (int i = 0; i < Item->Count(); ++i)
        names << Item->SubItems(i)->Name();
    return names;
}

// The texts of one field of every child, "-" where a child lacks it.
QStringList FieldOfChildren(const TXMLItem *List, const QString &Field)
{
    QStringList values;
    for (int i = 0; i < List->Count(); ++i) {
        // A negative index marks a child without the field. NamedItem would be no test for
        // absence, since it also serves to set up items that are not there yet.
        const int at = List->SubItems(i)->IndexOfName(Field);
        values << (at < 0 ? QStringLiteral("-") : List->SubItems(i)->SubItems(at)->Text());
    }
    return values;
}

// Works on the process-wide calculation state and model file globals, so the constructor binds or
// resets them and the destructor undoes it. The usual path through a test is to fill the panel,
// data sets or Designer, call Write, then read Document through Item.
class ModelWriterTest : public ::testing::Test {
protected:
    ModelWriterTest()
    {
        State.BindEnvironment(&Fixture.Environment());
        State.BindPanel(&Fixture.Panel());
        // The list must hold the type before it can be selected. Tests rely on this starting
        // point: type index 0, named "Окно".
        Fixture.Panel().SetItems(PanelSelector::ConstrType, {QStringLiteral("Окно")});
        Fixture.Panel().SelectItem(PanelSelector::ConstrType, 0);
        // The globals outlive a test, so a CurrentRegion or SelectedConstrIndex set by an earlier
        // one would otherwise narrow what this one writes.
        ModelFile() = ModelFileGlobals();
        Image = Fixture.RaiseModel(QStringLiteral("base_window"));
        Designer.Model = Image.get();
    }
    // The body runs before the members are destroyed, so the global state lets go of Fixture's
    // environment and panel while both still exist.
    ~ModelWriterTest() override
    {
        ModelFile() = ModelFileGlobals();
        State.LineModel.Clear();
        State.BindEnvironment(nullptr);
        State.BindPanel(nullptr);
    }

    CalcPanelState &Panel() { return Fixture.Panel().State(); }
    DataSet &Set(const char *Name) { return Fixture.Set(QString::fromLatin1(Name)); }
    TXMLItem *Root() { return Document.Root(); }
    // Walks the slash-separated names downwards from the root, whose own name is not part of the
    // path: "CRC/OID" is the child OID of the root's child CRC. Look an item up again after
    // another Write instead of keeping the pointer.
    TXMLItem *Item(const QString &Path)
    {
        TXMLItem *item = Root();
        for (const QString &name : Path.split(QLatin1Char('/')))
            item = item->NamedItem(name);
        return item;
    }
    void Write() { SaveModelToXML(Fixture.Panel(), Designer, Document); }

    // Appends one posted record to curkompl. Values pass as doubles even for codes such as TIP;
    // fields not named here are left unset and should be absent from the written record.
    void AddKompl(std::initializer_list<std::pair<const char *, double>> Fields)
    {
        DataSet &items = Set("curkompl");
        items.Append();
        for (const auto &[name, value] : Fields)
            items.FieldByName(QString::fromLatin1(name))->SetAsFloat(value);
        items.Post();
    }

    // A product of two constructions side by side, the second 1300 .. 2500.
    void UseTwoFrames()
    {
        // Replacing Image destroys the model Designer.Model pointed to, which is why the last line
        // of this method sets that pointer again.
        Image = std::make_unique<TZkImage>();
        TXMLItem *frames = Image->LevelItem(0)->NamedItem(QStringLiteral("Conturs"));
        AddRectangleFrame(frames, 0, 1200, 0, 1400);
        AddRectangleFrame(frames, 1300, 2500, 0, 1400);
        // Frames and configuration go in before SetLevel, which raises the further levels from
        // them; a later test checks that levels 1 and 6 then hold two contours.
        Image->Root()->NamedItem(QStringLiteral("Config"))->CopyFrom(&Fixture.Config());
        Image->SetLevel(9);
        Designer.Model = Image.get();
    }
    // Construction counts from 0, like SelectedConstrIndex: 1 names the type of the second
    // construction under the key S1.
    void NameOwnType(int Construction, const QString &Type)
    {
        Image->LevelItem(1)
            ->NamedItem(QStringLiteral("ConstrTypes"))
            ->NamedItem(QStringLiteral("S") + QString::number(Construction))
            ->NamedItem(QStringLiteral("Name"))
            ->SetText(Type);
    }
    // Reads the articles in record order by moving the data set's own cursor, which is left at the
    // end. Taken before and after a write, the lists show whether the writer put the profiles
    // back.
    QStringList MainProfiles()
    {
        QStringList names;
        DataSet &profiles = Set("curarticuls");
        for (profiles.First(); !profiles.Eof(); profiles.Next())
            names << profiles.FieldByName(QStringLiteral("NART"))->AsString();
        return names;
    }

    // A reference to the shared state, not a copy: whatever a test changes here is what the writer
    // sees, and it stays until the destructor clears it.
    CalcState &State = Calc();
    CalcFixture Fixture;
    FixtureDesigner Designer;
    // Owns the model, while Designer holds a plain pointer to it. Whoever assigns a new image must
    // also set Designer.Model.
    std::unique_ptr<TZkImage> Image;
    TECXMLParser Document;
};

TEST_F(ModelWriterTest, BaseWindowSectionsInWriterOrder)
{
    Panel().RR[0] = QStringLiteral("5");
    Panel().OfferDSC = QStringLiteral("Окно в кухню");
    AddKompl({{"TIP", 1}, {"PAR1", 2}, {"PAR2", 0}});
    // AddKompl takes numbers alone, so the blob is added by editing the record it has just posted,
    // which is still the current one.
    Set("curkompl").Edit();
    Set("curkompl").FieldByName(QStringLiteral("KUParams"))->SetAsBytes(QByteArray("\x01\xAB", 2));
    Set("curkompl").Post();
    Write();

    EXPECT_EQ(Root()->Name(), QStringLiteral("BrelmoxModelFile"));
    // The whole list is compared, so a section added, lost or moved fails here even if its content
    // is right.
    EXPECT_EQ(ChildNames(Root()),
              QStringList({"DS",         "ClientID",   "BuildVer",    "UpdateVer",  "UpdateVerPrior",
                           "UpdateGUID", "ProgramVer", "Date",        "CRC",        "MinVer",
                           "MinBuildVer", "ImgParam",  "ProfSys",     "FurnSys",    "PaneType",
                           "LamType",    "DecorType",  "ConstrType",  "UType",      "DistinctConstrTypes",
                           "AProfile",   "SProfile",   "KOMPL",       "Articul",    "COUNT",
                           "PRICEPARAM", "OfferDSC",   "DrawingDSC",  "ManDSC",     "FR",
                           "FS",         "FSH"}));
    EXPECT_EQ(Item("BuildVer")->AsInteger(), 34);
    EXPECT_DOUBLE_EQ(Item("MinVer")->AsFloat(), 3.5);
    EXPECT_EQ(Item("CRC/OID")->AsInteger(), 1);
    EXPECT_EQ(Item("CRC/CID")->AsInteger(), 1);
    EXPECT_EQ(Item("ProfSys/Name")->Text(), QStringLiteral("SYS60"));
    EXPECT_EQ(Item("FurnSys/Name")->Text(), QStringLiteral("FURN1"));
    EXPECT_EQ(Item("PaneType/NAME")->Text(), QStringLiteral("4-16-4"));
    EXPECT_EQ(Item("ConstrType/NAME")->Text(), QStringLiteral("Окно"));
    EXPECT_EQ(Item("UType/NAME")->Text(), QStringLiteral("Уплотнитель черный"));
    EXPECT_EQ(FieldOfChildren(Item("Articul"), QStringLiteral("NAME")),
              QStringList({"R60", "I80", "S70", "SH60", "B20S", "B20F"}));
    // Runs parallel to the names above by position: R60 has TIP 0, I80 has 1, S70 has 202 and so
    // on. A change in record order breaks both lists.
    EXPECT_EQ(FieldOfChildren(Item("Articul"), QStringLiteral("TIP")), QStringList({"0", "1", "202", "5", "3", "4"}));
    EXPECT_EQ(Item("PRICEPARAM/R0")->Text(), QStringLiteral("5"));
    EXPECT_EQ(Item("OfferDSC")->Text(), QStringLiteral("Окно в кухню"));
    EXPECT_EQ(Fixture.Panel().CorrectRedictsCount, 1);

    // An addition keeps only its fields with a value, the blob as hexadecimal text.
    ASSERT_EQ(Item("KOMPL")->Count(), 1);
    const TXMLItem *record = Item("KOMPL")->SubItems(0);
    EXPECT_EQ(record->Name(), QStringLiteral("R1"));
    // PAR2 was set to 0 and is missing here: a zero counts as no value, just like a field never
    // set.
    EXPECT_EQ(ChildNames(record), QStringList({"TIP", "PAR1", "KUParams"}));
    EXPECT_EQ(Item("KOMPL/R1/KUParams")->Text(), QStringLiteral("01AB"));

    TXMLItem *image = Item("ImgParam");
    EXPECT_EQ(ChildNames(image).mid(0, 5), QStringList({"W", "H", "Scale", "XG", "YG"}));
    EXPECT_EQ(Item("ImgParam/ModelTip")->AsInteger(), 7);
    EXPECT_EQ(ChildNames(Item("ImgParam/ModelParam")),
              QStringList({"XMLConstruct", "SQR", "ARKAO", "ARKAH", "RARKAH"}));
    // The whole designer model, under its own name.
    TXMLItem *tree = Item("ImgParam/ModelParam/XMLConstruct");
    tree->SetName(Image->Root()->Name());
    // The text of an item includes its own name, hence the renaming before the comparison. It
    // touches the written document, not the designer's model.
    EXPECT_EQ(tree->GetAsString(), Image->Root()->GetAsString());
}

TEST_F(ModelWriterTest, MinBuildVerByModelTypeAndMarks)
{
    struct Case {
        int Tip;
        bool Virtual;
        bool OptVeto;
        int Expected;
    };
    // The model type sets the base, 26 for types 0 and 4 and 30 for type 7. A mark lifts the
    // result to 31: CheckBoxVirtual is tried on type 7, CheckBoxOptVeto on type 0.
    for (const Case &c : {Case{0, false, false, 26}, Case{4, false, false, 26}, Case{7, false, false, 30},
                          Case{7, true, false, 31}, Case{0, false, true, 31}}) {
        Designer.Tip = c.Tip;
        Panel().CheckBoxVirtual = c.Virtual;
        Panel().CheckBoxOptVeto = c.OptVeto;
        Write();
        EXPECT_EQ(Item("MinBuildVer")->AsInteger(), c.Expected) << c.Tip << c.Virtual << c.OptVeto;
    }
}

TEST_F(ModelWriterTest, MountingSwitchesFollowTheSettings)
{
    struct Case {
        bool SeparateSetting;
        bool UserEnable;
        bool UserDistinct;
        QStringList Written;
    };
    // With UserEnable off, the general setting decides between the joint MDV and the separate MV
    // and DV. With it on, UserDistinct decides instead: row three writes MDV although the setting
    // asks for separate work, and row four does the reverse.
    const Case cases[] = {
        {false, false, false, {"MDV=1"}},
        {true, false, false, {"MV=0", "DV=1"}},
        {true, true, false, {"MDV=1"}},
        {false, true, true, {"MV=0", "DV=1"}},
    };
    // Both boxes stay on for all the cases, so the written names differ through the settings
    // alone.
    Panel().MountingBox = true;
    Panel().DemountingBox = true;
    TXMLItem *mounting = Fixture.Document(QStringLiteral("UserConfigDoc")).Root()->NamedItem(QStringLiteral("UserMont"));
    for (const Case &c : cases) {
        Fixture.Settings().Set(QStringLiteral("Flag"), 3, c.SeparateSetting);
        mounting->NamedItem(QStringLiteral("Enable"))->SetAsBoolean(c.UserEnable);
        mounting->NamedItem(QStringLiteral("DistinctWork"))->SetAsBoolean(c.UserDistinct);
        Write();
        QStringList written;
        // Names are asked for in this fixed order, so the result tells which switches exist and
        // their values, but not their order in the document. IndexOfName keeps a missing switch
        // from being taken for an empty one.
        for (const QString &name : {QStringLiteral("MDV"), QStringLiteral("MV"), QStringLiteral("DV")}) {
            const int at = Item("PRICEPARAM")->IndexOfName(name);
            if (at >= 0)
                written << name + QLatin1Char('=') + Item("PRICEPARAM")->SubItems(at)->Text();
        }
        EXPECT_EQ(written, c.Written) << c.SeparateSetting << c.UserEnable << c.UserDistinct;
    }
}

TEST_F(ModelWriterTest, ClassicPartOfOneContourCountsOnlyItsRegions)
{
    // Contours -2 (left) and -1 (right) side by side; openings 1 and 3 in
    // -1, opening 2 in -2.
    TLineModel &model = State.LineModel;
    // Builds a closed outline as texts: four corners from left top by way of right top, then the
    // first corner again, five points in all. R and U need an entry for each point too.
    const auto box = [](double l, double r, double t, double b) {
        RegionTexts texts;
        for (const auto &[x, y] : {std::pair{l, t}, {r, t}, {r, b}, {l, b}, {l, t}}) {
            texts.X << QString::number(x);
            texts.Y << QString::number(y);
            texts.R << QStringLiteral("0");
            texts.U << QStringLiteral("90");
        }
        return texts;
    };
    model.SetCConturR(-2);
    model.SetCContur(3);
    model.SetCConturS(3);
    model.SetRegionTexts(-2, box(0, 1000, 0, 1000));
    model.SetRegionTexts(-1, box(1000, 2000, 0, 1000));
    model.SetRegionTexts(1, box(1100, 1400, 100, 900));
    model.SetRegionTexts(2, box(100, 900, 100, 900));
    model.SetRegionTexts(3, box(1500, 1900, 100, 900));
    for (int i = 1; i <= 3; ++i)
        model.SetSashCodeByNOS(i, i);
    // The split by contour rests on which outline encloses an opening. Stopping here keeps a wrong
    // set-up from showing up as a writer error.
    ASSERT_EQ(model.FindEnclosingRegion(2), -2);
    ASSERT_EQ(model.FindEnclosingRegion(3), -1);
    model.SetLineCount(2);
    model.Lines(1) = LineRecord{.X1 = 500, .Y1 = 0, .X2 = 500, .Y2 = 1000, .noug = 2, .noug1 = 3};
    model.Lines(2) = LineRecord{.X1 = 1450, .Y1 = 0, .X2 = 1450, .Y2 = 1000, .noug = 1};
    AddKompl({{"TIP", 3}, {"PAR1", 2}});
    AddKompl({{"TIP", 4}, {"PAR1", 1}});
    AddKompl({{"TIP", 1}, {"PAR1", 0}});
    AddKompl({{"TIP", -1}, {"PAR1", 3}});
    Designer.Tip = 0;
    // A negative region picks that outer contour as the part to write; the value 1 further down
    // yields the whole product.
    ModelFile().CurrentRegion = -2;
    Write();

    EXPECT_EQ(Item("ImgParam/CConturR")->AsInteger(), 0);
    EXPECT_EQ(Item("ImgParam/CContur")->AsInteger(), 1);
    EXPECT_EQ(Item("ImgParam/CConturS")->AsInteger(), 1);
    ASSERT_EQ(Item("ImgParam/TIPC")->Count(), 1);
    // Code 2 belongs to opening 2, which proves that the right opening was kept and not merely the
    // right number of them.
    EXPECT_EQ(Item("ImgParam/TIPC")->SubItems(0)->AsInteger(), 2);
    // Contour -2 as region 0, opening 2 as region 1.
    EXPECT_EQ(ChildNames(Item("ImgParam/Contur")), QStringList({"0", "1"}));
    const auto xs = [this](const QString &Region) {
        QStringList values;
        TXMLItem *list = Item(QStringLiteral("ImgParam/Contur/") + Region + QStringLiteral("/X"));
        for (int i = 0; i < list->Count(); ++i)
            values << list->SubItems(i)->Text();
        return values;
    };
    EXPECT_EQ(xs(QStringLiteral("0")), QStringList({"0", "1000", "1000", "0", "0"}));
    EXPECT_EQ(xs(QStringLiteral("1")), QStringList({"100", "900", "900", "100", "100"}));
    // Only the region-bound addition of opening 2 stays, now opening 1.
    EXPECT_EQ(FieldOfChildren(Item("KOMPL"), QStringLiteral("TIP")), QStringList({"3"}));
    // The addition's PAR1 was 2 and follows its opening to the new number 1.
    EXPECT_EQ(FieldOfChildren(Item("KOMPL"), QStringLiteral("PAR1")), QStringList({"1"}));
    // The line in -2, its regions renumbered.
    EXPECT_EQ(FieldOfChildren(Item("ImgParam/LINE"), QStringLiteral("Index")), QStringList({"1"}));
    // With opening 1 gone, the higher numbers move down by one: noug goes from 2 to 1 and noug1
    // from 3 to 2.
    EXPECT_EQ(FieldOfChildren(Item("ImgParam/LINE"), QStringLiteral("noug")), QStringList({"1"}));
    EXPECT_EQ(FieldOfChildren(Item("ImgParam/LINE"), QStringLiteral("noug1")), QStringList({"2"}));
    // The whole product keeps every region.
    ModelFile().CurrentRegion = 1;
    // Writing the part must leave the line model and curkompl untouched. This second write would
    // otherwise miss the regions and additions that the first one left out.
    Write();
    EXPECT_EQ(Item("ImgParam/CConturR")->AsInteger(), -2);
    // Region 0 is listed too, although no texts were set for it: the whole product runs without a
    // gap from -2 to 3.
    EXPECT_EQ(ChildNames(Item("ImgParam/Contur")), QStringList({"-2", "-1", "0", "1", "2", "3"}));
    EXPECT_EQ(Item("KOMPL")->Count(), 4);
}

TEST_F(ModelWriterTest, ShapeDialogValuesByModelType)
{
    Designer.Tip = 2;
    // Spin boxes map by name: MSpinEdit9 becomes P9, and _1SP1 loses its leading underscore to
    // become 1SP1.
    Designer.Spins = {{"MSpinEdit1", 1200}, {"MSpinEdit9", 2}, {"MSpinEdit13", 7}, {"_1SP1", 11}, {"_3SP2", 32}};
    Write();
    TXMLItem *params = Item("ImgParam/ModelParam");
    EXPECT_EQ(ChildNames(params).mid(0, 13), QStringList({"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9",
                                                          "P10", "P11", "P12", "P13"}));
    EXPECT_EQ(params->NamedItem(QStringLiteral("P1"))->AsInteger(), 1200);
    EXPECT_EQ(params->NamedItem(QStringLiteral("P9"))->AsInteger(), 2);
    // These six follow the thirteen P values. The first digit runs fastest, so all three SP1
    // entries come before the SP2 ones.
    EXPECT_EQ(ChildNames(params).mid(13, 6), QStringList({"1SP1", "2SP1", "3SP1", "1SP2", "2SP2", "3SP2"}));
    EXPECT_EQ(params->NamedItem(QStringLiteral("1SP1"))->AsInteger(), 11);
    EXPECT_EQ(params->NamedItem(QStringLiteral("3SP2"))->AsInteger(), 32);

    Designer.Tip = 3;
    Designer.Flags = {{"RadioButton2", true}};
    Write();
    // RadioButton2 gives P8 for this type; P7 is written as "0" and not left out.
    EXPECT_EQ(Item("ImgParam/ModelParam/P8")->Text(), QStringLiteral("1"));
    EXPECT_EQ(Item("ImgParam/ModelParam/P7")->Text(), QStringLiteral("0"));
}

TEST_F(ModelWriterTest, LaterConstructionOfAGraphicProductDropsProductAdditions)
{
    UseTwoFrames();
    // Two contours at both levels before the cut give the counts of one at the end their meaning.
    ASSERT_EQ(Image->LevelItem(1)->NamedItem(QStringLiteral("Conturs"))->Count(), 2);
    ASSERT_EQ(Image->LevelItem(6)->NamedItem(QStringLiteral("Conturs"))->Count(), 2);
    AddKompl({{"TIP", 1}});
    AddKompl({{"TIP", -2}});
    AddKompl({{"TIP", 2}, {"HIQ", 1}});
    AddKompl({{"TIP", 2}});
    AddKompl({{"TIP", 5}});
    AddKompl({{"TIP", -1}, {"PAR1", 1}});
    AddKompl({{"TIP", -1}, {"PAR1", 2}});

    ModelFile().SelectedConstrIndex = 0;
    Write();
    // The first construction keeps the six additions that are not tied to another one. Of the two
    // TIP -1 records, the one with PAR1 2 goes, since PAR1 counts constructions from 1 while the
    // index counts from 0.
    EXPECT_EQ(FieldOfChildren(Item("KOMPL"), QStringLiteral("TIP")), QStringList({"1", "-2", "2", "2", "5", "-1"}));
    EXPECT_EQ(FieldOfChildren(Item("KOMPL"), QStringLiteral("PAR1")), QStringList({"-", "-", "-", "-", "-", "1"}));

    ModelFile().SelectedConstrIndex = 1;
    Write();
    // For the second construction TIP 1, TIP 5 and the TIP 2 without HIQ are gone, while TIP -2
    // and the TIP 2 with HIQ 1 stay.
    EXPECT_EQ(FieldOfChildren(Item("KOMPL"), QStringLiteral("TIP")), QStringList({"-2", "2", "-1"}));
    EXPECT_EQ(FieldOfChildren(Item("KOMPL"), QStringLiteral("HIQ")), QStringList({"-", "1", "-"}));
    // The surviving TIP -1 record had PAR1 2. It is written as 1, because the second construction
    // is the first and sole one of the part.
    EXPECT_EQ(FieldOfChildren(Item("KOMPL"), QStringLiteral("PAR1")), QStringList({"-", "-", "1"}));
    EXPECT_EQ(Item("DistinctConstrTypes")->Text(), QStringLiteral("0"));
    // The part is the second frame alone.
    TXMLItem *part = Item("ImgParam/ModelParam/XMLConstruct");
    TXMLItem *frames = part->NamedItem(QStringLiteral("0"))->NamedItem(QStringLiteral("Conturs"));
    ASSERT_EQ(frames->Count(), 1);
    // The expected X is read from the second contour of the whole model, so the test follows the
    // model's geometry instead of repeating a number.
    EXPECT_EQ(frames->SubItems(0)->SubItems(0)->NamedItem(QStringLiteral("X"))->AsFloat(),
              Image->LevelItem(1)->NamedItem(QStringLiteral("Conturs"))->SubItems(1)->SubItems(0)->NamedItem(
                  QStringLiteral("X"))->AsFloat());
    EXPECT_EQ(part->NamedItem(QStringLiteral("1"))->NamedItem(QStringLiteral("Conturs"))->Count(), 1);
    EXPECT_EQ(part->NamedItem(QStringLiteral("6"))->NamedItem(QStringLiteral("Conturs"))->Count(), 1);
}

TEST_F(ModelWriterTest, ConstructionOfItsOwnTypeLeavesThePanelAsItWas)
{
    DataSet &types = Set("constrtypes");
    types.Append();
    // The ID 2 comes from the data set, whereas the written Index 1 is the position in the panel's
    // list, so the two cannot be mistaken for each other.
    types.FieldByName(QStringLiteral("ID"))->SetAsInteger(2);
    types.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Дверь"));
    types.Post();
    Fixture.Panel().SetItems(PanelSelector::ConstrType, {QStringLiteral("Окно"), QStringLiteral("Дверь")});
    Fixture.Panel().SelectItem(PanelSelector::ConstrType, 0);
    UseTwoFrames();
    NameOwnType(1, QStringLiteral("Дверь"));
    ModelFile().SelectedConstrIndex = 1;
    // Taken once, before both passes: the failing pass also depends on the first pass having
    // restored everything.
    const QStringList profiles = MainProfiles();

    for (const bool fails : {false, true}) {
        FixturePanel &panel = Fixture.Panel();
        // Starts the count afresh, so that it covers the writer's own type changes in this pass.
        panel.ConstrTypeChangeCount = 0;
        // Applying a type rebuilds the main profiles; the first application may fail.
        panel.OnConstrTypeChange = [&] {
            Set("curarticuls").EmptyDataSet();
            // The counter is already raised when the handler runs, so 1 means the switch to the
            // construction's type. The switch back, number 2, succeeds.
            if (fails && panel.ConstrTypeChangeCount == 1)
                throw Exception(QStringLiteral("{Нет профилей}"));
        };
        if (fails) {
            EXPECT_THROW(Write(), Exception);
        } else {
            Write();
            EXPECT_EQ(Item("ConstrType/NAME")->Text(), QStringLiteral("Дверь"));
            EXPECT_EQ(Item("ConstrType/ID")->AsInteger(), 2);
            EXPECT_EQ(Item("ConstrType/Index")->AsInteger(), 1);
            // The handler emptied the profiles and the document shows none, so the sections are
            // written while the construction's type is applied, before the panel is switched back.
            EXPECT_EQ(Item("Articul")->Count(), 0);
        }
        // One change applies the type and one returns to the old one. The failing pass expects two
        // as well, so the way back must also run when the first change throws.
        EXPECT_EQ(panel.ConstrTypeChangeCount, 2) << fails;
        EXPECT_EQ(Panel().ConstrTypeName, QStringLiteral("Окно")) << fails;
        EXPECT_EQ(Panel().ConstrTypeIndex, 0) << fails;
        // Switching back empties curarticuls once more through the handler, so restoring the type
        // is not enough: the saved profile records have to be put back after it.
        EXPECT_EQ(MainProfiles(), profiles) << fails;
        // The handler holds references to variables of this loop pass and must not outlive it.
        panel.OnConstrTypeChange = nullptr;
    }
}

TEST_F(ModelWriterTest, ConstructionTypeThePanelLacksIsRefused)
{
    UseTwoFrames();
    NameOwnType(1, QStringLiteral("Ворота"));
    ModelFile().SelectedConstrIndex = 1;
    try {
        Write();
        FAIL() << "no error";
    } catch (const Exception &error) {
        EXPECT_EQ(error.RawMessage(), QStringLiteral("{Ошибка при выборе типа конструкции}!"));
    }
    // The missing type is noticed before the panel is changed, so there is nothing to switch back.
    EXPECT_EQ(Fixture.Panel().ConstrTypeChangeCount, 0);
    EXPECT_EQ(Panel().ConstrTypeName, QStringLiteral("Окно"));
}

TEST_F(ModelWriterTest, ModelFileCompressedUnlessShiftHeld)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("window.brm"));
    TECXMLParser current;
    // Reads the file afresh on each call. EXPECT is used because a fatal ASSERT returns without a
    // value, which a lambda returning the bytes cannot do.
    const auto content = [&] {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    SaveModelFile(path, false, Fixture.Panel(), Designer, current);
    EXPECT_TRUE(content().startsWith(QByteArray("\x78\xDA")));
    EXPECT_EQ(current.Root()->Name(), QStringLiteral("BrelmoxModelFile"));
    TECXMLParser reread;
    reread.LoadFromBytesCompressed(content(), 0, 0, 0);
    // The save also fills the parser passed in, so the file read back can be compared with the
    // document in memory.
    EXPECT_EQ(reread.Root()->GetAsString(), current.Root()->GetAsString());

    // What a save killed half way left goes with the next save of that
    // file; other files stay.
    const QStringList bystanders = {"window.brm.backup", "window.brm.AbC123.saving.old", "other.brm.AbC123.saving"};
    for (const QString &name : bystanders + QStringList{"window.brm.AbC123.saving", "window.brm.x_9Z-q.saving"}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    SaveModelFile(path, true, Fixture.Panel(), Designer, current);
    // Plain text starts with the UTF-8 byte order mark and the XML declaration. The last escape
    // ends at "<", which is no hexadecimal digit.
    EXPECT_TRUE(content().startsWith(QByteArray("\xEF\xBB\xBF<?xml")));
    QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    // Sorting by character code makes the order independent of the directory listing:
    // "window.brm.AbC123" precedes "window.brm.backup" because capitals come first.
    left.sort();
    EXPECT_EQ(left, QStringList({"other.brm.AbC123.saving", "window.brm", "window.brm.AbC123.saving.old",
                                 "window.brm.backup"}));

    try {
        // The subfolder "none" was never created, so the file cannot be written there.
        SaveModelFile(folder.filePath(QStringLiteral("none/window.brm")), false, Fixture.Panel(), Designer, current);
        FAIL() << "no error";
    } catch (const Exception &error) {
        EXPECT_EQ(error.RawMessage(), QStringLiteral("{Ошибка сохранения файла}!\r\r%s"));
        // The cause is passed as an argument for the %s. Its wording depends on the system, so the
        // test asks just that it is not empty.
        EXPECT_FALSE(error.Arguments().value(0).isEmpty());
    }
}

} // namespace
