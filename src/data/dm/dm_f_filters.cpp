/*
 * Decides which rows of the catalogue and status tables are shown. InstallFilters ties each data
 * set to a function that compares ID lists in the row with the current profile system, fitting
 * system, construction type or user. The current IDs are read when a row is tested, so a new
 * selection takes effect only once the dependent data set is filtered again. An ID of 0 stands for
 * nothing selected, and then a row whose list names particular IDs is refused while an empty list
 * still passes.
 */
#include "data/dm/dm_f.h"

#include "data/brsrv.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

namespace {

// A comma list of IDs contains an ID when the list with a comma before and
// after holds the ID with a comma before and after.
bool ListContains(const QString &List, int ID)
{
    // The added commas prevent partial matches: "3,15" becomes ",3,15,", which contains ",15," but
    // not ",5,". The list must be written without blanks, as "3, 15" would not match 15.
    const QString list = QLatin1Char(',') + List + QLatin1Char(',');
    return list.contains(QLatin1Char(',') + QString::number(ID) + QLatin1Char(','));
}

// An empty list admits everything.
bool ListAdmits(const QString &List, int ID)
{
    return List.isEmpty() || ListContains(List, ID);
}

// Lists where "0" also stands for every profile system.
bool ListAdmitsOrZero(const QString &List, int ID)
{
    // Only a list that is exactly "0" counts this way; "0,3" is searched like any other list.
    return List == QLatin1String("0") || ListAdmits(List, ID);
}

QString Text(DataSet &DS, const char *Name)
{
    return DS.FieldByName(QLatin1String(Name))->AsString();
}

int Integer(DataSet &DS, const char *Name)
{
    return DS.FieldByName(QLatin1String(Name))->AsInteger();
}

int CurrentID(const DataSet &DS)
{
    // A closed or empty data set has no record to read, so it gives 0.
    return DS.Active() && !DS.IsEmpty() ? DS.FieldByName(QStringLiteral("ID"))->AsInteger() : 0;
}

int PanelValue(const std::function<int()> &Hook)
{
    // Without a hook the result is 0, the same as for no selection.
    return Hook ? Hook() : 0;
}

QString WithoutBlanks(const QString &Text)
{
    QString text = Text;
    text.remove(QLatin1Char(' '));
    return text;
}

} // namespace

int TDM::CurrentProfSysID() const
{
    return CurrentID(*profsys);
}

int TDM::CurrentFurnID() const
{
    return CurrentID(*furn);
}

int TDM::CurrentConstrTypeID() const
{
    return PanelValue(Hooks().ConstrTypeID);
}

int TDM::CurrentUTypeID() const
{
    return PanelValue(Hooks().UTypeID);
}

int TDM::CurrentColorID() const
{
    return PanelValue(Hooks().ColorID);
}

void TDM::InstallFilters()
{
    const std::pair<DataSet *, bool (TDM::*)(DataSet &)> filters[] = {
        {kompl, &TDM::komplFilterRecord},
        {komplcat, &TDM::komplcatFilterRecord},
        {profsys, &TDM::profsysFilterRecord},
        {furn, &TDM::furnFilterRecord},
        {FDecors, &TDM::FDecorsFilterRecord},
        {LamTypes, &TDM::LamTypesFilterRecord},
        {constrtypes, &TDM::constrtypesFilterRecord},
        {Utypes, &TDM::UtypesFilterRecord},
        {panetypes, &TDM::panetypesFilterRecord},
        {t_pricl, &TDM::t_priclFilterRecord},
        {t_rassh, &TDM::t_rasshFilterRecord},
        {status_offers, &TDM::status_offersFilterRecord},
        {status_parts, &TDM::status_offersFilterRecord},
        {NConfig, &TDM::NConfigFilterRecord},
        {frst, &TDM::frstFilterRecord},
        {scnd, &TDM::frstFilterRecord},
    };
    // Each lambda copies the member pointer, because the array ends with this method while the
    // handlers live on. Two functions serve two tables each: status_offersFilterRecord and
    // frstFilterRecord.
    for (const auto &filter : filters) {
        filter.first->SetOnFilterRecord(
            [this, handler = filter.second](DataSet &filtered) { return (this->*handler)(filtered); });
        filter.first->SetFiltered(true);
    }
}

// All conditions must hold. Offer options (TIP 11) are always refused, and so CacheAccessories has
// to walk the table unfiltered. That method also calls this function directly to judge accessories
// of type 7.
bool TDM::komplFilterRecord(DataSet &DataSet)
{
    return ListAdmits(Text(DataSet, "S_PID"), CurrentProfSysID()) && Integer(DataSet, "NSID") == 0 &&
           Integer(DataSet, "TIP") != 11 && FModule.CheckInGroup(Text(DataSet, "Group_IDS")) &&
           Integer(DataSet, "HIA") == 0;
}

