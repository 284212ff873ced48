/*
 * Keeps the registry of borrowed data sets, documents and settings that the calculation works on.
 * Binding checks a name against a fixed list and stores the pointer under its upper-case key;
 * lookup builds the same key. Lookup does not consult the lists, so an unknown name fails there
 * just as an unbound one does.
 */
#include "calc/state/calc_environment.h"

#include "platform/errors.h"

namespace {

QString Key(const QString &Name)
{
    // Binding and lookup both go through this key, so "LamTypes" and "LAMTYPES" reach one entry.
    return Name.toUpper();
}

void CheckKnown(const QStringList &Known, const QString &Name)
{
    // Ignores case as Key does; otherwise a spelling that lookup accepts could be refused at
    // binding.
    if (!Known.contains(Name, Qt::CaseInsensitive))
        throw EDatabaseError(QStringLiteral("{Расчет не использует набор данных %s}"), {Name});
}

} // namespace

const QStringList &CalcEnvironment::DataSetNames()
{
    // An accessor of the header works only while its literal is listed here, because binding
    // refuses other names.
    static const QStringList names = {
        QStringLiteral("profsys"), QStringLiteral("furn"), QStringLiteral("articuls"),
        QStringLiteral("curarticuls"), QStringLiteral("curkompl"), QStringLiteral("constrtypes"),
        QStringLiteral("panetypes"), QStringLiteral("panetypes_copy"), QStringLiteral("LamTypes"),
        QStringLiteral("Utypes"), QStringLiteral("FDecors"), QStringLiteral("t_inners"),
        QStringLiteral("t_pricl"), QStringLiteral("t_rassh"), QStringLiteral("uparams"),
        QStringLiteral("OMRules"), QStringLiteral("offers"), QStringLiteral("constructions"),
        QStringLiteral("Clients"), QStringLiteral("Regions"), QStringLiteral("profiles"),
        QStringLiteral("GMGS"), QStringLiteral("panes_images"), QStringLiteral("constructions_arc"),
        QStringLiteral("constructions_calculation"), QStringLiteral("constructions_calculationU"),
        QStringLiteral("LogoCD"), QStringLiteral("OstConstructions"), QStringLiteral("t_pricl_copy"),
        QStringLiteral("t_rassh_copy"), QStringLiteral("constructions_panes"), QStringLiteral("constructions_spanels"),
        QStringLiteral("constructions_nopanes"),
    };
    return names;
}

const QStringList &CalcEnvironment::DocumentNames()
{
    static const QStringList names = {
        QStringLiteral("GlobalConfigDoc"), QStringLiteral("UserConfigDoc"), QStringLiteral("OfferConfigDoc"),
        QStringLiteral("UserRightsDoc"), QStringLiteral("TableCacheDoc"),
    };
    return names;
}

void CalcEnvironment::BindDataSet(const QString &Name, DataSet *Set)
{
    CheckKnown(DataSetNames(), Name);
    // A second binding of a name replaces the first; a null Set makes the name count as unbound.
    FDataSets.insert(Key(Name), Set);
}

void CalcEnvironment::BindDocument(const QString &Name, TECXMLParser *Document)
{
    CheckKnown(DocumentNames(), Name);
    FDocuments.insert(Key(Name), Document);
}

bool CalcEnvironment::HasDataSet(const QString &Name) const
{
    // QHash::value gives null for an absent key, so this answers false for unknown names instead
    // of raising.
    return FDataSets.value(Key(Name)) != nullptr;
}

DataSet &CalcEnvironment::NamedDataSet(const QString &Name) const
{
    DataSet *set = FDataSets.value(Key(Name));
    if (!set)
        throw EDatabaseError(QStringLiteral("{Набор данных %s не подключен к расчету}"), {Name});
    return *set;
}

TECXMLParser &CalcEnvironment::NamedDocument(const QString &Name) const
{
    // A document bound as null raises here too.
    TECXMLParser *document = FDocuments.value(Key(Name));
    if (!document)
        throw EDatabaseError(QStringLiteral("{Документ %s не подключен к расчету}"), {Name});
    return *document;
}

const CalcSettings &CalcEnvironment::Settings() const
{
    // Null until BindSettings is called, and again after it is given null.
    if (!FSettings)
        throw EDatabaseError(QStringLiteral("{Настройки не подключены к расчету}"));
    return *FSettings;
}
