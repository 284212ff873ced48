/*
 * Checks what the pricing panel derives from its colour, glass unit and sash selections, without a
 * window. Three fixtures on top of PanelTest prepare the data sets and selectors, call the panel's
 * methods directly and read the results from its state, its label captions or the returned text.
 * For colours the order matters: the lamination comes first, then its rebuilt side list, then the
 * side, and only then the refresh. Templates are found through a flag in the table cache and a
 * line in curkompl, and the sash warning depends on the model type, the outline, the sash code and
 * a setting.
 */
#include "pricing_test_support.h"

#include "calc/state/calc_state.h"

#include "foundation/dataset/data_set_helpers.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/xml/ecxml_parser.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

namespace {

// White is expected for the plain white entry and for an empty list, and silver where the colour
// record has a BColor of 0 or is missing.
constexpr int White = 0xFFFFFF;
constexpr int Silver = 0xC0C0C0;
constexpr int GoldenOakBColor = 3368601;

class PanelColors : public PanelTest {
protected:
    PanelColors()
    {
        // The mass suffix at its default: the fixture's files cannot keep a
        // leading blank.
        Fixture.Settings().Set(QStringLiteral("Text"), 38, QStringLiteral(" в массе"));
        // Besides the fixture's two: a colour in the mass and one offering no side.
        AddLamination(3, QStringLiteral("Дуб в массе"), 7, 255, {0, 0, 0, 1});
        // All four side flags are 0, so the side list for this colour holds nothing but "-".
        AddLamination(4, QStringLiteral("Без сторон"), 2, 0, {0, 0, 0, 0});
        // "Снятый" is listed but no longer in the catalogue.
        Panel.LamTypesCBX.SetItems({QStringLiteral("Белый"), QStringLiteral("Без цвета"), QStringLiteral("Золотой дуб"),
                                    QStringLiteral("Дуб в массе"), QStringLiteral("Без сторон"),
                                    QStringLiteral("Снятый")});
        // The position in this list is the trim choice: 0 follows the lamination's side, 1 to 4
        // fix the inner and outer trims regardless of it. ColourCase::Trims relies on this order.
        Panel.ComboBoxDistLamTypes.SetItems({QStringLiteral("по умолчанию"), QStringLiteral("белый/белый"),
                                             QStringLiteral("ламинация/ламинация"), QStringLiteral("белый/ламинация"),
                                             QStringLiteral("ламинация/белый")});
    }

    void AddLamination(int ID, const QString &Name, int Code, int BColor, std::array<int, 4> Sides)
    {
        DataSet &set = Fixture.Set(QStringLiteral("LamTypes"));
        AppendRecord(set, [&] {
            set.FieldByName(QStringLiteral("ID"))->SetAsInteger(ID);
            set.FieldByName(QStringLiteral("NAME"))->SetAsString(Name);
            set.FieldByName(QStringLiteral("CODE"))->SetAsInteger(Code);
            set.FieldByName(QStringLiteral("BColor"))->SetAsInteger(BColor);
            const char *flags[] = {"CN", "CV", "CD", "ZVALUE"};
            // Sides follows the order of the flag names. The 1 in {0, 0, 0, 1} therefore lands in
            // ZVALUE, which makes the colour offer the side "в массе".
            for (int i = 0; i < 4; ++i)
                set.FieldByName(QString::fromLatin1(flags[i]))->SetAsInteger(Sides[size_t(i)]);
        });
    }

