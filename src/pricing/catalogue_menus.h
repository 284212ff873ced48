#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CatalogueMenuItem;
class DataSet;

// What a click on a menu item runs; the item is the sender.
using MenuClick = std::function<void(const CatalogueMenuItem &Sender)>;

// One entry of a catalogue menu, or the menu itself as the root: a folder
// (with items below it), a record (its ID in Tag, with a click handler) or a
// separator. Folders and separators carry Tag 0. The form shows the tree as
// a popup menu; nothing here needs a window.
class CatalogueMenuItem {
public:
    CatalogueMenuItem() = default;
    CatalogueMenuItem(QString Caption, int Tag, MenuClick OnClick);
    CatalogueMenuItem(const CatalogueMenuItem &) = delete;
    CatalogueMenuItem &operator=(const CatalogueMenuItem &) = delete;

    QString Caption;
    int Tag = 0;
    MenuClick OnClick;

    int Count() const { return int(FItems.size()); }
    CatalogueMenuItem &Item(int Index) const { return *FItems.at(size_t(Index)); }
    // Appends an item below this one and returns it.
    CatalogueMenuItem &Add(const QString &Caption, int Tag, MenuClick OnClick = {});
    void AddSeparator() { Add(QStringLiteral("-"), 0); }
    bool IsSeparator() const { return Caption == QLatin1String("-"); }
    // Removes every item below this one.
    void Clear() { FItems.clear(); }
    // Runs the click handler, when there is one, with this item as sender.
    void Click() const;

private:
    std::vector<std::unique_ptr<CatalogueMenuItem>> FItems;
};

// The parent-linked folder tree of MS below MI (at the top of PM when MI is
// none), each folder filled with its sub-folders and then with its items of
// DS. Folders carry their ID and no handler; items their ID and CL. A folder
// is built once however its parent links run, so a cycle ends the descent.
void StoreDataSetToPopupMenu(const DataSet &MS, const DataSet &DS, const QString &PID, const QString &NAME,
                             CatalogueMenuItem &PM, CatalogueMenuItem *MI, const MenuClick &CL);
// Adds below MI one item per record of DS whose parent field PID equals MI's Tag.
void StoreDataSetToItems(const DataSet &DS, const QString &PID, const QString &NAME, CatalogueMenuItem &MI,
                         const MenuClick &CL);
