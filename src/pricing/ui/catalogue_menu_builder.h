#pragma once

class CatalogueMenuItem;
class QMenu;

// Shows Tree in Menu, replacing what Menu held: folders as submenus,
// separators, and actions (Tag as their data) that click their item. The
// actions point into Tree, so fill the menu again whenever the tree changes.
void FillCatalogueMenu(QMenu &Menu, const CatalogueMenuItem &Tree);