    // The lamination chosen as a user does, its side list rebuilt.
    void ChooseLamination(const QString &Name, const QString &Side)
    {
        // The change handler has to run between the two selections, because the side can be picked
        // only once the list holds the new lamination's sides. The null sender keeps the handler
        // from running the FilterP action.
        Panel.LamTypesCBX.SelectText(Name);
        Panel.LamTypesCBXChange(nullptr);
        Panel.LamTypesType.SelectText(Side);
    }
};

// Choice counts from 1 in the lamination list, so "Золотой дуб" at index 2 gives 3. Mass is 2 for
// a colour in the mass and 1 otherwise, and SideCount is 2 where both sides are coloured.
struct ColourCase {
    const char *Lamination;
    const char *Side;
    bool Swapped;
    int Trims; // index of ComboBoxDistLamTypes
    int Choice, SideA, SideB, Mass;
    const char *FullName;
    int Code, LamTypeID, Background, SideCount;
    bool Inner, Outer;
};

TEST_F(PanelColors, ColourValuesFollowTheLaminationItsSideAndTheTrimChoice)
{
    // Rows with trim choice 0 show the derivation from the side, and those with 1 to 4 show the
    // choice overriding it: "Наружная" gives inner false and outer true by itself, but true and
    // false under choice 4. Even white gets both trims laminated under choice 2. Swapping turns
    // SideB from 1 into 2 for an outside lamination and leaves the two-sided 3 alone.
    const ColourCase cases[] = {
        {"Белый", "-", false, 0, 1, 0, 0, 1, "Белый", 0, 0, White, 1, false, false},
        // Outside: the inner trims stay white; a swapped profile has it inside.
        {"Золотой дуб", "Наружная", true, 0, 3, 1, 2, 1, "Золотой дубН", 5, 2, GoldenOakBColor, 1, false, true},
        {"Золотой дуб", "Внутренняя", false, 0, 3, 2, 2, 1, "Золотой дубВ", 5, 2, GoldenOakBColor, 1, true, false},
        {"Золотой дуб", "Двухсторонняя", false, 0, 3, 3, 3, 1, "Золотой дубД", 5, 2, GoldenOakBColor, 2, true, true},
        {"Дуб в массе", "в массе", true, 0, 4, 3, 3, 2, "Дуб в массе в массе", 7, 3, 255, 2, true, true},
        // CODE 0 counts as 1; BColor 0 draws silver.
        {"Без цвета", "Наружная", false, 0, 2, 1, 1, 1, "Без цветаН", 1, 1, Silver, 1, false, true},
        {"Без сторон", "-", false, 0, 5, 0, 0, 1, "Без сторон", 2, 4, Silver, 1, true, true},
        // A name gone from the catalogue takes no other record's values.
        {"Снятый", "-", false, 0, 6, 0, 0, 1, "Снятый", 0, 0, Silver, 1, true, true},
        {"Золотой дуб", "Наружная", false, 1, 3, 1, 1, 1, "Золотой дубН", 5, 2, GoldenOakBColor, 1, false, false},
        {"Золотой дуб", "Наружная", false, 2, 3, 1, 1, 1, "Золотой дубН", 5, 2, GoldenOakBColor, 1, true, true},
        {"Золотой дуб", "Наружная", false, 3, 3, 1, 1, 1, "Золотой дубН", 5, 2, GoldenOakBColor, 1, false, true},
        {"Золотой дуб", "Наружная", false, 4, 3, 1, 1, 1, "Золотой дубН", 5, 2, GoldenOakBColor, 1, true, false},
        {"Белый", "-", false, 2, 1, 0, 0, 1, "Белый", 0, 0, White, 1, true, true},
    };
    for (const ColourCase &c : cases) {
        const QString lamination = QString::fromUtf8(c.Lamination);
        SCOPED_TRACE(QStringLiteral("%1/%2, trims %3").arg(lamination, QString::fromUtf8(c.Side)).arg(c.Trims).toStdString());
        // Each row sets the lamination, the side, the trim choice and the swap before refreshing,
        // so no value is left over from the row before.
        ChooseLamination(lamination, QString::fromUtf8(c.Side));
        Panel.ComboBoxDistLamTypes.SetItemIndex(c.Trims);
        // Set directly because no sash is applied here; in the panel the Apply action sets it.
        Panel.State().LamSidesSwapped = c.Swapped;
        Panel.RefreshColorInfo();

        const CalcPanelState &s = Panel.State();
        EXPECT_EQ(s.ColorChoice, c.Choice);
        EXPECT_EQ(s.ColorSideA, c.SideA);
        EXPECT_EQ(s.ColorSideB, c.SideB);
        EXPECT_EQ(s.ColorMass, c.Mass);
        EXPECT_EQ(s.LamColorName, lamination);
        EXPECT_EQ(s.FullColorName, QString::fromUtf8(c.FullName));
        // The refresh also writes the name into the calculation document, and the two must agree.
        EXPECT_EQ(Calc().CalcXML.Root()->NamedItem(QStringLiteral("FullColorName"))->Text(), s.FullColorName);
        EXPECT_EQ(s.ColorCode, c.Code);
        EXPECT_EQ(s.LamTypeID, c.LamTypeID);
        EXPECT_EQ(s.DrawingColor, c.Background);
        EXPECT_EQ(s.LamSideCount, c.SideCount);
        EXPECT_EQ(s.TrimInnerLaminated, c.Inner);
        EXPECT_EQ(s.TrimOuterLaminated, c.Outer);
    }
}

TEST_F(PanelColors, SuffixesComeFromTheUserSettings)
{
    // The settings change after the fixture is built, and the new texts must still appear in the
    // name. Text 711 replaces the "Н" of an outside lamination, and text 38 replaces the suffix of
    // a colour in the mass; the side itself is still listed as "в массе".
    Fixture.Settings().Set(QStringLiteral("Text"), 711, QStringLiteral(" (нар.)"));
    Fixture.Settings().Set(QStringLiteral("Text"), 38, QStringLiteral(" масса"));
    ChooseLamination(QStringLiteral("Золотой дуб"), QStringLiteral("Наружная"));
    Panel.RefreshColorInfo();
    EXPECT_EQ(Panel.State().FullColorName, QStringLiteral("Золотой дуб (нар.)"));
    ChooseLamination(QStringLiteral("Дуб в массе"), QStringLiteral("в массе"));
    Panel.RefreshColorInfo();
    EXPECT_EQ(Panel.State().FullColorName, QStringLiteral("Дуб в массе масса"));
}

TEST_F(PanelColors, NothingSelectedSelectsTheFirstEntries)
{
    ChooseLamination(QStringLiteral("Золотой дуб"), QStringLiteral("Наружная"));
    // Both selectors are cleared after a valid choice, so the refresh itself has to select entry 0
    // in each. ColorChoice becomes 1 because it counts from 1.
    Panel.LamTypesCBX.SetItemIndex(-1);
    Panel.LamTypesType.SetItemIndex(-1);
    Panel.RefreshColorInfo();
    EXPECT_EQ(Panel.LamTypesCBX.ItemIndex(), 0);
    EXPECT_EQ(Panel.LamTypesType.ItemIndex(), 0);
    EXPECT_EQ(Panel.State().ColorChoice, 1);
}

TEST_F(PanelColors, EmptyListsLeaveEveryDerivedValueZero)
{
    // The catalogue and the selector are both emptied, so there is neither a record nor a first
    // entry to fall back on. ColorChoice is then 0, and the side list still holds "-".
    EmptyClientDataSet(Fixture.Set(QStringLiteral("LamTypes")));
    Panel.LamTypesCBX.SetItems({});
    Panel.LamTypesCBXChange(nullptr);
    Panel.RefreshColorInfo();
    EXPECT_EQ(Panel.LamTypesType.Items(), QStringList{QStringLiteral("-")});
    const CalcPanelState &s = Panel.State();
    EXPECT_EQ(s.ColorChoice, 0);
    EXPECT_EQ(s.ColorSideA + s.ColorSideB + s.ColorCode + s.LamTypeID, 0);
    EXPECT_FALSE(s.TrimInnerLaminated || s.TrimOuterLaminated);
    EXPECT_EQ(s.FullColorName, QString());
    // An empty list draws white, unlike a selected name that the catalogue lacks, which draws
    // silver.
    EXPECT_EQ(s.DrawingColor, White);
}

TEST_F(PanelColors, SideListOffersTheLaminationsSidesAndKeepsTheShownOne)
{
    int filters = 0;
    // Replaces the real action by a counter, so the test sees how often the handler asks for a
    // refilter without the selectors being refilled in between.
    Panel.Action(QStringLiteral("FilterP")).OnExecute = [&](PanelControl *) { ++filters; };
    ChooseLamination(QStringLiteral("Золотой дуб"), QStringLiteral("Наружная"));
    EXPECT_EQ(Panel.LamTypesType.Items(), QStringList({QStringLiteral("-"), QStringLiteral("Наружная"),
                                                       QStringLiteral("Внутренняя"), QStringLiteral("Двухсторонняя")}));

    // Letter case does not matter; the side still offered stays shown.
    Panel.LamTypesCBX.SetItems({QStringLiteral("БЕЗ ЦВЕТА")});
    Panel.LamTypesCBX.SetItemIndex(0);
    // The only call with a sender, so it is the one that raises the counter to 1. "Наружная" is in
    // the shorter list as well and therefore stays selected.
    Panel.LamTypesCBXChange(&Panel.LamTypesCBX);
    EXPECT_EQ(Panel.LamTypesType.Items(), QStringList({QStringLiteral("-"), QStringLiteral("Наружная")}));
    EXPECT_EQ(Panel.LamTypesType.Text(), QStringLiteral("Наружная"));
    EXPECT_EQ(filters, 1);

    ChooseLamination(QStringLiteral("Золотой дуб"), QStringLiteral("Двухсторонняя"));
    Panel.LamTypesCBX.SetItems({QStringLiteral("Без сторон"), QStringLiteral("Белый")});
    // Neither colour offers "Двухсторонняя", so the selection falls back to "-". The null sender
    // leaves the counter at 1.
    for (const char *name : {"Без сторон", "Белый"}) {
        Panel.LamTypesCBX.SelectText(QString::fromUtf8(name));
        Panel.LamTypesCBXChange(nullptr);
        EXPECT_EQ(Panel.LamTypesType.Items(), QStringList{QStringLiteral("-")});
        EXPECT_EQ(Panel.LamTypesType.ItemIndex(), 0);
    }
    EXPECT_EQ(filters, 1);
}

TEST_F(PanelColors, RefreshWithoutReloadRecomputesOnly)
{
    ChooseLamination(QStringLiteral("Золотой дуб"), QStringLiteral("Внутренняя"));
    // The six entries, "Снятый" included, show that the list was not reloaded from the catalogue.
    // ColorSideA 2 shows that the colour was recomputed without a separate RefreshColorInfo.
    Panel.RefreshLamTypes(false);
    EXPECT_EQ(Panel.LamTypesCBX.Count(), 6);
    EXPECT_EQ(Panel.State().ColorSideA, 2);
}

// --- the glass unit's template ----------------------------------------------

class PaneTemplates : public PanelTest {
protected:
    PaneTemplates()
    {
        // The item's name is the ID of the glass unit. Unless it is true, the unit counts as
        // having no template, whatever lines curkompl holds.
        TableCache(QStringLiteral("PTemplates"))->NamedItem(QStringLiteral("1"))->SetAsBoolean(true);
        Panel.ComboBoxPaneTypes.SetItems({QStringLiteral("4-16-4")});
        Panel.ComboBoxPaneTypes.SetItemIndex(0);
    }

