// What the additional items and the glass stage write into the model's pane
// and sash sections, and the pictures of objects drawn in an opening.

#include "calc_fixture.h"
#include "fixture_databases.h"

#include "calc/state/calc_state.h"
#include "calc/datamodule/dmr.h"
#include "calc/stages/pane_overrides.h"
#include "data/brsrv.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <QVariantMap>

#include <memory>

namespace {

// The children of a section as "name:item=text" joined by blanks, for every
// item of every child.
QString Section(TXMLItem *Root, const char *Name)
{
    // Entries keep the order of the document, so the comparisons also check the order in which
    // panes were created. A child without items adds nothing to the text, and deeper levels show
    // only as the item that holds them.
    TXMLItem *section = Root->NamedItem(QString::fromLatin1(Name));
    QStringList entries;
    for (int i = 0; i < section->Count(); ++i) {
        const TXMLItem *child = section->SubItems(i);
        for (int k = 0; k < child->Count(); ++k)
            entries << child->Name() + QLatin1Char(':') + child->SubItems(k)->Name() + QLatin1Char('=')
                           + child->SubItems(k)->Text();
    }
    return entries.join(QLatin1Char(' '));
}

// Binds the shared Calc() state to this fixture's environment, panel and model. The state outlives
// the fixture, so the destructor has to take these pointers out again before the members they
// point to are destroyed; it also resets the pane texts and counts for the next test.
class PaneOverridesTest : public ::testing::Test {
protected:
    PaneOverridesTest()
    {
        State.BindEnvironment(&Fixture.Environment());
        State.BindPanel(&Fixture.Panel());
        // Two glass contours: the fixed field and the sash's pane.
        FImage = Fixture.RaiseModel(QStringLiteral("impost_window"));
        State.ProductImage = FImage.get();
    }
    ~PaneOverridesTest() override
    {
        State.ProductImage = nullptr;
        State.ResetAt(CalcResetPoint::PaneTexts);
        State.PaneCount = 0;
        State.VirtualConstruction = false;
        State.BindEnvironment(nullptr);
        State.BindPanel(nullptr);
    }

    // Appends one additional item to the curkompl set, filling in just the named fields. TIP tells
    // what kind of item it is and PAR1 which pane or sash it means.
    void AddItem(const QVariantMap &Fields)
    {
        DataSet &items = Fixture.Set(QStringLiteral("curkompl"));
        AppendRecord(items, [&] {
            for (auto it = Fields.begin(); it != Fields.end(); ++it)
                items.FieldByName(it.key())->SetValue(it.value());
        });
    }
    QString Model(const char *Name) const { return Section(FImage->Root(), Name); }

    CalcFixture Fixture;
    CalcState &State = Calc();
    std::unique_ptr<TZkImage> FImage;
};

TEST_F(PaneOverridesTest, ItemsNamePanesAndSashes)
{
    // Entries left from an earlier calculation: neither P7 nor S9 may show up in the sections
    // afterwards.
    FImage->Root()->NamedItem(QStringLiteral("PConfig"))->NamedItem(QStringLiteral("P7"))->SetText(
        QStringLiteral("old"));
    FImage->Root()->NamedItem(QStringLiteral("SConfig"))->NamedItem(QStringLiteral("S9"))->SetText(
        QStringLiteral("old"));
    State.PaneOverrideSuffixes[2] = QStringLiteral("/FL"); // of the product before
    AddItem({{"TIP", 4}, {"PAR1", 1}, {"MAT", "4-10-4"}, {"NAME", "Стекло"}});
    AddItem({{"TIP", 6}, {"PAR1", 1}, {"NAME", "Пленка"}});
    AddItem({{"TIP", 6}, {"PAR1", 1}, {"NAME", "Пленка"}});
    AddItem({{"TIP", -1}, {"PAR1", 2}, {"NAME", "Звезда"}});
    AddItem({{"TIP", 3}, {"PAR1", 1}, {"SConfig", "A"}, {"NAME", "Створка"}});
    AddItem({{"TIP", 5}, {"PAR1", 1}, {"SConfig", "B"}, {"NAME", "Створка"}});
    AddItem({{"TIP", 3}, {"PAR1", -1}, {"SConfig", "C"}, {"NAME", "Створка в створке"}});
    // Pane 0 names no pane; another type's PAR1 means something else.
    AddItem({{"TIP", 4}, {"PAR1", 0}, {"MAT", "x"}, {"NAME", "Без стекла"}});
    AddItem({{"TIP", 9}, {"PAR1", 0}, {"NAME", "Девять"}});
    AddItem({{"TIP", 1}, {"PAR1", 5000}, {"NAME", "Профиль"}});

    ApplyKomplPaneOverrides();

    // Type 4 gives pane 1 its MAT as the name, and each of the two type 6 items appends "/FL".
    // Type -1 names pane 2 "*".
    EXPECT_EQ(Model("PConfig"), QStringLiteral("P1:Name=4-10-4/FL/FL P2:Name=*"));
    // Types 3 and 5 take the sash text from SConfig. Two items for one sash are joined with a
    // comma, and the negative number -1 is a valid sash key, unlike a negative pane.
    EXPECT_EQ(Model("SConfig"), QStringLiteral("S1:Name=A, B S-1:Name=C"));
    // The item for pane 0 is accepted and its text kept in the state, but no P0 entry reaches the
    // model.
    EXPECT_EQ(State.PaneCaptions[0], QStringLiteral("x"));
}

TEST_F(PaneOverridesTest, AnItemNamingNoPaneIsRefusedByItsName)
{
    struct Case {
        int Type;
        double Par1;
    };
    // Two panes; the pane tables hold 0..1000.
    const Case cases[] = {{4, 3}, {6, 3}, {9, 3}, {4, 1001}, {-1, 1001}, {-1, -1}, {6, -2}, {4, 1e12}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Type << " " << c.Par1);
        // The item refused in the case before would otherwise be read again and raise its own
        // error first.
        EmptyClientDataSet(Fixture.Set(QStringLiteral("curkompl")));
        AddItem({{"TIP", c.Type}, {"PAR1", c.Par1}, {"NAME", "Изделие 7"}});
        try {
            ApplyKomplPaneOverrides();
            ADD_FAILURE() << "accepted";
        } catch (const ERangeError &) {
            ADD_FAILURE() << "a bare range error";
        } catch (const Exception &e) {
            EXPECT_EQ(e.RawMessage(), QStringLiteral("{Ошибка расчета коплектующих}. "
                                                     "{Проверьте правильность установки комплектующих}!\r\r%s"));
            // The item's name travels as an argument for the %s, apart from the text that gets
            // translated.
            EXPECT_EQ(e.Arguments(), QStringList{QStringLiteral("Изделие 7")});
        }
    }
}

