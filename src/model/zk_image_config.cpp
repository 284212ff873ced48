// Profile configuration: each bar's record brought in line with the catalogue.

#include "model/zk_image.h"

#include "model/geometry/contur_geometry.h"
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

// The fields of one profile record, each looked up once: configuring a bar
// reads and writes its record a dozen times. Writes that go to the record
// directly (MergeValues) only set texts or append, so what was found stays.
class RecordFields {
public:
    explicit RecordFields(TXMLItem *Record)
        : FRecord(Record)
    {
    }
    TXMLItem *Record() const { return FRecord; }
    QString Txt(const ModelName &Name) { return Text(Find(Name)); }
    int Int(const ModelName &Name) { return FieldInteger(Find(Name)); }
    bool Bool(const ModelName &Name) { return FieldBoolean(Find(Name)); }
    void SetTxt(const ModelName &Name, const QString &Value) { Get(Name)->SetText(Value); }
    void SetInt(const ModelName &Name, int Value) { Get(Name)->SetText(QString::number(Value)); }
    void SetBool(const ModelName &Name, bool Value) { Get(Name)->SetAsBoolean(Value); }

private:
    static QString Text(const TXMLItem *Field) { return Field ? Field->Text() : QString(); }
    TXMLItem *Find(const ModelName &Name)
    {
        for (int i = 0; i < FCount; ++i) {
            if (FFound[std::size_t(i)].first == &Name)
                return FFound[std::size_t(i)].second;
        }
        return Remember(Name, FindItem(FRecord, Name));
    }
    TXMLItem *Get(const ModelName &Name)
    {
        TXMLItem *field = Find(Name);
        return field ? field : Remember(Name, FRecord->New(Name.Name));
    }
    TXMLItem *Remember(const ModelName &Name, TXMLItem *Field)
    {
        if (Field && FCount < int(FFound.size()))
            FFound[std::size_t(FCount++)] = {&Name, Field};
        return Field;
    }

    TXMLItem *FRecord;
    std::array<std::pair<const ModelName *, TXMLItem *>, 16> FFound{};
    int FCount = 0;
};

// Finds the record's configuration again by its ID (and, where allowed, its
// display name) when its name is gone from the list, and takes the new name.
void RefindByIdentity(RecordFields &Record, const TXMLItem *List, bool ByDisplayName)
{
    if (FindConfigByName(List, Record.Txt(mn::NAME)))
        return;
    const TXMLItem *found = FindConfigBy(List, mn::ID, Record.Txt(mn::ID));
    if (!found && ByDisplayName)
        found = FindConfigBy(List, mn::DName, Record.Txt(mn::DName));
    if (found)
        Record.SetTxt(mn::NAME, found->Name());
}

