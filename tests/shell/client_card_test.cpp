// The client card of the clients picker: the current client on its pages and
// the discount groups the settings name.

#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/ui/db_controls.h"
#include "shell/client_card.h"

#include <QGroupBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

TEST(ClientCard, NamedDiscountGroupsAreLabelledAndTheOthersHidden)
{
    // The data set is built in memory with two fields for each discount group. Field numbers start
    // at 1 while the card's arrays start at 0, so the 5 written to RS1 is read back from E[0], and
    // RS3 belongs to index 2.
    DataSet clients;
    clients.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    clients.FieldDefs().Add(QStringLiteral("NAME"), FieldType::WideString, 80);
    for (int i = 1; i <= ClientCard::Groups; ++i) {
        clients.FieldDefs().Add(QStringLiteral("RS%1").arg(i), FieldType::WideString, 20);
        clients.FieldDefs().Add(QStringLiteral("I%1").arg(i), FieldType::Float);
    }
    clients.CreateDataSet();
    clients.Append();
    clients.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("ООО «Светлый дом»"));
    clients.FieldByName(QStringLiteral("RS1"))->SetAsString(QStringLiteral("5"));
    clients.Post();
    // Hidden before the card exists, so the later check that RS3 is visible proves that naming a
    // group brings its field back.
    clients.FieldByName(QStringLiteral("RS3"))->SetVisible(false);

    ClientCard card(&clients);
    // The entries past index 2 stay empty strings, and an empty name is what hides a group.
    std::array<QString, ClientCard::Groups> names;
    names[0] = QStringLiteral("Профиль");
    names[1] = QStringLiteral("Фурнитура");
    names[2] = QStringLiteral("Стекло");
    card.LabelDiscounts(names);

    EXPECT_EQ(card.objectName(), QStringLiteral("PanelClients"));
    EXPECT_EQ(card.count(), 4);
    EXPECT_EQ(card.currentIndex(), 0);
    auto *name = card.findChild<DBEdit *>(QStringLiteral("DBNAME"));
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->isReadOnly());
    EXPECT_EQ(name->text(), QStringLiteral("ООО «Светлый дом»"));
    EXPECT_EQ(card.E[0]->text(), QStringLiteral("5"));

    // One name reaches three places: both labels of the group and the display label of the data
    // set's own field.
    EXPECT_EQ(card.RL[2]->text(), QStringLiteral("Стекло"));
    EXPECT_EQ(card.IL[2]->text(), QStringLiteral("Стекло"));
    EXPECT_EQ(clients.FieldByName(QStringLiteral("RS3"))->DisplayLabel(), QStringLiteral("Стекло"));
    EXPECT_TRUE(clients.FieldByName(QStringLiteral("RS3"))->Visible());
    // The card is not shown in this test, so isVisible() would be false for every control;
    // isHidden() tells which ones were hidden explicitly.
    for (int i = 3; i < ClientCard::Groups; ++i) {
        EXPECT_TRUE(card.RL[i]->isHidden()) << i;
        EXPECT_TRUE(card.E[i]->isHidden()) << i;
        EXPECT_TRUE(card.IL[i]->isHidden()) << i;
        EXPECT_TRUE(card.I[i]->isHidden()) << i;
    }
    EXPECT_FALSE(card.E[1]->isHidden());
    // the margins page keeps the second group's pair hidden
    EXPECT_TRUE(card.I[1]->isHidden());
}

} // namespace