    TXMLItem *TableCache(const QString &Name)
    {
        return Fixture.Document(QStringLiteral("TableCacheDoc")).Root()->NamedItem(Name);
    }

    // An accessory line of kind Tip for pane Pane whose parameters name the layers.
    void AddTemplateLine(const QString &Name, int Tip, int Pane, const QStringList &Layers)
    {
        // Each layer becomes one P node whose ValueName holds its text. The order of the nodes is
        // the order of the layers in the resulting name.
        TECXMLParser parameters;
        for (const QString &layer : Layers)
            parameters.Root()->New(QStringLiteral("P"))->NamedItem(QStringLiteral("ValueName"))->SetText(layer);
        AddLine(Name, Tip, Pane, [&](Field &Blob) { SaveToBlob(parameters, Blob, 0, 0, 0); });
    }

    // TIP -2 marks the template of the whole construction and -1 that of a single pane, whose
    // number is in PAR1. FillBlob runs inside the append, while the record can still be written.
    void AddLine(const QString &Name, int Tip, int Pane, const std::function<void(Field &)> &FillBlob)
    {
        DataSet &lines = Fixture.Set(QStringLiteral("curkompl"));
        AppendRecord(lines, [&] {
            lines.FieldByName(QStringLiteral("NO"))->SetAsInteger(lines.RecordCount() + 1);
            lines.FieldByName(QStringLiteral("NAME"))->SetAsString(Name);
            lines.FieldByName(QStringLiteral("TIP"))->SetAsInteger(Tip);
            lines.FieldByName(QStringLiteral("PAR1"))->SetAsFloat(Pane);
            FillBlob(*lines.FieldByName(QStringLiteral("KUParams")));
        });
    }