// Marks whether the name is in the list and copies its values when it is.
void ApplyConfig(RecordFields &Record, const TXMLItem *List, const QString &ListName)
{
    Record.SetBool(mn::NOT_FOUND, false);
    Record.SetTxt(mn::ConfigName, ListName);
    Record.SetInt(mn::ConfigCount, List ? List->Count() : 0);
    const TXMLItem *config = FindConfigByName(List, Record.Txt(mn::NAME));
    if (!config)
        Record.SetBool(mn::NOT_FOUND, true);
    else
        MergeValues(Record.Record(), config);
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
    TXMLItem *params = nullptr;
    const auto recordOf = [&](const TXMLItem *Item) {
        if (!params)
            params = PParams();
        return RecordIn(params, Int(Item, mn::ConfigID));
    };

    // Level-0 configurations referenced from the records of level-1 vertices.
    if (const TXMLItem *fields = FindItem(LevelItem(1), mn::Conturs)) {
        const TXMLItem *list = FindItem(config, QStringLiteral("L0"));
        for (int i = 0; i < fields->Count(); ++i) {
            const TXMLItem *field = fields->SubItems(i);
            for (int j = 0; j < field->Count(); ++j) {
                const TXMLItem *vertex = field->SubItems(j);
                if (Int(vertex, mn::ConfigID) == 0)
                    continue;
                for (TXMLItem *reference : LevelZeroReferences(recordOf(vertex))) {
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
    // GetConfigRootOfItem, which gives the configuration itself unless regions
    // have construction types of their own.
    const TXMLItem *constrTypes = FindItem(config, mn::ConstrTypes);
    const bool byType = constrTypes && constrTypes->Count() > 0;
    const auto rootOf = [&](const TXMLItem *item) -> const TXMLItem * {
        return byType ? GetConfigRootOfItem(item) : config;
    };
    // Lines of the line levels.
    if (level == 0 || level == 1 || level == 3 || level == 6) {
        TXMLItem *lines = Item(levelItem, mn::Lines);
        const ModelName impostList(QLatin1Char('L') + QString::number(level));
        const ModelName shtulpList(impostList.Name + QStringLiteral("_1"));
        for (int i = 0; i < lines->Count(); ++i) {
            TXMLItem *line = lines->SubItems(i);
            const int lineType = Int(line, mn::LType);
            const ModelName &listName = lineType == 1 || lineType == 2 ? shtulpList : impostList;
            const TXMLItem *root = level == 1 || level == 3 ? rootOf(line) : config;
            const TXMLItem *list = FindItem(root, listName);
            const QString defaultName = list ? list->Text() : QString();
            if (Int(line, mn::ConfigID) == 0) {
                SetConfigID(line);
                if (FindConfigByName(list, DefLineName)) {
                    TXMLItem *record = recordOf(line);
                    SetTxt(record, mn::NAME, DefLineName);
                    if (TXMLItem::SameTextUpper(DefLineName, defaultName))
                        SetInt(record, mn::DP, 1);
                }
            }
            RecordFields record(recordOf(line));
            if ((record.Txt(mn::NAME).isEmpty() || record.Int(mn::DP) == 1) && !defaultName.isEmpty()) {
                record.SetInt(mn::C, 1);
                record.SetInt(mn::DP, 1);
                record.SetTxt(mn::NAME, defaultName);
            }
            RefindByIdentity(record, list, level == 0);
            ApplyConfig(record, list, listName.Name);
            if (level == 0) {
                TXMLItem *fields = record.Record();
                const double fixGabar = Num(fields, mn::FixGabar);
                if (fixGabar > 0) {
                    SetNum(fields, mn::W0, fixGabar);
                    SetNum(fields, mn::WR, fixGabar);
                }
                if (Bool(fields, mn::ZeroW)) {
                    SetNum(fields, mn::W0, 0);
                    SetNum(fields, mn::WR, 0);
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
            const ConturPoints points = ReadContur(contur);
            const int n = contur->Count();
            for (int j = 0; j < n; ++j) {
                TXMLItem *vertex = contur->SubItems(j);
                const ConturVertex &from = points[std::size_t(j)];
                const ConturVertex &to = points[std::size_t((j + 1) % n)];
                const TXMLItem *root = level >= 1 && level <= 4 ? rootOf(vertex) : config;
                const int direction = SegmentDirection(from.X, from.Y, to.X, to.Y, from.R);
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
                RecordFields record(recordOf(vertex));
                if ((record.Txt(mn::NAME).isEmpty() || record.Int(mn::DP) == 1)
                    && !defaultName.isEmpty()) {
                    record.SetInt(mn::C, 1);
                    record.SetInt(mn::DP, 1);
                    if (record.Txt(mn::NAME) != defaultName) {
                        record.SetInt(mn::DT1, 1);
                        record.SetInt(mn::DT2, 1);
                    }
                    record.SetTxt(mn::NAME, defaultName);
                }
                RefindByIdentity(record, list, false);
                const QString t1 = record.Txt(mn::T1);
                const QString t2 = record.Txt(mn::T2);
                ApplyConfig(record, list, listName->Name);
                const bool fixedJoints = record.Bool(mn::DST);
                if (record.Int(mn::DT1) != 1 && !fixedJoints)
                    record.SetTxt(mn::T1, t1);
                if (record.Int(mn::DT2) != 1 && !fixedJoints)
                    record.SetTxt(mn::T2, t2);
            }
        }
    }
}
