/*
 * Checks that a hand-built catalogue tree is turned into QMenu entries: items with children become
 * submenus, separators stay separators, and triggering an action runs its item's click handler.
 * The tree is then cleared and filled again into the same menu, which must keep nothing of the
 * first filling.
 */
#include "pricing/catalogue_menus.h"
#include "pricing/ui/catalogue_menu_builder.h"

#include <QMenu>

#include <gtest/gtest.h>

namespace {

// Lists one level only, so a submenu needs its own call; "-" and ">" let one comparison check
// order, kind and caption together.
QStringList Texts(const QMenu &Menu)
{
    QStringList texts;
    for (const QAction *action : Menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-")
                                        : action->text() + (action->menu() ? QStringLiteral(">") : QString()));
    return texts;
}

} // namespace

TEST(CatalogueMenuBuilder, FoldersBecomeSubmenusAndActionsClickTheirItems)
{
    QList<int> clicked;
    const MenuClick click = [&](const CatalogueMenuItem &item) { clicked << item.Tag; };
    CatalogueMenuItem tree;
    tree.Add(QStringLiteral("White"), -1, click);
    tree.AddSeparator();
    CatalogueMenuItem &folder = tree.Add(QStringLiteral("A B"), 0);
    folder.Add(QStringLiteral("D"), 0).Add(QStringLiteral("(04 мм.) P3"), 3, click);

    QMenu menu;
    FillCatalogueMenu(menu, tree);
    ASSERT_EQ(Texts(menu), (QStringList{"White", "-", "A B>"}));
    QMenu *sub = menu.actions().at(2)->menu()->actions().at(0)->menu();
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(Texts(*sub), QStringList{"(04 мм.) P3"});
    EXPECT_EQ(sub->actions().at(0)->data().toInt(), 3);

    sub->actions().at(0)->trigger();
    menu.actions().at(0)->trigger();
    EXPECT_EQ(clicked, (QList<int>{3, -1}));

    // Filling again replaces the old entries and their submenus.
    tree.Clear();
    tree.Add(QStringLiteral("Grey"), 2, click);
    FillCatalogueMenu(menu, tree);
    EXPECT_EQ(Texts(menu), QStringList{"Grey"});
    // The search is recursive, so it also finds submenus still parented to the menu after their
    // actions are gone.
    EXPECT_TRUE(menu.findChildren<QMenu *>().isEmpty());
}
