/*
 * Checks how catalogue records name their generated objects and presets, code their discount
 * groups, store their universal parameters, read glass-unit formulas and join lamination articles,
 * and how a table of global object names drives renames. The larger tests are tables of input and
 * expected result run in a loop, with the input in the failure message. The parameter test writes
 * rows to a blob and compares the summary before and after. The rename test puts a hash and two
 * lists behind the renamer's callbacks, so it sees each request without a database.
 */
#include "catalogue/object_names.h"
#include "catalogue/record_objects.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

// Joins the slots as "number:name" in the order they come, so one string comparison covers
// numbers, names, count and order. Slots 1 and -3 named A1 and A1p read "1:A1|-3:A1p".
QString Slots(RecordKind Kind, const QString &Name, const QString &Mat = QString())
{
    QStringList shown;
    for (const GeneratedObjectName &slot : RecordObjectSlots(Kind, Name, Mat))
        shown << QString::number(slot.Slot) + QLatin1Char(':') + slot.Name;
    return shown.join(QLatin1Char('|'));
}

} // namespace

TEST(RecordObjects, SlotNamesOfEveryMember)
{
    // An empty name keeps all its slots and leaves only the fixed parts. For Inner, the part after
    // the blank goes to slots -3 to -7: "Шпросс 26" gives "Крест 26" and "Торцевик 26", while
    // slots 1, -8 and -2 build on the whole name.
    const struct {
        RecordKind Kind;
        const char *Name;
        const char *Expected;
    } cases[] = {
        {RecordKind::ProfSys, "R58",
         "1:R58_Конструкция|2:R58_Стеклопакет|3:R58_СтворкаВСборе|9:R58_Створка|10:R58_Штапик|"
         "-4:R58_PConstruction|-5:R58_Steklop|-7:R58_OConstruction|-8:R58_PStvorka"},
        {RecordKind::ProfSys, "",
         "1:_Конструкция|2:_Стеклопакет|3:_СтворкаВСборе|9:_Створка|10:_Штапик|-4:_PConstruction|-5:_Steklop|"
         "-7:_OConstruction|-8:_PStvorka"},
        {RecordKind::Articul, "A1", "1:A1|2:СтворкаВСборе_A1|-3:A1p|-4:A1s|-5:A1f|-6:A1o|-7:A1_chl|-8:A1l"},
        {RecordKind::Pane, "4-16-4", "1:4-16-4|2:стеклопакет 4-16-4|3:4-16-4n|4:непр. стеклопакет 4-16-4"},
        {RecordKind::Furn, "Maco", "-1:Maco_Stvorka|-2:Maco_PStvorka|3:Maco_СтворкаВСборе"},
        {RecordKind::Pricl, "P7", "1:P7|-3:P7p|-4:P7s|-5:P7f|-6:P7o|-7:P7_chl|-8:P7l"},
        {RecordKind::Rassh, "", "1:|-3:p|-4:s|-5:f|-6:o|-7:_chl|-8:l"},
        {RecordKind::Inner, "Шпросс 26",
         "1:Шпросс 26_Объект|-8:Шпросс 26|-2:Шпросс 26p|-3:Крест 26|-4:Торцевик 26|-5:Накладка 26|"
         "-6:Накладка внешняя 26|-7:Накладка внутренняя 26"},
        // Without a blank the tail is empty.
        {RecordKind::Inner, "Шпросс",
         "1:Шпросс_Объект|-8:Шпросс|-2:Шпроссp|-3:Крест|-4:Торцевик|-5:Накладка|-6:Накладка внешняя|"
         "-7:Накладка внутренняя"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Slots(c.Kind, QString::fromUtf8(c.Name)), QString::fromUtf8(c.Expected)) << c.Name;
    // Stands apart because the table has no material column. The material M1 shows up in slots -21
    // and -22 alone, and slots 4, 11 and 20 share one name, so a name does not identify a slot.
    EXPECT_EQ(Slots(RecordKind::Kompl, QStringLiteral("K"), QStringLiteral("M1")),
              QStringLiteral("-1:Ko|-2:Kp|-3:Kf|4:K_Объект|11:K_Объект|20:K_Объект|-12:K|-13:Ko|-14:пленкаp|-21:FM1|"
                             "-22:FM1n"));
}

TEST(RecordObjects, CreatePresetsFollowTheBoxTag)
{
    const auto preset = [](RecordKind Kind, int Tag) { return CreatedObjectPreset(Kind, Tag, QStringLiteral("N")); };
    EXPECT_EQ(preset(RecordKind::ProfSys, 2)->Name, QStringLiteral("N_Стеклопакет"));
    EXPECT_EQ(preset(RecordKind::ProfSys, 2)->Params, QStringLiteral("Ширина,Высота,ВСтворке"));
    // The box tag is not the slot number: tag 4 yields the name that slot 9 has in the test above.
    EXPECT_EQ(preset(RecordKind::ProfSys, 4)->Name, QStringLiteral("N_Створка"));
    // Tag 0 has no preset for ProfSys, though Pane, Rassh and Inner below do have one under it.
    EXPECT_FALSE(preset(RecordKind::ProfSys, 0).has_value());
    const ObjectPreset pane = *preset(RecordKind::Pane, 0);
    EXPECT_EQ(pane.Name, QStringLiteral("стеклопакет N"));
    EXPECT_EQ(pane.MatExpr, QStringLiteral("[Высота]*[Ширина]"));
    EXPECT_EQ(pane.MatType.toInt(), 1000000);
    EXPECT_EQ(preset(RecordKind::Rassh, 0)->MatType.toInt(), 1000);
    EXPECT_EQ(preset(RecordKind::Inner, 0)->Params, QStringLiteral("Ширина,Высота,ДлинаШпросса,КвоТСоед,КвоХСоед,КвоСекций"));
}

TEST(RecordObjects, DiscountGroupCodesBothWays)
{
    // Entry i names group i + 1. Group 5 and groups 7 to 9 are left unnamed.
    const QStringList names = {QStringLiteral("Изделие"), QStringLiteral("Услуги"), QStringLiteral("Комплектующие"),
                               QStringLiteral("Ламинат"), QString(), QStringLiteral("Шестая"), {}, {}, {}};
    // The list is one row longer than the names: row 0 is the fixed zero entry, row n is group n,
    // and an unnamed group shows as "-".
    EXPECT_EQ(DiscountGroupItems(RecordKind::Pricl, names),
              (QStringList{QStringLiteral("всегда 0"), QStringLiteral("Изделие"), QStringLiteral("Услуги"),
                           QStringLiteral("Комплектующие"), QStringLiteral("Ламинат"), QStringLiteral("-"),
                           QStringLiteral("Шестая"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")}));
    // Glazing bars and additions leave out group 2.
    EXPECT_EQ(DiscountGroupItems(RecordKind::Inner, names).at(2), QStringLiteral("Комплектующие"));

    // Code -1 is group 1, -2 is group 3, -3 the fixed zero row and -4 group 2; from group 4 on the
    // code is -(group + 1), so -7 opens group 6. Code 0 opens the member's default, row 1 for
    // Pricl and row 2 for Kompl. Inner has no group 2, so its code -4 falls back to row 1.
    const struct {
        RecordKind Kind;
        int Code;
        int Index;
    } opening[] = {
        {RecordKind::Pricl, -1, 1},  {RecordKind::Pricl, -2, 3}, {RecordKind::Pricl, -3, 0},
        {RecordKind::Pricl, -4, 2},  {RecordKind::Rassh, -5, 4}, {RecordKind::Pricl, -7, 6},
        {RecordKind::Pricl, -6, -1}, // group 5 has no name: nothing selected
        {RecordKind::Pricl, 0, 1},   {RecordKind::Kompl, 0, 2},  {RecordKind::Inner, -4, 1},
        {RecordKind::Inner, -2, 2},
    };
    for (const auto &c : opening)
        EXPECT_EQ(DiscountGroupIndex(c.Kind, names, c.Code), c.Index) << int(c.Kind) << " " << c.Code;

    // The reverse mapping has to undo the left-out group as well: row 3 of Inner is group 4 and
    // saves -5. Row 4 of Kompl is the unnamed group 5 and saves Kompl's default -2, where Inner's
    // unnamed row 7 saves -1.
    const struct {
        RecordKind Kind;
        int Index;
        int Code;
    } saving[] = {
        {RecordKind::Pricl, 0, -3}, {RecordKind::Pricl, 1, -1}, {RecordKind::Pricl, 2, -4},
        {RecordKind::Pricl, 3, -2}, {RecordKind::Pricl, 4, -5}, {RecordKind::Pricl, 6, -7},
        // "-" keeps the member's default.
        {RecordKind::Pricl, 5, -1}, {RecordKind::Inner, 7, -1}, {RecordKind::Kompl, 4, -2},
        {RecordKind::Kompl, 1, -1}, {RecordKind::Kompl, 2, -2}, {RecordKind::Inner, 3, -5},
    };
    for (const auto &c : saving)
        EXPECT_EQ(DiscountGroupCode(c.Kind, names, c.Index), c.Code) << int(c.Kind) << " " << c.Index;
}

TEST(RecordObjects, UniversalParametersRoundTripAndSummary)
{
    DataSet params;
    CreateKuParams(params);
    const auto add = [&params](const char *Name, int Scope, const char *Values) {
        // The fields are set between Append, which opens the new row, and Post, which stores it.
        params.Append();
        params.FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromUtf8(Name));
        params.FieldByName(QStringLiteral("SCOPE"))->SetAsInteger(Scope);
        params.FieldByName(QStringLiteral("VALUES"))->SetAsString(QString::fromUtf8(Values));
        params.Post();
    };
    add("Цвет", 0, "белый;серый");
    add("Рамка", 4, "");
    add("Шаг", 1, "10");
    add("Проем", 2, "");
    // The same rows read differently by kind. Pane gives values for the first row only, even
    // though Шаг has the value 10; Articul puts "=" after each name, even with no values; Kompl
    // drops the values and marks scope 1 with (Г) and scope 2 with (ПП).
    EXPECT_EQ(KuParamsSTR(RecordKind::Pane, params), QStringLiteral("Цвет=белый;серый, Рамка, Шаг, Проем"));
    EXPECT_EQ(KuParamsSTR(RecordKind::Articul, params), QStringLiteral("Цвет=белый;серый, Рамка=, Шаг=10, Проем="));
    EXPECT_EQ(KuParamsSTR(RecordKind::Kompl, params), QStringLiteral("Цвет, Рамка, Шаг(Г), Проем(ПП)"));

    DataSet record;
    record.FieldDefs().Add(QStringLiteral("KUParams"), FieldType::Blob);
    record.CreateDataSet();
    record.Append();
    Field &blob = *record.FieldByName(QStringLiteral("KUParams"));
    StoreKuParams(params, blob);
    // Compressed, not plain XML.
    EXPECT_FALSE(blob.AsBytes().contains("Рамка"));
    DataSet again;
    CreateKuParams(again);
    LoadKuParams(blob, again);
    // Of the three texts, Kompl's is the one that marks scopes, so equality covers the names,
    // their order and those marks.
    EXPECT_EQ(KuParamsSTR(RecordKind::Kompl, again), KuParamsSTR(RecordKind::Kompl, params));

    // A null blob must load as no parameters and not as an error.
    blob.Clear();
    DataSet empty;
    CreateKuParams(empty);
    LoadKuParams(blob, empty);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(RecordObjects, GlassUnitFormulas)
{
    // The thickness is the sum of the parts between the dashes, 4 + 16 + 4 = 24. A part that is
    // not a plain number adds nothing, so "16Ar" leaves 4 + 4 = 8.
    EXPECT_EQ(PaneThickness(QStringLiteral("4-16-4")), 24);
    EXPECT_EQ(PaneThickness(QStringLiteral("4-16Ar-4")), 8);
    EXPECT_EQ(PaneThickness(QStringLiteral("")), 0);
    // Every second part is dropped: "4-10-4-10-4" keeps parts 1, 3 and 5, and a single part stays
    // as it is.
    EXPECT_EQ(PaneSubstitutionID(QStringLiteral("4-16-4")), QStringLiteral("4-4"));
    EXPECT_EQ(PaneSubstitutionID(QStringLiteral("4")), QStringLiteral("4"));
    EXPECT_EQ(PaneSubstitutionID(QStringLiteral("4-10-4-10-4")), QStringLiteral("4-4-4"));
    EXPECT_TRUE(PaneFormulaWarning(QStringLiteral("4-16-4")).Text.isEmpty());
    EXPECT_TRUE(PaneFormulaWarning(QStringLiteral("4н-p")).Text.contains(QStringLiteral("проемом без пакета")));
    EXPECT_TRUE(PaneFormulaWarning(QStringLiteral("4н-p")).Hint.contains(QStringLiteral("\"н\"")));
    EXPECT_TRUE(PaneFormulaWarning(QStringLiteral("p24")).Text.contains(QStringLiteral("сендвичем")));
    // The Cyrillic "р" is no sandwich.
    EXPECT_TRUE(PaneFormulaWarning(QStringLiteral("р24")).Text.isEmpty());
}

TEST(RecordObjects, LaminationArticlesJoinWithOnePoint)
{
    // With false, the point ending the first part and the one starting the second become one; with
    // true both stay.
    EXPECT_EQ(LamVariantArticle(QStringLiteral("П1."), QStringLiteral(".л"), false), QStringLiteral("П1.л"));
    EXPECT_EQ(LamVariantArticle(QStringLiteral("П1."), QStringLiteral(".л"), true), QStringLiteral("П1..л"));
    EXPECT_EQ(LamOptions().size(), 10);
    EXPECT_STREQ(LamOptions().at(3).Box, "CheckBoxD");
}

TEST(GlobalObjectNames, TagsOutsideTheTableAreRangeErrors)
{
    GlobalObjectTable table;
    // The sign of a tag is ignored, so -5 and 5 reach the same entry. Valid tags run from 1 to
    // 1000 without their sign; 0 and 1001 throw.
    table.Store(-5, QStringLiteral("X"), true);
    EXPECT_EQ(table.Name(5), QStringLiteral("X"));
    EXPECT_TRUE(table.Exists(-5));
    EXPECT_THROW(table.Store(0, QStringLiteral("X"), false), ERangeError);
    EXPECT_THROW(table.Name(1001), ERangeError);
    table.Store(1000, QStringLiteral("last"), false);
    table.ClearGlobalObjectNames();
    EXPECT_TRUE(table.Name(5).isEmpty());
}

TEST(GlobalObjectNames, RenamesGoOnPastRefusalsAndCorrectLetterCase)
{
    QHash<QString, int> objects = {{QStringLiteral("old_a"), 1}, {QStringLiteral("old_b"), 2},
                                   {QStringLiteral("new_b"), 3}, {QStringLiteral("case"), 4},
                                   {QStringLiteral("unnamed"), 5}};
    GlobalObjectTable table;
    table.Store(1, QStringLiteral("old_a"), true);
    table.Store(2, QStringLiteral("old_b"), true);
    table.Store(3, QStringLiteral("case"), true);
    table.Store(4, QStringLiteral("same"), false);
    table.Store(5, QStringLiteral("unnamed"), true);
    // The names stored so far become the old ones here, and the Store calls that follow set the
    // new ones. Saving after those calls would leave no difference to rename.
    table.SaveGlobalObjectNames();
    table.Store(1, QStringLiteral("new_a"), false);
    table.Store(2, QStringLiteral("new_b"), true);
    table.Store(3, QStringLiteral("CASE"), true);
    // No new name: the object keeps its own.
    table.Store(5, QString(), false);
    QStringList renames;
    QStringList warnings;
    ObjectRenamer renamer;
    // Ignores letter case and gives 0 for no object, so the ids above start at 1. Looking up
    // "CASE" finds "case" itself, id 4, which must not count as a clash.
    renamer.Find = [&objects](const QString &Name) {
        for (auto it = objects.cbegin(); it != objects.cend(); ++it)
            if (it.key().compare(Name, Qt::CaseInsensitive) == 0)
                return it.value();
        return 0;
    };
    renamer.Rename = [&renames](int ID, const QString &Name) { renames << QString::number(ID) + QLatin1Char('=') + Name; };
    renamer.Warn = [&warnings](const QString &Text) { warnings << Text; };
    RenameGlobalObjects(table, renamer);
    // The numbers are object ids, not tags: tag 3 renames object 4. Tag 2 is refused because
    // "new_b" belongs to object 3, yet tag 3 is still handled.
    EXPECT_EQ(renames, (QStringList{QStringLiteral("1=new_a"), QStringLiteral("4=CASE")}));
    // Stops the test here when the list is empty, since first() needs an element.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.first(), QStringLiteral("Внимание! Объект \"new_b\" уже существует. Переименование объекта "
                                               "\"old_b\" не осуществленно."));
}
