// The automation object on a stored position of the fixture's order: the
// impost window calculated in the graphic editor, loaded and recalculated
// through the session's loader, then read back.

#include "stored_position_road.h"

#include "fixture_databases.h"

#include "calc/product/product_constrs.h"
#include "calc/state/calc_state.h"
#include "foundation/xml/xml_item.h"
#include "data/dm/dm_f.h"
#include "offers/pane_collection.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "server/brelmox_srv_f.h"

#include <gtest/gtest.h>

namespace {

// The tests call the automation object directly in this process, then compare the variant arrays
// it hands back with the calculation state, the data module's datasets and the offers' panes. Each
// begins with SelectOrder, then recalculates or restores GraphicPosition. The getters take no
// position argument: they report what the preceding calculation left in Calc() and in the
// datasets' current records, so the calculating call has to come before the reading ones.
class AutomationRecalculation : public StoredPositionRoad {
protected:
    // A failed status is recorded without ending the test, because a fatal assertion cannot stand
    // in a function that returns a value. The caller then goes on with whatever ArrayOf makes of
    // the variant.
    OleVariantArray MatList(int Number)
    {
        QVariant list;
        const AutomationStatus status = Object.GetMatList(Number, list);
        EXPECT_TRUE(status.Succeeded()) << status.Message.toStdString();
        return ArrayOf(list);
    }

    TBrelmoxSRV Object;
};

} // namespace

