// The calculated and lookup fields of the catalogue lists and their posts.

#include "data/dmc/dmc.h"

#include "data/brsrv.h"
#include "data/dmc/dmc_support.h"
#include "data/price_groups.h"
#include "data/regions_key.h"
#include "data/settings/settings_values.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_number_text.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <cmath>

namespace {

// Gives catalogue lists their extra columns as they are opened and fills those columns row by row
// through OnCalcFields. AddListFields recognises a list by the address of its data set, adds the
// fields and installs the handler, chaining handlers where one list needs several. Regions take a
// longer path: the DATA blob of a region is parsed into section "3" of the price cache, and its
// columns are filled from that record until an edit or a post clears the Loaded flag. Names that
// come from hooks stay empty while the hook is not set. Two BeforePost handlers complete keys and
// defaults.
const QString IdField = QStringLiteral("ID");
const QString Loaded = QStringLiteral("Loaded");

// The discount groups that have a region coefficient (group 2 has none).
constexpr int RegionGroups[] = {1, 3, 4, 5, 6, 7, 8, 9};
// The settings row of the caption of discount group 1; groups 2 to 9 follow.
constexpr int DiscountGroupCaptionRow = 1001;

// Chains two handlers so that a list can collect several calculations on one event. First may be
// empty, as on a list without a handler yet; Next is called unchecked and must be set.
DataSetNotifyEvent Then(DataSetNotifyEvent First, DataSetNotifyEvent Next)
{
    // Both handlers are moved into the closure, because the caller replaces the event that First
    // came from with this result.
    return [First = std::move(First), Next = std::move(Next)](DataSet &DS) {
        if (First)
            First(DS);
        Next(DS);
    };
}

QString Caption(const QStringList &Captions, int Index)
{
    // An index outside the list gives an empty caption. With the three captions of ZMAKE, index 2
    // gives the last one and 3 gives an empty text.
    return Index >= 0 && Index < Captions.size() ? TranslateText(Captions.at(Index)) : QString();
}

} // namespace

