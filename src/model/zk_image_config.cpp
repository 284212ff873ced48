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
    // Without a list the answer is nullptr; where several configurations match, the first in list
    // order is taken.
    if (!List)
        return nullptr;
    for (int i = 0; i < List->Count(); ++i) {
        const TXMLItem *config = List->SubItems(i);
        if (Txt(config, Field) == Value)
            return config;
    }
    return nullptr;
}

// Accepts a missing list and an empty name, and gives nullptr for both, so callers can pass a
// record's NAME or a list's default unchecked.
const TXMLItem *FindConfigByName(const TXMLItem *List, const QString &Name)
{
    return List && !Name.isEmpty() ? FindItem(List, Name) : nullptr;
}

// A list that exists but is empty counts as having no configurations, which lets edges fall back
// to the base list.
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
    // The record belongs to the caller. Code that goes around this class may change texts or add
    // fields, but must not delete a field that was already looked up, since its pointer is kept
    // here.
    TXMLItem *Record() const { return FRecord; }
    // Reading does not create a field: a missing one gives an empty text here, while the setters
    // below add it to the record.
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
            // Names are compared by address, not by text, so a ModelName passed in must outlive
            // this object; a temporary could leave its address behind for a different name to
            // match.
            if (FFound[std::size_t(i)].first == &Name)
                return FFound[std::size_t(i)].second;
        }
        // A missing field is not remembered, so the next call searches the record again and can
        // find one appended in the meantime.
        return Remember(Name, FindItem(FRecord, Name));
    }
    TXMLItem *Get(const ModelName &Name)
    {
        TXMLItem *field = Find(Name);
        return field ? field : Remember(Name, FRecord->New(Name.Name));
    }
    TXMLItem *Remember(const ModelName &Name, TXMLItem *Field)
    {
        // Once the 16 places are taken, further fields still work but are searched for on each
        // use.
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
// Gives the configuration that the record's name then names, if any.
const TXMLItem *RefindByIdentity(RecordFields &Record, const TXMLItem *List, bool ByDisplayName)
{
    // Tries run from the strictest to the loosest: the name, then the ID, then the display name if
    // allowed. A record whose name is still listed is left unchanged, even if another
    // configuration has its ID.
    if (const TXMLItem *named = FindConfigByName(List, Record.Txt(mn::NAME)))
        return named;
    const TXMLItem *found = FindConfigBy(List, mn::ID, Record.Txt(mn::ID));
    if (!found && ByDisplayName)
        found = FindConfigBy(List, mn::DName, Record.Txt(mn::DName));
    if (!found)
        return nullptr;
    // The new name is written to the record and then looked up again, so the result is what that
    // name stands for in the list, also when two configurations share it.
    Record.SetTxt(mn::NAME, found->Name());
    return FindConfigByName(List, found->Name());
}

// Marks whether the record's configuration (Config, nullptr when its name is
// not in the list) was found, and copies its values when it was.
void ApplyConfig(RecordFields &Record, const TXMLItem *Config, const TXMLItem *List,
                 const QString &ListName)
{
    // Clears the mark left by an earlier run before the outcome of this one is known.
    Record.SetBool(mn::NOT_FOUND, false);
    Record.SetTxt(mn::ConfigName, ListName);
    Record.SetInt(mn::ConfigCount, List ? List->Count() : 0);
    // A record whose configuration is gone keeps the values it had and just gets the mark, so the
    // bar can still be calculated from them.
    if (!Config)
        Record.SetBool(mn::NOT_FOUND, true);
    else
        MergeValues(Record.Record(), Config);
}

// The references S1 .. S8 of a level-1 vertex's record, in that order: the
// first child of each name, or nullptr.
std::array<TXMLItem *, 8> LevelZeroReferences(const TXMLItem *Record)
{
    std::array<TXMLItem *, 8> references{};
    for (int i = 0; i < Record->Count(); ++i) {
        TXMLItem *child = Record->SubItems(i);
        const QString &name = child->UpperName();
        // The name must be exactly S and one digit from 1 to 8, so S9, S10 or a longer name
        // starting with S is passed over.
        if (name.size() != 2 || name[0] != QLatin1Char('S') || name[1] < QLatin1Char('1')
            || name[1] > QLatin1Char('8'))
            continue;
        // The digit gives the place: S3 goes to index 2. A second child of the same name does not
        // replace the first.
        TXMLItem *&reference = references[std::size_t(name[1].unicode() - '1')];
        if (!reference)
            reference = child;
    }
    return references;
}

} // namespace

