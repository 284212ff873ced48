// The record filters of the configurator's grids and the folder filters of
// objects and additions.

#include "data/dmc/dmc.h"

#include "data/dmc/dmc_support.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/utils/text_helpers.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

namespace {

QString Text(const DataSet &DS, const char *Name)
{
    return DS.FieldByName(QString::fromLatin1(Name))->AsString();
}

// Whether the search text is empty or found in one of the fields.
bool Found(const DataSet &DS, const QString &Search, std::initializer_list<const char *> Fields)
{
    if (Search.isEmpty())
        return true;
    // A field the data set lacks is passed over instead of failing the search. The text may stand
    // anywhere in a field, in upper or lower case.
    for (const char *name : Fields) {
        const Field *field = DS.FindField(QString::fromLatin1(name));
        if (field && field->AsString().contains(Search, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

void TDMC::InstallFilters()
{
    // Each handler asks for the configurator's values when a record is tested, not here, so a
    // changed selector counts from the next filtering on. goods and kompl only get their handlers
    // here; their filtering is not switched on in this method.
    goods->SetOnFilterRecord([this](DataSet &DS) { return goodsFilterRecord(DS); });
    kompl->SetOnFilterRecord([this](DataSet &DS) { return komplFilterRecord(DS); });
    PaneTypes->SetOnFilterRecord([this](DataSet &DS) { return PaneTypesFilterRecord(DS); });
    articuls->SetOnFilterRecord([this](DataSet &DS) { return articulsFilterRecord(DS); });
    pricl->SetOnFilterRecord(
        [this](DataSet &DS) { return ProfSysListFilterRecord(DS, Configurator().PriclProfSysID); });
    Rassh->SetOnFilterRecord(
        [this](DataSet &DS) { return ProfSysListFilterRecord(DS, Configurator().RasshProfSysID); });
    // The grids show their lists filtered; the configurator filters again
    // when its selectors change.
    for (DataSet *list : {PaneTypes, articuls, pricl, Rassh})
        list->SetFiltered(true);
}

bool TDMC::goodsFilterRecord(DataSet &DataSet)
{
    const ConfiguratorValues values = Configurator();
    if (!Found(DataSet, values.GoodsSearchText, {"MAT_NAME", "ARTICUL"}))
        return false;
    // With neither selector set the record passes before any price is looked up, so plain text
    // searches work with closed price tables.
    if (values.GoodsCurrencyID == 0 && values.GoodsMarginID == 0)
        return true;
    // Without open price rows no currency or margin can be matched, so a selection then hides all
    // objects.
    if (!MatPricesCopy->Active())
        return false;
    TXMLItem &prices = GoodPrices(DataSet.FieldByName(QStringLiteral("ID"))->AsInteger());
    const auto selected = [&prices](const char *Key, int ID) {
        // The cached IDs are texts, hence the comparison with the number as text. With currency 2
        // and margin 0, only C_ID has to read "2".
        return ID == 0 || prices.NamedItem(QString::fromLatin1(Key))->Text() == QString::number(ID);
    };
    return selected("C_ID", values.GoodsCurrencyID) && selected("M_ID", values.GoodsMarginID);
}

bool TDMC::komplFilterRecord(DataSet &DataSet)
{
    return Found(DataSet, Configurator().KomplSearchText, {"NAME", "ZDESC", "KUPARAMSSTR"});
}

bool TDMC::PaneTypesFilterRecord(DataSet &DataSet)
{
    const ConfiguratorValues values = Configurator();
    if (!Found(DataSet, values.PaneTypesSearchText, {"NAME", "W"}))
        return false;
    const QString systems = Text(DataSet, "PID");
    // An empty PID list fits every profile system, and a selector of 0 lets all records through,
    // unlike in ProfSysListFilterRecord.
    return values.PaneTypesProfSysID == 0 || systems.isEmpty() || IdListContains(systems, values.PaneTypesProfSysID);
}

bool TDMC::articulsFilterRecord(DataSet &DataSet)
{
    const ConfiguratorValues values = Configurator();
    const int system = values.ArticulsProfSysID;
    const int type = values.ArticulsConstrTypeID;
    const QString systems = Text(DataSet, "PARENTID");
    // A chosen system must be in the list. With system and construction type both 0, only profiles
    // that name no existing system are shown. With system 0 and type 5, the systems are not looked
    // at and the type alone decides.
    if (system != 0 ? !IdListContains(systems, system) : type == 0 && !NamesNoProfSys(systems))
        return false;
    if (type == 0)
        return true;
    // "a" stands for all construction types, and so does an empty list.
    const QString types = Text(DataSet, "CONSTRTYPES_ID");
    return types.isEmpty() || types == QLatin1String("a") || IdListContains(types, type);
}

bool TDMC::ProfSysListFilterRecord(DataSet &DataSet, int ProfSysID)
{
    const QString systems = Text(DataSet, "PID");
    // Here 0 does not mean all records: it leaves those that belong to no existing system. A
    // record with an empty list is shown for every selection.
    if (ProfSysID == 0)
        return NamesNoProfSys(systems);
    return systems.isEmpty() || IdListContains(systems, ProfSysID);
}

// IDs count only while profsys_copy has them: "4,9" gives true when neither 4 nor 9 is there, and
// false as soon as one is. Items that are no numbers are ignored, and an empty list gives true.
bool TDMC::NamesNoProfSys(const QString &IDS) const
{
    for (const QString &item : IDS.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool number = false;
        const int id = item.trimmed().toInt(&number);
        if (number && profsys_copy->Lookup(QStringLiteral("ID"), id, QStringLiteral("ID")).isValid())
            return false;
    }
    return true;
}

void TDMC::FolderDataChange(DataSet &Folders, DataSet &Items, bool ShowAll)
{
    if (!Items.Active())
        return;
    // A closed or empty folder list gives folder 0, so Items then shows the records with PID=0.
    const int folder = Folders.Active() && !Folders.IsEmpty() ? Folders.FieldByName(QStringLiteral("ID"))->AsInteger() : 0;
    Items.DisableControls();
    const EnableControlsOnExit enable(Items);
    // Folder 12 gives "PID=12". ShowAll only empties this text; filtering is still switched on
    // below, so a record handler set on Items keeps its say.
    Items.SetFilter(ShowAll ? QString() : QStringLiteral("PID=") + QString::number(folder));
    Items.SetFiltered(true);
}