// Runs from OpenLists while a list is being opened. A data set that matches no branch gets no
// extra fields and opens as it is. Some branches assign OnCalcFields and so replace an earlier
// handler, while the ordinal and systems helpers chain theirs with Then, so a helper has to come
// after such an assignment, not before it.
void TDMC::AddListFields(DataSet &DataSet)
{
    const auto has = [&DataSet](const char *Name) { return DataSet.FindField(QString::fromLatin1(Name)) != nullptr; };
    // Object names of the calculation objects that a record names.
    const auto objectName = [&](const char *Name, const char *Key) {
        // The lookup is added only where the list has the key column, so a catalogue without that
        // column still opens its list.
        if (has(Key))
            dmc::AddLookup(DataSet, QString::fromLatin1(Name), *goods_copy, QStringLiteral("MAT_NAME"),
                           QString::fromLatin1(Key));
    };
    const auto text = [&](const char *Name) {
        dmc::AddCalculated(DataSet, QString::fromLatin1(Name), FieldType::WideString, 255);
    };
    const auto ordinal = [&](const char *Name, int Offset) {
        dmc::AddCalculated(DataSet, QString::fromLatin1(Name), FieldType::Integer);
        // The field is created first, since the handler that this call installs looks it up by
        // name for each calculated row.
        OrdinalCalcFields(DataSet, Name, Offset);
    };
    // Profile-system names of a list column.
    const auto systems = [&](const char *Column) {
        text("PSN");
        const QString column = QString::fromLatin1(Column);
        // The column name is captured by value because the handler outlives this call; the this
        // pointer is needed for PSN.
        DataSet.Events().OnCalcFields = Then(DataSet.Events().OnCalcFields, [this, column](class DataSet &DS) {
            DS.FieldByName(QStringLiteral("PSN"))->SetAsString(PSN(DS.FieldByName(column)->AsString()));
        });
    };

    if (&DataSet == kompl) {
        text("RGroupName");
        objectName("ORName", "OR_ID");
        DataSet.Events().OnCalcFields = [this](class DataSet &DS) { komplCalcFields(DS); };
    } else if (&DataSet == PaneTypes || &DataSet == pricl || &DataSet == Rassh) {
        systems("PID");
        objectName("ORName", "OR_ID");
    } else if (&DataSet == Profsys) {
        // Builds five pairs of lookup name and key: for "2" they are ORName2 and OR2_ID.
        for (const char *name : {"1", "2", "3", "4", "5"}) {
            const QByteArray field = QByteArray("ORName") + name;
            const QByteArray key = QByteArray("OR") + name + "_ID";
            objectName(field.constData(), key.constData());
        }
    } else if (&DataSet == Furn) {
        objectName("ORName", "OR_ID");
    } else if (&DataSet == utypes) {
        ordinal("UT", -1);
    } else if (&DataSet == articuls) {
        text("ParentTipName");
        text("PSN");
        text("ConstrTypesNames");
        objectName("ORName1", "OR1_ID");
        objectName("ORName2", "OR2_ID");
        DataSet.Events().OnCalcFields = [this](class DataSet &DS) { articulsCalcFields(DS); };
    } else if (&DataSet == ConstrTypes) {
        ordinal("F", -1);
        systems("PROFSYS_IDS");
    } else if (&DataSet == LamTypes) {
        // LamTypes gets two chained handlers, the ordinal with offset 1 and then the
        // profile-system names. Both survive because each is added through Then.
        ordinal("C", 1);
        systems("PID");
    } else if (&DataSet == fdecors) {
        ordinal("FD", -1);
        text("FurnNames");
        text("ConstrTypesNames");
        // The chained form keeps the FD ordinal that was installed just above; a plain assignment
        // would leave FD empty.
        DataSet.Events().OnCalcFields = Then(DataSet.Events().OnCalcFields, [this](class DataSet &DS) {
            DS.FieldByName(QStringLiteral("FurnNames"))
                ->SetAsString(NamesFromIDS(*Furn, QStringLiteral("FURN"), QString(),
                                           DS.FieldByName(QStringLiteral("FURNSYS_IDS"))->AsString()));
            DS.FieldByName(QStringLiteral("ConstrTypesNames"))
                ->SetAsString(NamesFromIDS(*ConstrTypes_copy, QStringLiteral("NAME"), QStringLiteral("a"),
                                           DS.FieldByName(QStringLiteral("CONSTRTYPES_IDS"))->AsString()));
        });
    } else if ((&DataSet == OMRules || &DataSet == uparams) && has("ZMAKE") && has("T")) {
        text("ZMakeName");
        text("TName");
        // Both codes are positions in the lists below, starting at 0: T = 1 gives "{Левый}" and T
        // = 4 "{Низ}". Another code shows an empty name.
        DataSet.Events().OnCalcFields = [](class DataSet &DS) {
            static const QStringList makes = {QStringLiteral("{Вилка}"), QStringLiteral("{Удаление}"),
                                              QStringLiteral("{Запрет расчетов}")};
            static const QStringList sides = {QStringLiteral("{Любой}"), QStringLiteral("{Левый}"),
                                              QStringLiteral("{Верх}"), QStringLiteral("{Правый}"),
                                              QStringLiteral("{Низ}")};
            DS.FieldByName(QStringLiteral("ZMakeName"))
                ->SetAsString(Caption(makes, DS.FieldByName(QStringLiteral("ZMAKE"))->AsInteger()));
            DS.FieldByName(QStringLiteral("TName"))
                ->SetAsString(Caption(sides, DS.FieldByName(QStringLiteral("T"))->AsInteger()));
        };
    } else if (&DataSet == Regions) {
        AddRegionFields(DataSet);
    }
}

void TDMC::OrdinalCalcFields(DataSet &DataSet, const char *FieldName, int Offset)
{
    // While the platform calculates the rows it read, RecNo is the row being
    // calculated; the edited row on its own takes the cursor's.
    DataSetEvents &events = DataSet.Events();
    const QString name = QString::fromLatin1(FieldName);
    // Offset shifts the row number: with -1, row 1 shows 0 and row 2 shows 1; with 1, row 1 shows
    // 2.
    events.OnCalcFields = Then(events.OnCalcFields, [name, Offset](class DataSet &DS) {
        DS.FieldByName(name)->SetAsInteger(DS.RecNo() + Offset);
    });
}