TEST_F(AutomationRecalculation, AStoredWindowIsRecalculatedAndItsListsPanesAndDrawingsRead)
{
    SelectOrder();
    bool value = false;
    // The call answers twice: the status says whether it failed, value whether the position was
    // recalculated. value starts false, so a true can only come from the call.
    const AutomationStatus status = Object.ReCalcConstruction(GraphicPosition, value);
    ASSERT_TRUE(status.Succeeded()) << status.Message.toStdString();
    EXPECT_TRUE(value);
    EXPECT_EQ(Loaded, QList<int>{GraphicPosition});

    CalcState &calc = Calc();
    // An entry's place here is the number passed to GetMatList: 0 is ProductList, 8 is CalcSpisok.
    // Moving an entry would compare a result with the wrong list, and the loop below needs all
    // nine.
    const MaterialList *const lists[] = {&calc.ProductList,    &calc.GlassList,      &calc.SashList,
                                         &calc.AdditionsList,  &calc.LineModelListA, &calc.LineModelListB,
                                         &calc.LineModelListC, &calc.InstallationList, &calc.CalcSpisok};
    // Last is the index of the last row, so 0 already means one row. Without these two checks the
    // loop would also pass on nine empty lists.
    EXPECT_GE(calc.CalcSpisok.Last, 0);
    EXPECT_GE(calc.ProductList.Last, 0);
    for (int number = 0; number <= 8; ++number) {
        const OleVariantArray result = MatList(number);
        // Element 1 carries the index Last, not a count, and element 2 the rows counted from 0.
        // With Last = 4 there must be five rows, 0 to 4; with Last = -1 there would be none.
        const int last = lists[number]->Last;
        EXPECT_EQ(result.At(1), QVariant(last)) << number;
        const OleVariantArray rows = ArrayOf(result.At(2));
        EXPECT_EQ(rows.LowBound, 0);
        // Fatal, because the row loop below indexes the returned array by the expected number of
        // rows.
        ASSERT_EQ(rows.Items.size(), last + 1) << number;
        for (int row = 0; row <= last; ++row) {
            const matlist &expected = lists[number]->Rows[size_t(row)];
            const OleVariantArray got = ArrayOf(rows.At(row));
            EXPECT_EQ(got.At(1), QVariant(expected.id));
            EXPECT_EQ(got.At(2), QVariant(expected.prof));
            EXPECT_EQ(got.At(4), QVariant(expected.qty));
            EXPECT_EQ(got.At(21), QVariant(expected.inprize));
        }
    }

    QVariant panes;
    ASSERT_TRUE(Object.GetPanes(panes).Succeeded());
    // Two pairs of a count and an array with that many elements: 1 with 2, and 3 with 4. The first
    // count must be above zero, since a pane is taken out of element 2 next.
    const OleVariantArray lists2 = ArrayOf(panes);
    EXPECT_EQ(lists2.HighBound(), 4);
    EXPECT_GT(lists2.At(1).toInt(), 0);
    EXPECT_EQ(ArrayOf(lists2.At(2)).Items.size(), lists2.At(1).toInt());
    const OleVariantArray pane = ArrayOf(ArrayOf(lists2.At(2)).At(1));
    EXPECT_GT(pane.At(2).toDouble(), 0);
    EXPECT_GT(pane.At(4).toInt(), 0);
    // The type is checked by itself because QVariant compares numbers by value across numeric
    // types, so an equality check would not notice a change of type.
    EXPECT_EQ(pane.At(9).typeId(), QMetaType::LongLong);
    EXPECT_EQ(ArrayOf(lists2.At(4)).Items.size(), lists2.At(3).toInt());
    // The switch is reached through a free function and not through the fixture, so the test turns
    // it off itself before going on.
    EXPECT_TRUE(OfferPanes().PanelSwitch);
    OfferPanes().PanelSwitch = false;

    QVariant draw;
    ASSERT_TRUE(Object.GetMainDraw(draw).Succeeded());
    const OleVariantArray drawing = ArrayOf(draw);
    // The expected bytes are read from the record the dataset stands on now, so this comparison
    // relies on the calls above leaving it on the recalculated position.
    const QByteArray stored = Road->Dm->constructions->FieldByName(QStringLiteral("Constr"))->AsBytes();
    // The size leaves out the closing zero byte: a stored drawing of 500 bytes is announced as 500
    // and arrives as 501.
    EXPECT_EQ(drawing.At(1), QVariant::fromValue(qint64(stored.size())));
    EXPECT_EQ(drawing.At(2).toByteArray(), QByteArray(stored).append('\0'));
    // A model of the graphic editor has no report drawing.
    EXPECT_FALSE(drawing.At(3).isValid());
    EXPECT_FALSE(drawing.At(7).isValid());

    QVariant construction;
    const AutomationStatus read = Object.GetConstructionInfo(construction);
    ASSERT_TRUE(read.Succeeded()) << read.Message.toStdString();
    const OleVariantArray info = ArrayOf(construction);
    DataSet &positions = *Road->Dm->constructions;
    EXPECT_EQ(info.At(3), QVariant(positions.FieldByName(QStringLiteral("X"))->AsFloat()));
    EXPECT_EQ(info.At(7), QVariant(calc.SashCount));
    EXPECT_EQ(info.At(20), QVariant(7));
    // The total the calculation computed; -1 when it stopped before it.
    const int total = calc.CalcXML.Root()->IndexOfName(QStringLiteral("OE"));
    // A negative index means the calculation's XML has no OE node. The condition then expects -1.0
    // and keeps SubItems from being called with that index.
    EXPECT_EQ(info.At(25), QVariant(total < 0 ? -1.0 : calc.CalcXML.Root()->SubItems(total)->AsFloat()));
    EXPECT_EQ(info.At(11), QVariant(calc.CalcXML.Root()
                                        ->NamedItem(QStringLiteral("Params"))
                                        ->NamedItem(QStringLiteral("R1"))
                                        ->NamedItem(QStringLiteral("Value"))
                                        ->AsFloat()));
    EXPECT_EQ(info.At(19), QVariant(Road->Dm->furn->FieldByName(QStringLiteral("ID"))->AsInteger()));
    // The impost window's two glazed openings.
    EXPECT_EQ(info.At(8), QVariant(2));
    // The road's two pieces: the amount of one, which the offer's total holds twice.
    EXPECT_EQ(calc.ProductQty, 2);
    // Needed before the doubling check, which two zeros would satisfy as well.
    EXPECT_GT(info.At(63).toDouble(), 0);
    EXPECT_DOUBLE_EQ(info.At(24).toDouble() * 2, info.At(63).toDouble());
}

