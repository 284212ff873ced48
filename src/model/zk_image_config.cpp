// Profile configuration: each bar's record brought in line with the catalogue.

#include "model/zk_image.h"

#include "model/geometry/segment_geometry.h"
#include "model/model_tree.h"
#include "model/zk_image_view.h"

#include <array>

namespace {

// The configuration of a list whose ID (or display name) matches, or nullptr.
const TXMLItem *FindConfigBy(const TXMLItem *List, const ModelName &Field, const QString &Value)
{
    if (!List)
        return nullptr;
    for (int i = 0; i < List->Count(); ++i) {
        const TXMLItem *config = List->SubItems(i);
        if (Txt(config, Field) == Value)
            return config;
    }
    return nullptr;
}

const TXMLItem *FindConfigByName(const TXMLItem *List, const QString &Name)
{
    return List && !Name.isEmpty() ? FindItem(List, Name) : nullptr;
}

bool HasConfigs(const TXMLItem *List)
{
    return List && List->Count() > 0;
}

// Finds the record's configuration again by its ID (and, where allowed, its
// display name) when its name is gone from the list, and takes the new name.
void RefindByIdentity(TXMLItem *Record, const TXMLItem *List, bool ByDisplayName)
{
    if (FindConfigByName(List, Txt(Record, mn::NAME)))
        return;
    const TXMLItem *found = FindConfigBy(List, mn::ID, Txt(Record, mn::ID));
    if (!found && ByDisplayName)
        found = FindConfigBy(List, mn::DName, Txt(Record, mn::DName));
    if (found)
        SetTxt(Record, mn::NAME, found->Name());
}

// Marks whether the name is in the list and copies its values when it is.
void ApplyConfig(TXMLItem *Record, const TXMLItem *List, const QString &ListName)
{
    SetBool(Record, mn::NOT_FOUND, false);
    SetTxt(Record, mn::ConfigName, ListName);
    SetInt(Record, mn::ConfigCount, List ? List->Count() : 0);
    const TXMLItem *config = FindConfigByName(List, Txt(Record, mn::NAME));
    if (!config)
        SetBool(Record, mn::NOT_FOUND, true);
    else
        MergeValues(Record, config);
}

// The references S1 .. S8 of a level-1 vertex's record, in that order: the
// first child of each name, or nullptr.
std::array<TXMLItem *, 8> LevelZeroReferences(const TXMLItem *Record)
{
    std::array<TXMLItem *, 8> references{};
    for (int i = 0; i < Record->Count(); ++i) {
        TXMLItem *child = Record->SubItems(i);
        const QString &name = child->UpperName();
        if (name.size() != 2 || name[0] != QLatin1Char('S') || name[1] < QLatin1Char('1')
            || name[1] > QLatin1Char('8'))
            continue;
        TXMLItem *&reference = references[std::size_t(name[1].unicode() - '1')];
        if (!reference)
            reference = child;
    }
    return references;
}

} // namespace

void TZkImage::SetConfigID(TXMLItem *Rec)
{
    TXMLItem *params = PParams();
    const int id = (params->Text().isEmpty() ? 0 : params->AsInteger()) + 1;
    params->SetAsInteger(id);
    SetInt(Rec, mn::ConfigID, id);
    SetBool(GetConfigRecord(Rec), mn::Skip, false);
}

void TZkImage::SetConfig()
{
    ConfigureLevel(FLevel, FDefLineName);
    if (FView)
        FView->MakeAlign(*this);
}