QString TDMC::PSN(const QString &IDS) const
{
    // An empty list of IDs means no restriction, so it shows the caption for all systems and does
    // not reach the hook.
    if (IDS.isEmpty())
        return TranslateText(QStringLiteral("{Все}"));
    return Hooks().GetPSNamesFromIDS ? Hooks().GetPSNamesFromIDS(IDS) : QString();
}

QString TDMC::NamesFromIDS(DataSet &DS, const QString &NameField, const QString &Marker, const QString &IDS) const
{
    return Hooks().GetNamesFromIDS ? Hooks().GetNamesFromIDS(DS, NameField, Marker, IDS) : QString();
}

void TDMC::articulsCalcFields(DataSet &DataSet)
{
    // Without the hook ParentTipName is left unset, whereas PSN and NamesFromIDS return an empty
    // text in that case.
    if (Hooks().GetTipName)
        DataSet.FieldByName(QStringLiteral("ParentTipName"))
            ->SetAsString(Hooks().GetTipName(DataSet.FieldByName(QStringLiteral("PARENTTIP"))->AsInteger()));
    DataSet.FieldByName(QStringLiteral("PSN"))->SetAsString(PSN(DataSet.FieldByName(QStringLiteral("PARENTID"))->AsString()));
    DataSet.FieldByName(QStringLiteral("ConstrTypesNames"))
        ->SetAsString(NamesFromIDS(*ConstrTypes_copy, QStringLiteral("NAME"), QStringLiteral("a"),
                                   DataSet.FieldByName(QStringLiteral("CONSTRTYPES_ID"))->AsString()));
}

// Turns the DEMONT code into the caption of a price group. A NULL code, or one for which
// PriceGroupOfCode returns 0, leaves RGroupName empty.
void TDMC::komplCalcFields(DataSet &DataSet)
{
    const Field *demont = DataSet.FieldByName(QStringLiteral("DEMONT"));
    if (demont->IsNull())
        return;
    // The code is held in a floating-point column, so it is rounded to the nearest integer before
    // it is compared; truncation could turn 2.9999 into 2.
    const int code = int(std::lround(demont->AsFloat()));
    Field *name = DataSet.FieldByName(QStringLiteral("RGroupName"));
    if (code == NoPriceGroupCode) {
        name->SetAsString(QStringLiteral("всегда 0"));
    } else if (const int group = PriceGroupOfCode(code)) {
        // Captions lie in consecutive settings rows: group 3 reads row 1001 + 3 - 1 = 1003.
        name->SetAsString(FValues.Text(DiscountGroupCaptionRow + group - 1));
    }
}

// Creates one II_ column for each group in RegionGroups and one PS_ column for each profile
// system. The names matter: RegionsCalcFields finds the coefficient by the field name.
void TDMC::AddRegionFields(DataSet &DataSet)
{
    for (const int group : RegionGroups) {
        Field &field = dmc::AddCalculated(DataSet, QStringLiteral("II_") + QString::number(group), FieldType::Float);
        const QString caption = FValues.Text(DiscountGroupCaptionRow + group - 1);
        field.SetDisplayLabel(caption);
        // A group without a caption keeps its column but hides it.
        field.SetVisible(!caption.isEmpty());
    }
    // The PS_ columns are built from the rows of Profsys, so it must be open before Regions;
    // OpenLists opens them in that order. With Profsys closed only the II_ columns exist.
    if (Profsys->Active()) {
        const int id = Profsys->FieldByName(IdField)->Index();
        const int dsc = Profsys->FieldByName(QStringLiteral("DSC"))->Index();
        for (int record = 0; record < Profsys->RecordCount(); ++record) {
            Field &field = dmc::AddCalculated(
                DataSet, QStringLiteral("PS_") + QString::number(Profsys->ValueAt(record, id).toInt()), FieldType::Float);
            field.SetDisplayLabel(Profsys->ValueAt(record, dsc).toString());
        }
    }
    DataSetEvents &events = DataSet.Events();
    events.OnCalcFields = [this](class DataSet &DS) { RegionsCalcFields(DS); };
    // A region's coefficients are read again once its DATA may change.
    const DataSetNotifyEvent reload = [this](class DataSet &DS) {
        // Only the flag is cleared. The old coefficients stay in the record until
        // RegionCoefficients reads the blob again and deletes them.
        CacheRecord(QStringLiteral("3"), DS.FieldByName(IdField)->AsString()).NamedItem(Loaded)->SetAsBoolean(false);
    };
    events.BeforeEdit = reload;
    events.AfterPost = reload;
}

