/*
 * Carries the values of the profile dialog between the edited item's configuration record and the
 * dialog. Show reads the record and calls LoadList, which builds the names and ends in
 * BarNameChange; SetLineType enters this chain at LoadList, SetBarIndex at BarNameChange.
 * BarNameChange keeps the chosen profile's record in FMConfigRec and takes the allowed joints from
 * it. Apply copies that record and the edited values into the item but does not call Validate, so
 * the caller has to do so first.
 */
#include "editor/core/bar_properties.h"

#include "foundation/lang/translation.h"
#include "model/model_tree.h"
#include "model/zk_image.h"

#include <algorithm>

namespace {

const ModelName FixSizeKey("FixSize");
const ModelName AddSizeKey("AddSize");
const ModelName SLKey("SL");
const ModelName SLAKey("SLA");
const ModelName SAutoKey("SAuto");

// The joint bits a profile allows, in the order of the options.
constexpr std::array<int, 3> JointChoices{1, 2, 4};
constexpr int TenonBit = 8;

QString ConnectorKey(int Index)
{
    // Index counts from 0, while the keys run from S1 to S8.
    return QLatin1Char('S') + QString::number(Index + 1);
}

// The profile kind of a configuration list by the article type the system
// configuration fills it from; special profiles have a page of their own.
struct ListKind {
    const char *List;
    const char *Kind;
};
constexpr ListKind ListKinds[] = {
    {"L0", "{спец. профиль}"},     {"L1", "{импост в раме}"},   {"L1_1", "{штульп}"},
    {"L3", "{импост в створке}"},  {"R1", "{рама}"},             {"R12", "{рама верх}"},
    {"R14", "{порог}"},            {"R2", "{створка}"},          {"R22", "{створка верх}"},
    {"R24", "{створка низ}"},      {"R4", "{створка в створке}"},
};

} // namespace

BarProperties::BarProperties(TZkImage &Image)
    : FImage(Image)
{
}

TXMLItem *BarProperties::ConfigRec() const
{
    return FSelectObject ? FImage.GetConfigRecord(FSelectObject) : nullptr;
}

const TXMLItem *BarProperties::List() const
{
    // LineType indexes CName unchecked, so it must stay within 0 to 2; SetLineType ignores other
    // values.
    return Config ? FindItem(Config, CName[std::size_t(LineType)]) : nullptr;
}

void BarProperties::Show()
{
    if (AccessoryMode)
        AddSize = std::clamp(AddSize, AccessoryCountMin, AccessoryCountMax);
    if (const TXMLItem *rec = ConfigRec()) {
        FixSize = Int(rec, FixSizeKey);
        AddSize = Int(rec, AddSizeKey);
        FixGabar = Int(rec, mn::FixGabar);
        ZeroW = Bool(rec, mn::ZeroW);
        SL = Int(rec, SLKey);
        SLA = Int(rec, SLAKey);
        for (int i = 0; i < ConnectorCount; ++i) {
            const TXMLItem *slot = FindItem(rec, ConnectorKey(i));
            // A missing slot, or a connector not among the entries, falls back to 0, the empty
            // entry.
            const int index = slot ? int(Connectors.indexOf(slot->Text())) : -1;
            S[std::size_t(i)] = std::max(index, 0);
        }
    }
    LoadList();
}

void BarProperties::SetLineType(int Type)
{
    if (Type < 0 || Type >= int(CName.size()))
        return;
    LineType = Type;
    LoadList();
}

void BarProperties::SetBarIndex(int Index)
{
    BarIndex = Index;
    BarNameChange();
}

QString BarProperties::BarName() const
{
    return Names.value(BarIndex);
}

