#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class FbTransaction;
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
    // The last two steps on their own: the parameters and formulas of every
    // object, then of every content row, in the opening's names.
    void RewriteObjects();
    void RewriteLinks();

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
    struct Writes;
    // The texts as read, before they are rewritten.
    struct ObjectTexts {
        int ID = 0;
        QString Name;
        QStringList Texts; // params, mat_expr, mat_rule, mat_rule1
        QByteArray Key;    // rdb$db_key
    };
    struct LinkTexts {
        int ID = 0;
        QString Params, Condition, MemberName;
        QByteArray Key;
    };
    static QList<ObjectTexts> ObjectRows(FbTransaction &T, const QString &Where, const QVariantList &Params = {});
    // Links with their member's name.
    static QList<LinkTexts> LinkRows(FbTransaction &T, const QString &Where, const QVariantList &Params = {});
    void Rewriting(const std::function<void(Writes &)> &Work);
    // Rewrites the object's four texts, or the link's two, in the mode;
    // true when something changed.
    bool RewriteObject(Writes &Out, const ObjectTexts &Object, int Mode);
    bool RewriteLink(Writes &Out, const LinkTexts &Link, int Mode);

    ObjectMaintenance &FObjects;
    Options FOptions;
};
