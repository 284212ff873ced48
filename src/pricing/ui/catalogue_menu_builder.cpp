/*
 * Rebuilds a QMenu from a catalogue tree: the old submenus and entries go first, then AddItems
 * walks the tree in order and recurses into items with children.
 */
#include "pricing/ui/catalogue_menu_builder.h"

#include "pricing/catalogue_menus.h"

#include <QMenu>

namespace {

void AddItems(QMenu &Menu, const CatalogueMenuItem &Tree)
{
    for (int index = 0; index < Tree.Count(); ++index) {
        const CatalogueMenuItem &item = Tree.Item(index);
        if (item.IsSeparator()) {
            Menu.addSeparator();
        } else if (item.Count() > 0) {
            AddItems(*Menu.addMenu(item.Caption), item);
        } else {
            QAction *action = Menu.addAction(item.Caption);
            action->setData(item.Tag);
            // The action is also the connection's context, so the connection ends with the action
            // when the menu is cleared.
            QObject::connect(action, &QAction::triggered, action, [&item] { item.Click(); });
        }
    }
}

} // namespace

void FillCatalogueMenu(QMenu &Menu, const CatalogueMenuItem &Tree)
{
    // Submenus are children of the menu, which clear() alone would keep.
    qDeleteAll(Menu.findChildren<QMenu *>(Qt::FindDirectChildrenOnly));
    Menu.clear();
    AddItems(Menu, Tree);
}