// A manufacturing rule of the frame profile refuses the window: the ordinary
// recalculation fails with its message, the one without rules calculates the
// window and keeps the message among the calculation's messages.
TEST_F(AutomationRecalculation, WithoutRulesARefusalBecomesAMessageOfTheCalculation)
{
    const QString refusal = QStringLiteral("Профиль рамы запрещен");
    // The rule is written twice, into the fixture's goods dataset here and into the stored table
    // below, so both hold the same refusal before the module is restarted.
    DataSet &goods = Fixture.Set(QStringLiteral("goods"));
    ASSERT_TRUE(goods.Locate(QStringLiteral("ID"), 1));
    goods.Edit();
    goods.FieldByName(QStringLiteral("Mat_rule"))->SetAsString(QStringLiteral("0"));
    goods.FieldByName(QStringLiteral("MSG"))->SetAsString(refusal);
    goods.Post();
    Road->Calculation->Databases.Execute(FindStoredTable(QStringLiteral("goods"))->File,
                                         QStringLiteral("update goods set MAT_RULE = '0', MSG = ? where id = 1"),
                                         {refusal});
    // Restarted after both writes and before the order is selected, so the rule is already in
    // place when the module starts again.
    Road->Calculation->RestartModule();
    SelectOrder();
    // A function and not a list made once: the messages are read at the moment of the call, after
    // the calculation that collects them.
    const auto messages = [] {
        QStringList texts;
        TXMLItem *list = Calc().CalcMessageList.Root();
        for (int i = 0; i < list->Count(); ++i)
            texts << list->SubItems(i)->NamedItem(QStringLiteral("NAME"))->Text();
        return texts;
    };

    bool value = false;
    // The ordinary call goes first on the same position, which shows that the rule really refuses
    // this window. The message is searched for the refusal, so it may hold other text around it.
    const AutomationStatus refused = Object.ReCalcConstruction(GraphicPosition, value);
    EXPECT_FALSE(refused.Succeeded());
    EXPECT_TRUE(refused.Message.contains(refusal)) << refused.Message.toStdString();

    const AutomationStatus collected = Object.ReCalcConstructionNoRules(GraphicPosition, value);
    ASSERT_TRUE(collected.Succeeded()) << collected.Message.toStdString();
    EXPECT_TRUE(value);
    EXPECT_TRUE(messages().contains(refusal)) << messages().join(u'|').toStdString();
    EXPECT_GE(Calc().CalcSpisok.Last, 0);
    // The flag lives in the shared calculation state, so it has to be off again once the call
    // without rules has returned.
    EXPECT_FALSE(Calc().CollectRefusals);
}

// Restoring a position by its ID lists its own elements alone: what an
// earlier calculation left in the element lists is cleared first.
TEST_F(AutomationRecalculation, ARestoredPositionListsItsOwnElementsAlone)
{
    SelectOrder();
    // A leftover is planted by hand, after the order is selected and before the position is
    // restored. Its name must be one the stored position does not use, or the search below would
    // find the position's own element.
    RegisterCalcElement(QStringLiteral("Z_1"), 0, 0, 0, 100, 0, 0, 1, 0, 100, QString(), QString(), 1, 0, false);
    bool value = false;
    const AutomationStatus status = Object.RestoreConstruction(GraphicPosition, value);
    ASSERT_TRUE(status.Succeeded()) << status.Message.toStdString();
    EXPECT_TRUE(value);
    EXPECT_EQ(Calc().CalcElements.Names.indexOf(QStringLiteral("Z_1")), -1);
    EXPECT_FALSE(Calc().KeepCalcLists);
}