// Returns the cached coefficients of a region, parsing its blob only when the record is not marked
// as loaded. The returned reference belongs to the price cache.
TXMLItem &TDMC::RegionCoefficients(int ID, const Field &Data)
{
    TXMLItem &record = CacheRecord(QStringLiteral("3"), QString::number(ID));
    if (record.NamedItem(Loaded)->AsBoolean())
        return record;
    // Old coefficients go first, so that one removed from the blob does not linger. The loop runs
    // backwards because a deletion shifts the items after it. Other items, such as ID and Loaded,
    // are kept.
    for (int i = record.Count() - 1; i >= 0; --i) {
        if (IsRegionCoefficient(record.SubItems(i)->Name()))
            record.Delete(i);
    }
    try {
        TECXMLParser coefficients;
        LoadFromBlob(coefficients, Data, RegionsStartKey, RegionsMultKey, RegionsKey);
        TXMLItem &root = *coefficients.Root();
        for (int i = 0; i < root.Count(); ++i) {
            const TXMLItem &item = *root.SubItems(i);
            if (IsRegionCoefficient(item.Name()))
                record.NamedItem(item.Name())->SetText(item.Text());
        }
    } catch (const Exception &error) {
        qCWarning(lcDMC).noquote() << "coefficients of region" << ID << "unreadable:" << error.Message();
    }
    // Set after a failed read too, so an unreadable blob is parsed and logged once and not for
    // each recalculation of the row.
    record.NamedItem(Loaded)->SetAsBoolean(true);
    return record;
}

void TDMC::RegionsCalcFields(DataSet &DataSet)
{
    TXMLItem &coefficients =
        RegionCoefficients(DataSet.FieldByName(IdField)->AsInteger(), *DataSet.FieldByName(QStringLiteral("DATA")));
    for (const auto &field : DataSet.Fields()) {
        if (field->Kind() != FieldKind::Calculated || !IsRegionCoefficient(field->FieldName()))
            continue;
        const int at = coefficients.IndexOfName(field->FieldName());
        if (at < 0)
            continue;
        // The try stands inside the loop, so one unreadable coefficient does not keep the
        // remaining columns from being filled.
        try {
            const double value = XMLTextToFloat(coefficients.SubItems(at)->Text());
            // A coefficient of 0 is treated like a missing one and leaves the column empty.
            if (value != 0)
                field->SetAsFloat(value);
        } catch (const EConvertError &) {
            // An unreadable coefficient shows as none.
        }
    }
}

void TDMC::LinksBeforePost(DataSet &DataSet)
{
    ClearSpaces(DataSet);
    Field *id = DataSet.FieldByName(IdField);
    // A new link has no ID yet, and NULL also reads as 0 here; the ID is reserved before the row
    // is posted.
    if (id->AsInteger() == 0)
        id->SetAsInteger(FModule.ReserveGID(QStringLiteral("links")));
    Field *owner = DataSet.FieldByName(QStringLiteral("G_PID"));
    // A link without an owner is attached to the object that is current in goods. If goods is
    // closed or empty, G_PID stays as it was.
    if (owner->AsInteger() == 0 && goods->Active() && !goods->IsEmpty())
        owner->SetAsInteger(goods->FieldByName(IdField)->AsInteger());
}

void TDMC::LamTypesBeforePost(DataSet &DataSet)
{
    ClearSpaces(DataSet);
    Field *code = DataSet.FieldByName(QStringLiteral("CODE"));
    // The smallest code is 1: an empty, zero or negative CODE is raised to it.
    if (code->AsInteger() < 1)
        code->SetAsInteger(1);
}