bool TDM::komplcatFilterRecord(DataSet &DataSet)
{
    return Integer(DataSet, "HID") == 0;
}

bool TDM::profsysFilterRecord(DataSet &DataSet)
{
    // Only the value 1 hides a row here. Tables tested with "== 0", such as furn, also refuse
    // every other value.
    return Integer(DataSet, "HID") != 1 && FModule.CheckInGroup(Text(DataSet, "Group_IDS")) &&
           Integer(DataSet, "HIA") != 1;
}

bool TDM::furnFilterRecord(DataSet &DataSet)
{
    return ListAdmits(Text(DataSet, "PID"), CurrentProfSysID()) && Integer(DataSet, "HID") == 0 &&
           FModule.CheckInGroup(Text(DataSet, "Group_IDS"));
}

bool TDM::FDecorsFilterRecord(DataSet &DataSet)
{
    // Both lists must admit the row. The fitting system comes from the current record of furn, the
    // construction type from the panel hook.
    return ListAdmits(Text(DataSet, "FURNSYS_IDS"), CurrentFurnID()) &&
           ListAdmits(Text(DataSet, "CONSTRTYPES_IDS"), CurrentConstrTypeID());
}

bool TDM::LamTypesFilterRecord(DataSet &DataSet)
{
    return ListAdmits(Text(DataSet, "PID"), CurrentProfSysID()) && Integer(DataSet, "HID") == 0;
}

bool TDM::constrtypesFilterRecord(DataSet &DataSet)
{
    const bool fits = ListAdmits(Text(DataSet, "PROFSYS_IDS"), CurrentProfSysID());
    // Records that a type was refused because of its profile systems; a row refused by HID alone
    // does not set it. The flag is only set here, so resetting it is up to its users.
    if (!fits)
        ConstrTypeRejected = true;
    return fits && Integer(DataSet, "HID") == 0;
}

bool TDM::UtypesFilterRecord(DataSet &DataSet)
{
    return ListAdmitsOrZero(Text(DataSet, "PID"), CurrentProfSysID());
}

bool TDM::panetypesFilterRecord(DataSet &DataSet)
{
    return ListAdmitsOrZero(Text(DataSet, "PID"), CurrentProfSysID()) && Integer(DataSet, "HID") != 1 &&
           FModule.CheckInGroup(Text(DataSet, "Group_IDS"));
}

bool TDM::t_priclFilterRecord(DataSet &DataSet)
{
    return ListAdmitsOrZero(Text(DataSet, "PID"), CurrentProfSysID()) && Integer(DataSet, "HID") != 1;
}

bool TDM::t_rasshFilterRecord(DataSet &DataSet)
{
    // Unlike t_pricl, a list "0" does not stand for every profile system here.
    return ListAdmits(Text(DataSet, "PID"), CurrentProfSysID()) && Integer(DataSet, "HID") != 1;
}

bool TDM::status_offersFilterRecord(DataSet &DataSet)
{
    return Integer(DataSet, "HID") == 0;
}

bool TDM::NConfigFilterRecord(DataSet &DataSet)
{
    // Blanks and case are ignored on both sides, so "User 1" matches "user1".
    return WithoutBlanks(Text(DataSet, "NAME")).compare(WithoutBlanks(FModule._UserName), Qt::CaseInsensitive) == 0;
}

bool TDM::frstFilterRecord(DataSet &DataSet)
{
    // PID: the profile systems, a hyphen and the fitting systems.
    const QString pid = Text(DataSet, "PID");
    // "3,7-12" splits into profile systems "3,7" and fitting systems "12". Without a hyphen the
    // whole text names profile systems, and the empty fittings list admits every fitting system.
    const qsizetype hyphen = pid.indexOf(QLatin1Char('-'));
    const QString profileSystems = hyphen < 0 ? pid : pid.left(hyphen);
    const QString fittings = hyphen < 0 ? QString() : pid.mid(hyphen + 1, 100);
    // CONSTRPID is compared with a position in the panel's list, not with an ID. That is why -1
    // and not 0 is used when there is no hook: 0 can be a real position.
    const int position = Hooks().ConstrTypesIndex ? Hooks().ConstrTypesIndex() : -1;
    return ListAdmits(Text(DataSet, "CONSTRPID"), position) && ListAdmits(profileSystems, CurrentProfSysID()) &&
           ListAdmits(fittings, CurrentFurnID());
}