QString BarProperties::MissingProfiles() const
{
    if (!Names.isEmpty())
        return {};
    const QString list = CName[std::size_t(LineType)];
    QString kind = list;
    for (const ListKind &known : ListKinds) {
        if (list == QLatin1String(known.List)) {
            kind = QString::fromUtf8(known.Kind);
            break;
        }
    }
    const QString page = list == QLatin1String("L0") ? QStringLiteral("{Спец. профиля}")
                                                     : QStringLiteral("{Основные профили}");
    return QStringLiteral("{Нет профилей для выбора}: {в каталоге у профильной системы нет профилей вида} \"")
        + kind + QStringLiteral("\". {Задайте их в конфигураторе каталога} ({Служебные} - {Конфигуратор}): "
                                "{Профильные системы} - ")
        + page + QLatin1Char('.');
}

bool BarProperties::OffersProfiles() const
{
    for (int type = 0; type < int(CName.size()); ++type) {
        if (type != LineType && !ShowLineType)
            continue;
        const TXMLItem *list = Config ? FindItem(Config, CName[std::size_t(type)]) : nullptr;
        // A list with text but no records still counts, as LoadList makes the default entry from
        // that text.
        if (list && (list->Count() > 0 || !list->Text().isEmpty()))
            return true;
    }
    return false;
}

QString BarProperties::Validate() const
{
    if (const QString missing = MissingProfiles(); !missing.isEmpty())
        return missing;
    if (!ShowJoints)
        return {};
    for (const Joint &joint : Joints) {
        // With Allowed = 5, choices 1 and 4 pass while 2 and a tenon are refused. Choice 0 passes
        // whatever Allowed holds.
        const bool badChoice = joint.Choice != 0 && (joint.Allowed & joint.Choice) == 0;
        const bool badTenon = joint.Tenon && (joint.Allowed & TenonBit) == 0;
        if (badChoice || badTenon)
            return QStringLiteral("{Неверный выбор типа соединения}!");
    }
    return {};
}

void BarProperties::Apply()
{
    if (!FSelectObject)
        return;
    FImage.SaveToHistory();
    SetInt(FSelectObject, mn::LType, LineType);
    TXMLItem *rec = ConfigRec();
    SetTxt(rec, mn::NAME, BarName());
    // For the default entry NAME is only its translated label, so DP = 1 marks it and LoadList
    // then ignores NAME. Testing UCIndex keeps an empty list, where both indices are -1, from
    // passing as the default.
    SetInt(rec, mn::DP, UCIndex >= 0 && BarIndex == UCIndex ? 1 : 0);
    if (FMConfigRec)
        rec->AddFrom(FMConfigRec);
    // The fields from here on are written after AddFrom so that the dialog's values stand over
    // whatever the profile's record brings.
    SetBool(rec, mn::Skip, Skip);
    const bool sizes = ShowSize;
    // Sizes that are not offered are written as 0, unlike the connectors below, which stay
    // untouched.
    SetInt(rec, FixSizeKey, sizes ? FixSize : 0);
    SetInt(rec, AddSizeKey, sizes ? AddSize : 0);
    SetBool(rec, mn::ZeroW, sizes && ZeroW);
    SetInt(rec, mn::FixGabar, sizes ? FixGabar : 0);
    const std::array<const ModelName *, 2> defaults{&mn::DT1, &mn::DT2};
    const std::array<const ModelName *, 2> codes{&mn::T1, &mn::T2};
    for (std::size_t end = 0; end < Joints.size(); ++end) {
        const Joint &joint = Joints[end];
        SetInt(rec, *defaults[end], joint.Choice == 0 ? 1 : 0);
        SetInt(rec, *codes[end], joint.Choice + (joint.Tenon ? TenonBit : 0));
    }
    SetInt(rec, SLKey, SL);
    SetInt(rec, SLAKey, SLA);
    // Connectors are offered on the impost level only; elsewhere the slots
    // keep what they hold.
    if (!ShowConnectors)
        return;
    // Connector records come from L0 under the model root's own configuration, not from the Config
    // member that holds the profile lists.
    const TXMLItem *connectorList = FindItem(FImage.Root(), mn::Config);
    connectorList = connectorList ? FindItem(connectorList, mn::L0) : nullptr;
    for (int i = 0; i < ConnectorCount; ++i) {
        TXMLItem *slot = Item(rec, ModelName(ConnectorKey(i)));
        EmptyItem(slot);
        SetInt(slot, SAutoKey, 1);
        const QString name = S[std::size_t(i)] > 0 ? Connectors.value(S[std::size_t(i)]) : QString();
        if (name.isEmpty())
            continue;
        if (const TXMLItem *connector = connectorList ? FindItem(connectorList, name) : nullptr)
            slot->AddFrom(connector);
        // Set again because the copied record may bring its own value. The text goes in last and
        // is what Show looks up later; a name without a record is still stored.
        SetInt(slot, SAutoKey, 1);
        slot->SetText(name);
    }
}

