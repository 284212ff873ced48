#pragma once

#include <QString>

#include <functional>

class ObjectMaintenance;

// "Конвертировать в 3.1": rewrites a 3.0 catalogue in place. The one-letter
// variants of an object ("рамаo", "рамаp", ...) merge into the object with
// conditions where they differed, or take its name; "_chl" objects become
// substitutions of their object; parameter names and logical words become
// the current ones. Every changed record is committed at once, so a run
// stopped by an error continues where it stood when started again, and a
// second run finds nothing left but the review list and the references.
class CatalogueConversion {
public:
    struct Options {
        // The general waybill list (othergoods) belongs to the main data
        // module; without it that step is left out.
        bool WithWaybillList = true;
        // Sets the object references of the catalogue records ("Проставить
        // ссылки на объекты" without questions); unset, the step is left out.
        std::function<void()> LinkRecordsToObjects;
    };

    CatalogueConversion(ObjectMaintenance &Objects, Options Options);

    // Clears the log first and ends it with "Операция выполнена.".
    void Run();

private:
    void TrimNames();
    void MarkWaybillObjects();
    void ProfileSystems();
    void MainProfiles();
    void VariantsOf(const char *Table, const char *Heading);
    void Additions();
    void SubstitutionObjects();
    // Merges every object whose name less its suffix (SuffixLength characters,
    // 0 for none) names another object into that object.
    void MergeSuffixed(const QString &Word, const std::function<int(const QString &Name)> &SuffixLength);
    void ReviewList();
    void RewriteFittingsObjects();
    void RewriteObjects();
    void RewriteLinks();
    // Rewrites the object's four texts in the mode; true when changed.
    bool RewriteObject(int ID, int Mode);
    bool RewriteLink(int ID, const QString &Params, const QString &Condition, const QString &MemberName, int Mode);

    ObjectMaintenance &FObjects;
    Options FOptions;
};