// Gives Rec a new configuration number from the counter kept as the text of the params item: an
// empty text gives 1, and 41 gives 42. The counter is stored at once, so the next call cannot hand
// out the same number.
void TZkImage::SetConfigID(TXMLItem *Rec)
{
    TXMLItem *params = PParams();
    const int id = (params->Text().isEmpty() ? 0 : params->AsInteger()) + 1;
    params->SetAsInteger(id);
    // Rec must carry the number before GetConfigRecord is asked for the record that belongs to it.
    SetInt(Rec, mn::ConfigID, id);
    SetBool(GetConfigRecord(Rec), mn::Skip, false);
}

// Configures the current level first and aligns second, so that the view works with the refreshed
// records.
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
    // Fetches the params item at the first record needed and reuses it for the rest of the run.
    const auto record = [&](int ConfigID) {
        if (!params)
            params = PParams();
        return RecordIn(params, ConfigID);
    };

    // Level-0 configurations referenced from the records of level-1 vertices;
    // without a list of them there is nothing to refresh the references from.
    const TXMLItem *levelZeroList = FindItem(config, mn::L0);
    // This pass works on the contours of level 1 whichever Level was asked for, because their
    // records hold copies of level-0 values that go stale when the catalogue changes.
    if (const TXMLItem *fields = levelZeroList ? FindItem(LevelItem(1), mn::Conturs) : nullptr) {
        for (int i = 0; i < fields->Count(); ++i) {
            const TXMLItem *field = fields->SubItems(i);
            for (int j = 0; j < field->Count(); ++j) {
                const int configId = Int(field->SubItems(j), mn::ConfigID);
                // Zero means that no record has been assigned yet, so there are no references to
                // refresh.
                if (configId == 0)
                    continue;
                for (TXMLItem *reference : LevelZeroReferences(record(configId))) {
                    if (!reference || reference->Text().isEmpty())
                        continue;
                    // Looks for the name, then the ID, then the display name. If all three fail,
                    // the reference keeps its old values.
                    const TXMLItem *found = FindConfigByName(levelZeroList, reference->Text());
                    if (!found)
                        found = FindConfigBy(levelZeroList, mn::ID, Txt(reference, mn::ID));
                    if (!found)
                        found = FindConfigBy(levelZeroList, mn::DName, Txt(reference, mn::DName));
                    if (!found)
                        continue;
                    MergeValues(reference, found);
                    // The text is set after the merge so that it ends as the configuration's
                    // current name, the one the next run looks for first.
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
    // Without construction types all items share one root, which spares a search per item.
    const bool byType = constrTypes && constrTypes->Count() > 0;
    const auto rootOf = [&](const TXMLItem *item) -> const TXMLItem * {
        return byType ? GetConfigRootOfItem(item) : config;
    };
    // Lines of the line levels.
    if (level == 0 || level == 1 || level == 3 || level == 6) {
        TXMLItem *lines = Item(levelItem, mn::Lines);
        // On level 1 the lists are L1 and L1_1; lines of LType 1 or 2 use the second.
        const ModelName impostList(QLatin1Char('L') + QString::number(level));
        const ModelName shtulpList(impostList.Name + QStringLiteral("_1"));
        for (int i = 0; i < lines->Count(); ++i) {
            TXMLItem *line = lines->SubItems(i);
            const int lineType = Int(line, mn::LType);
            const ModelName &listName = lineType == 1 || lineType == 2 ? shtulpList : impostList;
            const TXMLItem *root = level == 1 || level == 3 ? rootOf(line) : config;
            const TXMLItem *list = FindItem(root, listName);
            // A list's own text names its default configuration.
            const QString defaultName = list ? list->Text() : QString();
            int configId = Int(line, mn::ConfigID);
            // A line without a number is new: it gets a record and, if the list knows it, the name
            // DefLineName. DP is set when that name is also the default, so the line follows later
            // changes of the default; otherwise the chosen name stays.
            if (configId == 0) {
                SetConfigID(line);
                configId = Int(line, mn::ConfigID);
                if (FindConfigByName(list, DefLineName)) {
                    TXMLItem *named = record(configId);
                    SetTxt(named, mn::NAME, DefLineName);
                    if (TXMLItem::SameTextUpper(DefLineName, defaultName))
                        SetInt(named, mn::DP, 1);
                }
            }
            RecordFields fields(record(configId));
            // DP 1 means that the record follows the default. If the default changes from A to B,
            // a DP record named A becomes B, while a record without DP keeps A. With no default
            // the name is left alone.
            if ((fields.Txt(mn::NAME).isEmpty() || fields.Int(mn::DP) == 1) && !defaultName.isEmpty()) {
                fields.SetInt(mn::C, 1);
                fields.SetInt(mn::DP, 1);
                fields.SetTxt(mn::NAME, defaultName);
            }
            ApplyConfig(fields, RefindByIdentity(fields, list, level == 0), list, listName.Name);
            if (level == 0) {
                TXMLItem *values = fields.Record();
                // Runs after ApplyConfig, whose merge would otherwise bring the catalogue widths
                // back. ZeroW comes last and so wins over FixGabar.
                const double fixGabar = Num(values, mn::FixGabar);
                if (fixGabar > 0) {
                    SetNum(values, mn::W0, fixGabar);
                    SetNum(values, mn::WR, fixGabar);
                }
                if (Bool(values, mn::ZeroW)) {
                    SetNum(values, mn::W0, 0);
                    SetNum(values, mn::WR, 0);
                }
            }
        }
    }

    // Contour edges of the contour levels.
    if (level == 0 || level == 1 || level == 2 || level == 4 || level == 5) {
        TXMLItem *conturs = Item(levelItem, mn::Conturs);
        // On level 2 the lists are R2 for the level, R24 for bottom edges and R22 for top edges.
        const QString baseName = QLatin1Char('R') + QString::number(level);
        const ModelName baseList(baseName);
        const ModelName bottomList(baseName + QLatin1Char('4'));
        const ModelName topList(baseName + QLatin1Char('2'));
        // The lists of a root: the level's, and those of bottom and top edges
        // when they have configurations.
        struct Lists {
            const TXMLItem *Base;
            const TXMLItem *Bottom;
            const TXMLItem *Top;
        };
        const auto listsOf = [&](const TXMLItem *Root) {
            const TXMLItem *bottom = FindItem(Root, bottomList);
            const TXMLItem *top = FindItem(Root, topList);
            return Lists{FindItem(Root, baseList), HasConfigs(bottom) ? bottom : nullptr,
                         HasConfigs(top) ? top : nullptr};
        };
        // Most roots are the configuration itself, so its lists are looked up once before the
        // loop; other roots are searched per vertex.
        const Lists configLists = listsOf(config);
        for (int i = 0; i < conturs->Count(); ++i) {
            TXMLItem *contur = conturs->SubItems(i);
            const ConturPoints points = ReadContur(contur);
            const int n = contur->Count();
            for (int j = 0; j < n; ++j) {
                TXMLItem *vertex = contur->SubItems(j);
                const ConturVertex &from = points[std::size_t(j)];
                // The last vertex closes the contour, so its edge runs to vertex 0.
                const ConturVertex &to = points[std::size_t((j + 1) % n)];
                const TXMLItem *root = level >= 1 && level <= 4 ? rootOf(vertex) : config;
                const Lists lists = root == config ? configLists : listsOf(root);
                const int direction = SegmentDirection(from.X, from.Y, to.X, to.Y, from.R);
                const ModelName *listName = &baseList;
                const TXMLItem *list = lists.Base;
                // Bottom and top edges take their own list only if it holds configurations;
                // otherwise they keep the base list like the side edges.
                if (direction == 4 && lists.Bottom) {
                    listName = &bottomList;
                    list = lists.Bottom;
                } else if (direction == 2 && lists.Top) {
                    listName = &topList;
                    list = lists.Top;
                }
                const QString defaultName = list ? list->Text() : QString();
                if (level == 5)
                    SetInt(vertex, mn::ConfigID, -1);
                // On level 5 the number was just set to -1, so all its edges share one record and
                // none draws a new number from the counter.
                int configId = Int(vertex, mn::ConfigID);
                if (configId == 0) {
                    SetConfigID(vertex);
                    configId = Int(vertex, mn::ConfigID);
                }
                RecordFields fields(record(configId));
                if ((fields.Txt(mn::NAME).isEmpty() || fields.Int(mn::DP) == 1)
                    && !defaultName.isEmpty()) {
                    fields.SetInt(mn::C, 1);
                    fields.SetInt(mn::DP, 1);
                    // A changed default also brings its own joint codes: DT1 and DT2 set to 1 keep
                    // the old T1 and T2 from being put back below.
                    if (fields.Txt(mn::NAME) != defaultName) {
                        fields.SetInt(mn::DT1, 1);
                        fields.SetInt(mn::DT2, 1);
                    }
                    fields.SetTxt(mn::NAME, defaultName);
                }
                const TXMLItem *named = RefindByIdentity(fields, list, false);
                // The joint codes must be read before ApplyConfig, whose merge can overwrite them.
                const QString t1 = fields.Txt(mn::T1);
                const QString t2 = fields.Txt(mn::T2);
                ApplyConfig(fields, named, list, listName->Name);
                // Read after the merge, so that the configuration's own DST counts. With T1 at 2
                // in the record and 1 in the configuration, the 2 comes back unless DT1 is 1 or
                // DST is set.
                const bool fixedJoints = fields.Bool(mn::DST);
                if (fields.Int(mn::DT1) != 1 && !fixedJoints)
                    fields.SetTxt(mn::T1, t1);
                if (fields.Int(mn::DT2) != 1 && !fixedJoints)
                    fields.SetTxt(mn::T2, t2);
            }
        }
    }
}