void TZkImage::ConfigureLevel(int Level, const QString &DefLineName)
{
    TXMLItem *config = Item(Root(), mn::Config);

    // Level-0 configurations referenced from the records of level-1 vertices.
    if (const TXMLItem *fields = FindItem(LevelItem(1), mn::Conturs)) {
        const TXMLItem *list = FindItem(config, QStringLiteral("L0"));
        for (int i = 0; i < fields->Count(); ++i) {
            const TXMLItem *field = fields->SubItems(i);
            for (int j = 0; j < field->Count(); ++j) {
                const TXMLItem *vertex = field->SubItems(j);
                const int configId = Int(vertex, mn::ConfigID);
                if (configId == 0)
                    continue;
                for (TXMLItem *reference : LevelZeroReferences(ConfigRecord(configId))) {
                    if (!reference || reference->Text().isEmpty())
                        continue;
                    const TXMLItem *found = FindConfigByName(list, reference->Text());
                    if (!found)
                        found = FindConfigBy(list, mn::ID, Txt(reference, mn::ID));
                    if (!found)
                        found = FindConfigBy(list, mn::DName, Txt(reference, mn::DName));
                    if (!found)
                        continue;
                    MergeValues(reference, found);
                    reference->SetText(found->Name());
                }
            }
        }
    }

    const int level = Level;
    TXMLItem *levelItem = LevelItem(level);
    // Lines of the line levels.
    if (level == 0 || level == 1 || level == 3 || level == 6) {
        TXMLItem *lines = Item(levelItem, mn::Lines);
        const ModelName impostList(QLatin1Char('L') + QString::number(level));
        const ModelName shtulpList(impostList.Name + QStringLiteral("_1"));
        for (int i = 0; i < lines->Count(); ++i) {
            TXMLItem *line = lines->SubItems(i);
            const int lineType = Int(line, mn::LType);
            const ModelName &listName = lineType == 1 || lineType == 2 ? shtulpList : impostList;
            const TXMLItem *root = level == 1 || level == 3 ? GetConfigRootOfItem(line) : config;
            const TXMLItem *list = FindItem(root, listName);
            const QString defaultName = list ? list->Text() : QString();
            if (Int(line, mn::ConfigID) == 0) {
                SetConfigID(line);
                if (FindConfigByName(list, DefLineName)) {
                    TXMLItem *record = GetConfigRecord(line);
                    SetTxt(record, mn::NAME, DefLineName);
                    if (TXMLItem::SameTextUpper(DefLineName, defaultName))
                        SetInt(record, mn::DP, 1);
                }
            }
            TXMLItem *record = GetConfigRecord(line);
            if ((Txt(record, mn::NAME).isEmpty() || Int(record, mn::DP) == 1) && !defaultName.isEmpty()) {
                SetInt(record, mn::C, 1);
                SetInt(record, mn::DP, 1);
                SetTxt(record, mn::NAME, defaultName);
            }
            RefindByIdentity(record, list, level == 0);
            ApplyConfig(record, list, listName.Name);
            if (level == 0) {
                const double fixGabar = Num(record, mn::FixGabar);
                if (fixGabar > 0) {
                    SetNum(record, mn::W0, fixGabar);
                    SetNum(record, mn::WR, fixGabar);
                }
                if (Bool(record, mn::ZeroW)) {
                    SetNum(record, mn::W0, 0);
                    SetNum(record, mn::WR, 0);
                }
            }
        }
    }

    // Contour edges of the contour levels.
    if (level == 0 || level == 1 || level == 2 || level == 4 || level == 5) {
        TXMLItem *conturs = Item(levelItem, mn::Conturs);
        const QString baseName = QLatin1Char('R') + QString::number(level);
        const ModelName baseList(baseName);
        const ModelName bottomList(baseName + QLatin1Char('4'));
        const ModelName topList(baseName + QLatin1Char('2'));
        for (int i = 0; i < conturs->Count(); ++i) {
            TXMLItem *contur = conturs->SubItems(i);
            const int n = contur->Count();
            for (int j = 0; j < n; ++j) {
                TXMLItem *vertex = contur->SubItems(j);
                const TXMLItem *next = contur->SubItems((j + 1) % n);
                const TXMLItem *root = level >= 1 && level <= 4 ? GetConfigRootOfItem(vertex) : config;
                const int direction = SegmentDirection(Num(vertex, mn::X), Num(vertex, mn::Y),
                                                       Num(next, mn::X), Num(next, mn::Y),
                                                       Num(vertex, mn::R));
                const ModelName *listName = &baseList;
                if (direction == 4 && HasConfigs(FindItem(root, bottomList)))
                    listName = &bottomList;
                else if (direction == 2 && HasConfigs(FindItem(root, topList)))
                    listName = &topList;
                const TXMLItem *list = FindItem(root, *listName);
                const QString defaultName = list ? list->Text() : QString();
                if (level == 5)
                    SetInt(vertex, mn::ConfigID, -1);
                if (Int(vertex, mn::ConfigID) == 0)
                    SetConfigID(vertex);
                TXMLItem *record = GetConfigRecord(vertex);
                if ((Txt(record, mn::NAME).isEmpty() || Int(record, mn::DP) == 1)
                    && !defaultName.isEmpty()) {
                    SetInt(record, mn::C, 1);
                    SetInt(record, mn::DP, 1);
                    if (Txt(record, mn::NAME) != defaultName) {
                        SetInt(record, mn::DT1, 1);
                        SetInt(record, mn::DT2, 1);
                    }
                    SetTxt(record, mn::NAME, defaultName);
                }
                RefindByIdentity(record, list, false);
                const QString t1 = Txt(record, mn::T1);
                const QString t2 = Txt(record, mn::T2);
                ApplyConfig(record, list, listName->Name);
                const bool fixedJoints = Bool(record, mn::DST);
                if (Int(record, mn::DT1) != 1 && !fixedJoints)
                    SetTxt(record, mn::T1, t1);
                if (Int(record, mn::DT2) != 1 && !fixedJoints)
                    SetTxt(record, mn::T2, t2);
            }
        }
    }
}