    QString CurrentLine() const
    {
        // Reads the row under the cursor, which tells a test on which template line the panel's
        // search ended.
        return Fixture.Set(QStringLiteral("curkompl")).FieldByName(QStringLiteral("NAME"))->AsString();
    }
};

TEST_F(PaneTemplates, TheConstructionsTemplateNamesItsLayers)
{
    // The empty layer is skipped together with its dash, giving 4-16-4 and not 4-16--4. The action
    // is disabled first so that the update has to enable it.
    AddTemplateLine(QStringLiteral("Шаблон"), -2, 0, {QStringLiteral("4"), QStringLiteral("16"), QString(), QStringLiteral("4")});
    Panel.Action(QStringLiteral("PanesTemplateA")).SetEnabled(false);
    Panel.UpdatePaneTemplate();
    EXPECT_TRUE(Panel.Action(QStringLiteral("PanesTemplateA")).Enabled());
    EXPECT_EQ(Panel.LabelPaneTypes.Caption(), QStringLiteral("Стеклопакет 4-16-4"));
    EXPECT_EQ(Panel.UpdatelabelPaneTypes(1, 0, false), QStringLiteral("4-16-4"));
}

TEST_F(PaneTemplates, TheStoredSelectionsNameTheTemplatesLayers)
{
    AddTemplateLine(QStringLiteral("Шаблон"), -2, 0, {QStringLiteral("4"), QStringLiteral("16"), QStringLiteral("4")});
    // The first record of panetypes is made current before storing. The template's name goes under
    // "Шаблон пакета" with the given key, and the caption changes along with it.
    Fixture.Set(QStringLiteral("panetypes")).First();
    Panel.StoreConstrParams(QStringLiteral("V1"), 0);
    TXMLItem *stored = Panel.ConstrParamsDoc().Root()->NamedItem(QStringLiteral("ConstrParams"));
    EXPECT_EQ(stored->NamedItem(QStringLiteral("Шаблон пакета"))->NamedItem(QStringLiteral("V1"))->Text(),
              QStringLiteral("4-16-4"));
    EXPECT_EQ(Panel.LabelPaneTypes.Caption(), QStringLiteral("Стеклопакет 4-16-4"));
}

TEST_F(PaneTemplates, AFixedPanesTemplateWinsForItsPane)
{
    AddTemplateLine(QStringLiteral("Шаблон"), -2, 0, {QStringLiteral("4"), QStringLiteral("16"), QStringLiteral("4")});
    AddTemplateLine(QStringLiteral("Пакет 2"), -1, 2, {QStringLiteral("6"), QStringLiteral("12"), QStringLiteral("6")});
    // Pane 2 has a line of its own and gets 6-12-6, while pane 3 has none and falls back to the
    // construction's 4-16-4. The cursor stays on the line that was used.
    EXPECT_EQ(Panel.UpdatelabelPaneTypes(1, 2, true), QStringLiteral("6-12-6"));
    EXPECT_EQ(CurrentLine(), QStringLiteral("Пакет 2"));
    EXPECT_EQ(Panel.LabelPaneTypes.Caption(), QStringLiteral("Стеклопакет 6-12-6"));
    EXPECT_EQ(Panel.UpdatelabelPaneTypes(1, 3, false), QStringLiteral("4-16-4"));
    EXPECT_EQ(CurrentLine(), QStringLiteral("Шаблон"));
}

TEST_F(PaneTemplates, NoTemplateGivesAnEmptyTextAndTheBareCaption)
{
    AddTemplateLine(QStringLiteral("Шаблон"), -2, 0, {QStringLiteral("4"), QStringLiteral("16"), QStringLiteral("4")});
    // A glass unit missing from panetypes.
    EXPECT_EQ(Panel.UpdatelabelPaneTypes(99, 0, true), QString());
    EXPECT_EQ(Panel.LabelPaneTypes.Caption(), QStringLiteral("Стеклопакет"));
    Panel.ComboBoxPaneTypes.SetItems({QStringLiteral("6-12-6")});
    Panel.ComboBoxPaneTypes.SetItemIndex(0);
    Panel.UpdatePaneTemplate();
    EXPECT_FALSE(Panel.Action(QStringLiteral("PanesTemplateA")).Enabled());
    EXPECT_EQ(Panel.LabelPaneTypes.Caption(), QStringLiteral("Стеклопакет"));

    // A glass unit without a template.
    TableCache(QStringLiteral("PTemplates"))->NamedItem(QStringLiteral("1"))->SetAsBoolean(false);
    EXPECT_EQ(Panel.UpdatelabelPaneTypes(1, 0, false), QString());
    Panel.ComboBoxPaneTypes.SetItems({QStringLiteral("4-16-4")});
    Panel.ComboBoxPaneTypes.SetItemIndex(0);
    Panel.UpdatePaneTemplate();
    EXPECT_FALSE(Panel.Action(QStringLiteral("PanesTemplateA")).Enabled());
}

TEST_F(PaneTemplates, AConstructionWithoutATemplateLineGivesAnEmptyText)
{
    AddTemplateLine(QStringLiteral("Пакет 2"), -1, 2, {QStringLiteral("6"), QStringLiteral("12"), QStringLiteral("6")});
    Panel.UpdatePaneTemplate();
    // The action depends on the glass unit's flag and not on a line being found. The only line
    // belongs to pane 2, so the construction itself has no layers to name.
    EXPECT_TRUE(Panel.Action(QStringLiteral("PanesTemplateA")).Enabled());
    EXPECT_EQ(Panel.LabelPaneTypes.Caption(), QStringLiteral("Стеклопакет"));
    EXPECT_EQ(Panel.UpdatelabelPaneTypes(1, 0, false), QString());
}

TEST_F(PaneTemplates, AnUnreadableTemplateRaisesNamingItsLine)
{
    // The bytes cannot be read as template parameters. The exception has to name the line, because
    // a user could not tell from the parser's error which accessory is meant.
    AddLine(QStringLiteral("Битый шаблон"), -2, 0, [](Field &Blob) { Blob.SetAsBytes(QByteArrayLiteral("\x01\x02not a template")); });
    try {
        Panel.UpdatelabelPaneTypes(1, 0, true);
        FAIL() << "an unreadable template was read";
    } catch (const Exception &error) {
        EXPECT_TRUE(error.Summary().contains(QStringLiteral("Битый шаблон"))) << error.Message().toStdString();
    }
}

// --- the non-rectangular-sash warning ---------------------------------------

class SashWarning : public PanelTest {
protected:
    const QString Warning = QStringLiteral("Внимание! Расчет непрямоугольных створок производиться без фурнитуры!");

