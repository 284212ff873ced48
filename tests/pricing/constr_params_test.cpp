// The panel's selections stored in the change record of a position, as the
// version opened (V1) and the version saved (V2).

#include "pricing_test_support.h"

#include "calc/matlist/group_margins.h"
#include "calc/state/calc_state.h"
#include "data/dm/offers_change_log.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"

namespace {

// Each test starts from an empty change record and a panel with one known system and one known
// trim side chosen, so that the stored texts can be compared literally.
class StoredSelections : public PanelTest {
protected:
    StoredSelections()
    {
        // The change record is shared by the whole program, so it is emptied before and after each
        // test; otherwise the versions of one test would show up in the name lists of the next.
        OffersChangeDoc().Clear();
        LoadPriceGroupMargins(); // the groups' names from the settings
        Panel.ComboBoxPS.SetItems({QStringLiteral("SYS60")});
        Panel.ComboBoxPS.SetItemIndex(0);
        Panel.ComboBoxDistLamTypes.SetItems({QStringLiteral("Снаружи")});
        Panel.ComboBoxDistLamTypes.SetItemIndex(0);
        // A disabled trim selector is left out of the record, so it has to be enabled for its item
        // to be stored.
        Panel.ComboBoxDistLamTypes.SetEnabled(true);
    }
    ~StoredSelections() override { OffersChangeDoc().Clear(); }

    TXMLItem *Group(const char *Name) { return OffersChangeDoc().Root()->NamedItem(QString::fromUtf8(Name)); }
    // The names of the direct children in their stored order. Comparing them as a list checks the
    // order and the absence of extra entries, not just that the expected ones are there.
    static QStringList Names(const TXMLItem *Item)
    {
        QStringList names;
        for (int i = 0; i < Item->Count(); ++i)
            names << Item->SubItems(i)->Name();
        return names;
    }
    // Walks group, parameter and version in that order: ConstrParams, then Количество, then V1
    // gives "3" in the first test.
    QString Stored(const char *GroupName, const QString &Name, const char *Tag)
    {
        return Group(GroupName)->NamedItem(Name)->NamedItem(QString::fromLatin1(Tag))->Text();
    }
};

TEST_F(StoredSelections, TheDefaultGroupsGiveTheirRegistersAndMarkupsOnly)
{
    // Index 1 means the group Изделие both for the registers and for the margins: 5,5 is found
    // again under RedParams and 12.5 under IncParams.
    Panel.RR[1]->SetText(QStringLiteral("5,5"));
    Calc().GroupMargins[1] = 12.5;
    Panel.SpinEditQty.SetValue(3);
    Panel.StoreConstrParams(QStringLiteral("V1"), 1234.5);

    EXPECT_EQ(Names(OffersChangeDoc().Root()),
              (QStringList{QStringLiteral("ConstrParams"), QStringLiteral("RedParams"), QStringLiteral("IncParams")}));
    EXPECT_EQ(Names(Group("ConstrParams")),
              (QStringList{QStringLiteral("Цена"), QStringLiteral("Профильная система"), QStringLiteral("Фурнитура"),
                           QStringLiteral("Стеклопакет"), QStringLiteral("Шаблон пакета"),
                           QStringLiteral("Тип конструкции"), QStringLiteral("Уплотнитель"), QStringLiteral("Цвет"),
                           QStringLiteral("Цвет накладок"), QStringLiteral("Количество"),
                           QStringLiteral("Установка цвета накладок")}));
    // Both discount and markup groups must hold exactly these four names, although only the first
    // of them was given values here.
    const QStringList groups{QStringLiteral("Изделие"), QStringLiteral("Услуги"), QStringLiteral("Комплектующие"),
                             QStringLiteral("Ламинат")};
    EXPECT_EQ(Names(Group("RedParams")), groups);
    EXPECT_EQ(Names(Group("IncParams")), groups);

    EXPECT_EQ(Group("ConstrParams")->NamedItem(QStringLiteral("Цена"))->NamedItem(QStringLiteral("V1"))->AsFloat(),
              1234.5);
    EXPECT_EQ(Stored("ConstrParams", QStringLiteral("Профильная система"), "V1"), QStringLiteral("SYS60"));
    EXPECT_EQ(Stored("ConstrParams", QStringLiteral("Количество"), "V1"), QStringLiteral("3"));
    EXPECT_EQ(Stored("ConstrParams", QStringLiteral("Установка цвета накладок"), "V1"), QStringLiteral("Снаружи"));
    // The register as typed, the markup as a number.
    EXPECT_EQ(Stored("RedParams", QStringLiteral("Изделие"), "V1"), QStringLiteral("5,5"));
    EXPECT_EQ(Group("IncParams")->NamedItem(QStringLiteral("Изделие"))->NamedItem(QStringLiteral("V1"))->AsFloat(),
              12.5);
}

TEST_F(StoredSelections, TheVersionsStandSideBySideAndADisabledTrimSelectorIsLeftOut)
{
    // Disabled for V1 and enabled again for V2, so the two versions differ in whether the trim
    // item is written at all.
    Panel.ComboBoxDistLamTypes.SetEnabled(false);
    Panel.StoreConstrParams(QStringLiteral("V1"), 100);
    Panel.ComboBoxDistLamTypes.SetEnabled(true);
    Panel.SpinEditQty.SetValue(2);
    Panel.StoreConstrParams(QStringLiteral("V2"), 200);
    // Writing a version again overwrites it.
    Panel.StoreConstrParams(QStringLiteral("V2"), 250);

    TXMLItem *price = Group("ConstrParams")->NamedItem(QStringLiteral("Цена"));
    EXPECT_EQ(Names(price), (QStringList{QStringLiteral("V1"), QStringLiteral("V2")}));
    EXPECT_EQ(price->NamedItem(QStringLiteral("V1"))->AsFloat(), 100);
    EXPECT_EQ(price->NamedItem(QStringLiteral("V2"))->AsFloat(), 250);
    // V1 was stored before the test touched the quantity, so it holds the panel's starting value
    // of 1; storing V2 with 2 leaves it alone.
    EXPECT_EQ(Stored("ConstrParams", QStringLiteral("Количество"), "V1"), QStringLiteral("1"));
    EXPECT_EQ(Stored("ConstrParams", QStringLiteral("Количество"), "V2"), QStringLiteral("2"));
    // The item exists because of V2 alone; V1 left no empty entry behind.
    EXPECT_EQ(Names(Group("ConstrParams")->NamedItem(QStringLiteral("Установка цвета накладок"))),
              QStringList{QStringLiteral("V2")});
}

TEST_F(StoredSelections, TheChangeRecordIsTheOrdersChangeDocument)
{
    // The addresses are compared, not the contents: it has to be the same object, which is also
    // why clearing OffersChangeDoc in the fixture clears what the panel stored.
    EXPECT_EQ(&Panel.ConstrParamsDoc(), &OffersChangeDoc());
}

} // namespace
