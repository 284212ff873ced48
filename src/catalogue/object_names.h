#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The catalogue editor's table of generated object names: entry k (1 to
// 1000) belongs to every object label and record slot whose Tag is k or -k.
// It lives as long as the program.
struct GlobalObjectTable {
    static constexpr int Size = 1000;
    QStringList GlobalObjectNames = QStringList(Size);
    QStringList SavedGlobalObjectNames = QStringList(Size);
    QList<bool> GlobalObjectExists = QList<bool>(Size, false);

    // The entry of a Tag, from 0; ERangeError for 0 or beyond +-1000.
    static int EntryOf(int Tag);
    void ClearGlobalObjectNames();
    void SaveGlobalObjectNames();
    QString Name(int Tag) const { return GlobalObjectNames.at(EntryOf(Tag)); }
    bool Exists(int Tag) const { return GlobalObjectExists.at(EntryOf(Tag)); }
    // Stores the name of the Tag's entry and whether Find knows an object of it.
    void Store(int Tag, const QString &Name, bool Exists);
};

GlobalObjectTable &GlobalObjects();

// How a rename reaches the catalogue: the ID of the object of a name (0:
// none; case ignored), the rename of an object, a warning for the user.
struct ObjectRenamer {
    std::function<int(const QString &Name)> Find;
    std::function<void(int ID, const QString &NewName)> Rename;
    std::function<void(const QString &Text)> Warn;
    // Called after every entry (progress).
    std::function<void()> Step;
};

// Renames the objects of the saved names to the current names. An entry
// whose new name another object already bears is refused with a warning and
// the others go on; the object itself under the new name (a change of
// letter case) is no obstacle; an entry without a new name is left alone.
void RenameGlobalObjects(const GlobalObjectTable &Table, const ObjectRenamer &Renamer);