    // One classic opening of that sash code, a rectangle or a trapezoid.
    void ClassicOpening(int Code, bool Rectangular)
    {
        Designer.Tip = 0;
        TLineModel &model = Calc().LineModel;
        model.SetCContur(1);
        // The rectangle has all corners at 90 degrees. In the trapezoid the left side is 80 high
        // against 100 on the right, and the two upper corners carry 80 instead of 90. The fifth
        // point repeats the first to close the outline.
        const double angle = Rectangular ? 90 : 80;
        const double top = Rectangular ? 100 : 80;
        model.Regions(1) = {{0, 0, 90, 0}, {100, 0, 90, 0}, {100, 100, angle, 0}, {0, top, angle, 0}, {0, 0, 90, 0}};
        model.SetSashCodeByNOS(1, Code);
    }

    // The trapezoid window of the graphic editor with that sash code.
    void GraphicTrapezoid(int Code)
    {
        // Designer.Model is a plain pointer into this object. Assigning Model destroys the
        // previous image, so the pointer must be set again before the panel reads it.
        Model = Fixture.RaiseModel(QStringLiteral("trapezoid_window"));
        Model->LevelItem(2)->NamedItem(QStringLiteral("SashCodes"))->NamedItem(QStringLiteral("S0"))->SetAsInteger(Code);
        Designer.Tip = 7;
        Designer.Model = Model.get();
    }