void BarProperties::LoadList()
{
    const TXMLItem *list = List();
    Names.clear();
    UCIndex = -1;
    if (list && !list->Text().isEmpty()) {
        UCIndex = 0;
        Names.append(TranslateText(QStringLiteral("{по умолчанию}")));
    }
    for (int i = 0; list && i < list->Count(); ++i)
        Names.append(list->SubItems(i)->Name());
    const TXMLItem *rec = ConfigRec();
    const QString wanted = rec && Int(rec, mn::DP) != 1 ? Txt(rec, mn::NAME) : FDefLineName;
    // The search starts behind the default entry, so its label is not mistaken for a profile name.
    // With the entries default, A and B, a record naming B gives 2 and an unknown name 0; with no
    // entries BarIndex is -1.
    const int first = UCIndex >= 0 ? 1 : 0;
    const int found = wanted.isEmpty() ? -1 : int(Names.indexOf(wanted, first));
    BarIndex = found >= 0 ? found : (Names.isEmpty() ? -1 : 0);
    BarNameChange();
}

void BarProperties::BarNameChange()
{
    const TXMLItem *list = List();
    const bool byDefault = UCIndex >= 0 && BarIndex == UCIndex;
    // The default entry stands for the profile named in the list's own text, so that text is
    // looked up instead of the label.
    const QString name = byDefault ? (list ? list->Text() : QString()) : BarName();
    FMConfigRec = list && !name.isEmpty() ? FindItem(list, name) : nullptr;
    const TXMLItem *rec = ConfigRec();
    // Without an edited item the profile is still resolved, but Skip and the joints keep their
    // earlier values.
    if (!rec)
        return;
    const TXMLItem *chosen = FMConfigRec;
    const int allowed = chosen ? Int(chosen, mn::TT) : 0;
    JointsEnabled = !(chosen && Bool(chosen, mn::DST));
    // Skip and the joints are read from the record anew, so choosing another profile drops changes
    // to them that were not applied.
    Skip = Bool(rec, mn::Skip);
    const std::array<const ModelName *, 2> defaults{&mn::DT1, &mn::DT2};
    const std::array<const ModelName *, 2> codes{&mn::T1, &mn::T2};
    for (std::size_t end = 0; end < Joints.size(); ++end) {
        Joint &joint = Joints[end];
        joint.Allowed = allowed;
        if (!JointsEnabled || Int(rec, *defaults[end]) == 1) {
            joint.Choice = 0;
            joint.Tenon = false;
            continue;
        }
        // The stored code is not cut down to Allowed; a joint the new profile does not permit
        // stays visible and Validate refuses it.
        const int code = Int(rec, *codes[end]);
        joint.Choice = 0;
        // The lowest matching bit wins. Code 10 gives choice 2 with a tenon, the reverse of the 2
        // + 8 that Apply writes.
        for (int choice : JointChoices) {
            if (code & choice) {
                joint.Choice = choice;
                break;
            }
        }
        joint.Tenon = (code & TenonBit) != 0;
    }
}
