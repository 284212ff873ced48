#pragma once

#include "catalogue/services/service_log.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class FbTransaction;
class TBRSRV;
struct LaminationType;

// The repairs of calculation objects (goods with their links) on the
// catalogue database: merging one object into another, renaming, renaming
// duplicates and creating substitution rules. Objects are found by name
// ignoring letter case; of several such objects the one with the lowest ID
// counts. Each operation is applied and committed on its own, a merge as one
// whole, so that later steps see the earlier ones. The caller refreshes its
// data sets afterwards.
class ObjectMaintenance {
public:
    ObjectMaintenance(TBRSRV &Module, ServiceLog Log);

    TBRSRV &Module() const { return FModule; }
    const ServiceLog &Log() const { return FLog; }

    // The ID of the object of that name, 0 when there is none.
    int FindObject(const QString &Name);
    // Reads the names again after changes made elsewhere.
    void Reload();
    // Deletes object ID and forgets its name (for the conversion's own SQL).
    void Forget(int ID);

    // Merges object N1 into N2: N1's links (with U joined to their
    // conditions) go to N2, its rules and messages join N2's, and N1 goes
    // through the catalogue module's delete, its price row with it. True
    // when merged; a failed check or a refused delete changes nothing and
    // logs nothing. A refused price row raises once the merge is stored.
    bool MergeObject(const QString &N1, const QString &N2, const QString &U = QString());
    // Renames N1 to N2 when N1 exists and no other object is named N2.
    bool RenameObject(const QString &N1, const QString &N2);
    // MergeObject, then RenameObject (which finds nothing after a merge).
    void MergeOrRename(const QString &N1, const QString &N2, const QString &U = QString());

    // "Исключить дубли объектов": from the highest ID down, an object whose
    // name another object shares (ignoring case) becomes "Дубль_<ID>_<name>".
    // Clears the log first. Returns the number of objects renamed.
    int ExcludeDuplicates();
    // "Создать замены объектов": objects of type 1000 without substitution
    // links get them by the lamination suffixes. Clears the log first.
    // Returns the number of objects that got links.
    int CreateSubstitutionRules(const QStringList &Suffixes, const QList<LaminationType> &Types);
    // Deletes folders of objects left without objects and subfolders, up to
    // ten levels deep.
    void SweepEmptyFolders();

private:
    FbTransaction &Catalogue() const;
    void Load();
    void Rename(int ID, const QString &To);
    // Forgets the merged object From and logs the merge.
    void Merged(int From, const QString &FromName, const QString &ToName);

    TBRSRV &FModule;
    ServiceLog FLog;
    // Upper-cased name -> IDs in ascending order; ID -> name.
    QHash<QString, QList<int>> FByName;
    QHash<int, QString> FNameOf;
    bool FLoaded = false;
};

// One main profile as the geometric test reads it.
struct MainProfileGeometry {
    QString Articul;
    int ParentTip = 0;
    double W1 = 0; // impost
    double W2 = 0; // sash
    double W5 = 0; // glazing bead
    double W6 = 0; // glass unit
};

// "Тест геометрических параметров": the warning listing every kind of offset
// (impost, sash, glass unit) whose profiles disagree, with the last profile
// of each value; empty when every kind agrees. Profiles with W5 = 0 are left
// out.
QString TestGeometricParams(const QList<MainProfileGeometry> &Profiles);