    QString Shown()
    {
        Panel.ShowVNF();
        // Checked on each call, so the state and the label cannot drift apart unnoticed in any of
        // the cases.
        EXPECT_EQ(Panel.State().NonRectSashWarning, Panel.LabelN90S.Caption());
        return Panel.LabelN90S.Caption();
    }

    std::unique_ptr<TZkImage> Model;
};

TEST_F(SashWarning, ATrapezoidTurningSashWarnsAndAFixedPaneDoesNot)
{
    // The outline stays the same and only the sash code changes: 1 warns, 16 does not. The base
    // window then shows that a rectangular model gives no warning, and the classic openings repeat
    // all this for the other model type.
    GraphicTrapezoid(1);
    EXPECT_EQ(Shown(), Warning);
    GraphicTrapezoid(16);
    EXPECT_EQ(Shown(), QString());
    Model = Fixture.RaiseModel(QStringLiteral("base_window"));
    Designer.Model = Model.get();
    EXPECT_EQ(Shown(), QString());

    ClassicOpening(1, false);
    EXPECT_EQ(Shown(), Warning);
    ClassicOpening(16, false);
    EXPECT_EQ(Shown(), QString());
    ClassicOpening(1, true);
    EXPECT_EQ(Shown(), QString());
}

TEST_F(SashWarning, SettingEightOffNeverWarns)
{
    // The two arrangements below are the ones that warn in the test above, so the setting alone
    // accounts for the empty text.
    Fixture.Settings().Set(QStringLiteral("Flag"), 8, false);
    GraphicTrapezoid(1);
    EXPECT_EQ(Shown(), QString());
    ClassicOpening(1, false);
    EXPECT_EQ(Shown(), QString());
}

} // namespace
