#include "catalogue/object_names.h"

#include "foundation/lang/translation.h"
#include "platform/errors.h"

int GlobalObjectTable::EntryOf(int Tag)
{
    const int slot = Tag < 0 ? -Tag : Tag;
    if (slot < 1 || slot > Size)
        throw ERangeError(QStringLiteral("{Недопустимый номер объекта: %s}"), {QString::number(Tag)});
    return slot - 1;
}

void GlobalObjectTable::ClearGlobalObjectNames()
{
    GlobalObjectNames = QStringList(Size);
    GlobalObjectExists = QList<bool>(Size, false);
}

void GlobalObjectTable::SaveGlobalObjectNames()
{
    SavedGlobalObjectNames = GlobalObjectNames;
}

void GlobalObjectTable::Store(int Tag, const QString &Name, bool Exists)
{
    const int entry = EntryOf(Tag);
    GlobalObjectNames[entry] = Name;
    GlobalObjectExists[entry] = Exists;
}

GlobalObjectTable &GlobalObjects()
{
    static GlobalObjectTable table;
    return table;
}

void RenameGlobalObjects(const GlobalObjectTable &Table, const ObjectRenamer &Renamer)
{
    for (int i = 0; i < GlobalObjectTable::Size; ++i) {
        const QString &saved = Table.SavedGlobalObjectNames.at(i);
        const QString &name = Table.GlobalObjectNames.at(i);
        const int id = saved.isEmpty() ? 0 : Renamer.Find(saved);
        // An empty new name would leave the object unreachable by name.
        if (id > 0 && !name.isEmpty() && name != saved) {
            const int holder = Renamer.Find(name);
            if (holder > 0 && holder != id) {
                Renamer.Warn(FillPlaceholders(
                    TranslateText(QStringLiteral("{Внимание! Объект \"%s\" уже существует. Переименование объекта "
                                                 "\"%s\" не осуществленно.}")),
                    {name, saved}));
            } else {
                Renamer.Rename(id, name);
            }
        }
        if (Renamer.Step)
            Renamer.Step();
    }
}