TEST_F(PaneOverridesTest, GlassNamesAndTypesOfTheCalculatedPanes)
{
    State.CalcPanes[1].name = QStringLiteral("4-16-4");
    State.CalcPanes[1].PaneType = 1;
    State.CalcPanes[2].name = QStringLiteral("p24");
    State.CalcPanes[2].PaneType = 2;
    TXMLItem *realNames = Fixture.Document(QStringLiteral("GlobalConfigDoc")).Root()->NamedItem(
        QStringLiteral("PrintSPanelRealName"));
    struct Case {
        bool RealNames;
        bool Virtual; // the flag of the calculation or the panel's box
        bool Box;
        const char *Expected;
    };
    const Case cases[] = {
        {false, false, false, "P1:Name=caption P1:PName=4-16-4 P1:PType=1 P2:PName=p24 P2:PType=2"},
        // The real names replace the captions, for panels only.
        {true, false, false, "P2:Name=p24 P2:PName=p24 P2:PType=2 P1:PName=4-16-4 P1:PType=1"},
        {false, true, false, "P1:Name=caption"},
        {false, false, true, "P1:Name=caption"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Expected);
        TXMLItem *config = FImage->Root()->NamedItem(QStringLiteral("PConfig"));
        config->Clear();
        config->NamedItem(QStringLiteral("P1"))->NamedItem(QStringLiteral("Name"))->SetText(QStringLiteral("caption"));
        realNames->SetAsBoolean(c.RealNames);
        State.VirtualConstruction = c.Virtual;
        Fixture.Panel().State().CheckBoxVirtual = c.Box;
        // Set again for each case, since a virtual construction brings both counts down to 0.
        State.PaneCount = 2;
        State.LineModel.SetCConturS(2);

        StorePaneNamesInConfig();

        EXPECT_EQ(Model("PConfig"), QString::fromUtf8(c.Expected));
        // Either flag alone is enough: the section then stays as it was, caption included, and the
        // counts drop to 0.
        const bool none = c.Virtual || c.Box;
        EXPECT_EQ(State.PaneCount, none ? 0 : 2);
        EXPECT_EQ(State.LineModel.CConturS(), none ? 0 : 2);
    }
}

TEST_F(PaneOverridesTest, ObjectsWithAPictureAreDrawnInTheirOpening)
{
    FixtureDatabases databases;
    const auto goods = [&](int ID, const QVariant &Picture) {
        databases.Execute(QStringLiteral("BRGLOBAL.FDB"),
                          QStringLiteral("insert into goods (ID, MAT_NAME, MAT_TYPE, IMG) values (?, ?, 1, ?)"),
                          {ID, QStringLiteral("Рисунок %1").arg(ID), Picture});
    };
    // The length is given because the bytes are data, not text. They come back in the model as the
    // hex digits "01AB".
    goods(901, QByteArray("\x01\xAB", 2));
    goods(902, QVariant());
    const std::unique_ptr<TBRSRV> module = databases.Module();
    TDMr dmr(*module);
    DMr = &dmr;
    FImage->Root()->NamedItem(QStringLiteral("PConfig"))->Clear();
    TXMLItem *objects = State.DrawInOpeningXML.Root();
    objects->Clear();
    // Only 901 can be drawn: 902 has a goods record with a null picture, and 999 has no record
    // among those added here.
    for (const auto &[id, pane] : {std::pair{901, 2}, {902, 1}, {999, 1}}) {
        TXMLItem *object = objects->New();
        object->NamedItem(QStringLiteral("ID"))->SetAsInteger(id);
        object->NamedItem(QStringLiteral("NOP"))->SetAsInteger(pane);
    }

    AddDrawingsInOpenings();
    // Cleared before the assertions, because a failing ASSERT_EQ leaves the test at once and the
    // global would then point to a destroyed local object.
    DMr = nullptr;
    objects->Clear();

    TXMLItem *drawings = FImage->Root()
                             ->NamedItem(QStringLiteral("PConfig"))
                             ->NamedItem(QStringLiteral("P2"))
                             ->NamedItem(QStringLiteral("Draw"));
    ASSERT_EQ(drawings->Count(), 1);
    EXPECT_EQ(drawings->SubItems(0)->NamedItem(QStringLiteral("ID"))->AsInteger(), 901);
    EXPECT_EQ(drawings->SubItems(0)->NamedItem(QStringLiteral("IMG"))->Text(), QStringLiteral("01AB"));
    // Pane 2 holds nothing but Draw, whose own text is empty as the drawing sits in its children.
    // Pane 1, named by the two objects without a picture, has no items.
    EXPECT_EQ(Model("PConfig"), QStringLiteral("P2:Draw="));
}

} // namespace
