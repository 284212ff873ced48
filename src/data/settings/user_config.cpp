/*
 * Moves settings between their table rows and the variables in memory, and loads and saves the
 * configuration documents kept in column b1. Loaders and registrations pick entries of
 * SettingsTable() and pass each through BindSetting to BindColumns, which exchanges one variable
 * of FValues with its row. Documents take another path: loading keeps a copy of what was read, and
 * saving compares the document with that copy to put only this session's changes onto the stored
 * one. The global defaults are merged after the global document is loaded, and captions are
 * applied after the values they come from.
 */
#include "data/settings/user_config.h"

#include "data/settings/access_passwords.h"
#include "data/settings/config_blob.h"
#include "data/settings/settings_values.h"
#include "data/settings/user_config_u.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/currency_values.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcSettings, "brelmox.settings", QtWarningMsg)

const QString IdField = QStringLiteral("ID");
const QString DocumentColumn = QStringLiteral("b1");

std::unique_ptr<TECXMLParser> NewDocument(const QString &rootName)
{
    auto document = std::make_unique<TECXMLParser>();
    document->Root()->SetName(rootName);
    return document;
}

Field *FindField(DataSet *DS, const QString &name)
{
    return DS ? DS->FindField(name) : nullptr;
}

void SetLabel(DataSet *DS, const QString &name, const QString &label)
{
    if (Field *field = FindField(DS, name))
        field->SetDisplayLabel(label);
}

// Parent's child of that upper-case name with the given occurrence, or null.
TXMLItem *NthChild(const TXMLItem &Parent, const QString &UpperName, int Occurrence)
{
    // Each search starts one past the last hit, from 0 at first. With children A, B, A, occurrence
    // 1 of A is found at 0 and then at 2.
    int at = -1;
    for (int n = 0; n <= Occurrence; ++n)
        if ((at = Parent.IndexOfUpperName(UpperName, at + 1)) < 0)
            return nullptr;
    return Parent.SubItems(at);
}

// Children are compared in order, so the same children in another order count as a change. The
// names of A and B themselves are not compared; ApplyOwnChanges has already matched them.
bool SameTree(const TXMLItem &A, const TXMLItem &B)
{
    if (A.Text() != B.Text() || A.Count() != B.Count())
        return false;
    for (int i = 0; i < A.Count(); ++i)
        if (A.SubItems(i)->UpperName() != B.SubItems(i)->UpperName() || !SameTree(*A.SubItems(i), *B.SubItems(i)))
            return false;
    return true;
}

// Puts onto Stored what changed from Read to Now (texts, children added or
// removed; children match by name and occurrence), so that what another user
// stored meanwhile stays wherever this session left the read values alone.
void ApplyOwnChanges(const TXMLItem &Read, const TXMLItem &Now, TXMLItem &Stored)
{
    if (Now.Text() != Read.Text())
        Stored.SetText(Now.Text());
    QHash<QString, int> occurrences;
    for (int i = 0; i < Now.Count(); ++i) {
        const TXMLItem &child = *Now.SubItems(i);
        // A name not yet counted starts at 0, so the first child of a name gets occurrence 0 and
        // the next one 1.
        const int occurrence = occurrences[child.UpperName()]++;
        const TXMLItem *read = NthChild(Read, child.UpperName(), occurrence);
        if (read && SameTree(*read, child))
            continue;
        TXMLItem *stored = NthChild(Stored, child.UpperName(), occurrence);
        // With the child in all three trees only its inner differences are carried over. Otherwise
        // it is new here or gone from the stored tree, and it is copied whole, so a child changed
        // here comes back even if another user removed it.
        if (read && stored)
            ApplyOwnChanges(*read, child, *stored);
        else
            (stored ? stored : Stored.New(child.Name()))->CopyFrom(&child);
    }
    occurrences.clear();
    // Removals are collected first, because deleting at once would shift the occurrences still to
    // be looked up. With three X read and one left, deleting occurrence 1 would turn occurrence 2
    // into 1, and the next lookup would miss it.
    QList<const TXMLItem *> removed;
    for (int i = 0; i < Read.Count(); ++i) {
        const TXMLItem &child = *Read.SubItems(i);
        const int occurrence = occurrences[child.UpperName()]++;
        if (!NthChild(Now, child.UpperName(), occurrence))
            if (const TXMLItem *stored = NthChild(Stored, child.UpperName(), occurrence))
                removed << stored;
    }
    // The index is looked up anew for each item, since every deletion moves the items behind it.
    for (const TXMLItem *stored : std::as_const(removed))
        Stored.Delete(Stored.IndexOf(stored));
}

} // namespace

// Created at the first call and shared by all UserConfig objects, unlike the three documents that
// each object owns.
TECXMLParser &ClientsConfigDoc()
{
    static TECXMLParser document;
    return document;
}

// The documents exist from the start with only a named root, so they can be used before anything
// is loaded and stay that way if no row is found.
UserConfig::UserConfig(const DataSets &Sets)
    : FSets(Sets)
    , FValues(std::make_unique<SettingsValues>())
    , FGlobalConfigDoc(NewDocument(QStringLiteral("BrelmoxGlobalConfig")))
    , FUserConfigDoc(NewDocument(QStringLiteral("BrelmoxUserConfig")))
    , FOfferConfigDoc(NewDocument(QStringLiteral("BrelmoxOfferConfig")))
{
}

// Defined here, where SettingsValues is a complete type, as the unique_ptr needs to delete it.
UserConfig::~UserConfig() = default;

// Raises EDatabaseError for a data set that was not supplied, so callers can use the returned
// reference without a check.
DataSet &UserConfig::TableDataSet(SettingTable Table) const
{
    DataSet *dataSet = nullptr;
    switch (Table) {
    case SettingTable::Catalogue: dataSet = FSets.userconfig; break;
    case SettingTable::Personal: dataSet = FSets.UserConfigU; break;
    case SettingTable::Orders: dataSet = FSets.userconfigo; break;
    }
    if (!dataSet)
        throw EDatabaseError(QStringLiteral("{Нет набора данных настроек}"));
    return *dataSet;
}

void UserConfig::BindSetting(int Index, bool Write)
{
    const SettingDef &def = SettingsTable().at(std::size_t(Index));
    DataSet &DS = TableDataSet(def.Table);
    // A row that carries two settings gets both when it is made, or the
    // second would read the NULL of its column instead of its default.
    const bool made = !DS.Locate(IdField, def.ID);
    // Whether the row existed had to be settled before this call, which may make it.
    BindColumns(Index, DS, Write);
    if (!made)
        return;
    const std::vector<SettingDef> &table = SettingsTable();
    for (int other = 0; other < int(table.size()); ++other) {
        const SettingDef &sibling = table[std::size_t(other)];
        // The siblings are written from their variables whatever Write says. If catalogue row 59
        // is made for its flag in i1, its float in f1 is stored along with it.
        if (other != Index && sibling.Table == def.Table && sibling.ID == def.ID)
            BindColumns(other, DS, true);
    }
}

// The variable is taken by reference, so the same call can fill it from the row or supply it to
// the row. The kind of the definition must agree with the alternative its value holds, or std::get
// throws.
void UserConfig::BindColumns(int Index, DataSet &DS, bool Write)
{
    const SettingDef &def = SettingsTable().at(std::size_t(Index));
    SettingValue &value = FValues->At(Index);
    switch (def.Kind) {
    case SettingKind::Flag: UserConfigBool(DS, def.ID, std::get<bool>(value), Write); return;
    case SettingKind::Integer: UserConfigInt(DS, def.ID, std::get<int>(value), Write); return;
    case SettingKind::TwoIntegers: UserConfigInt2(DS, def.ID, std::get<IntPair>(value), Write); return;
    case SettingKind::Float: UserConfigFloat(DS, def.ID, std::get<double>(value), Write); return;
    case SettingKind::Text: UserConfigStr(DS, def.ID, std::get<QString>(value), Write); return;
    case SettingKind::TwoTexts: UserConfigStr2(DS, def.ID, std::get<TextPair>(value), Write); return;
    // Write is not passed on here, so a storing call treats a long text just as a loading one
    // does.
    case SettingKind::LongText: UserConfigText(DS, def.ID, std::get<QString>(value)); return;
    case SettingKind::Mounting: {
        MountingRate &rate = std::get<MountingRate>(value);
        // The first function copies the row into the variable, the second the variable into the
        // row; the two must name the same columns. The cases below follow the same pattern.
        BindConfigRow(
            DS, def.ID, Write,
            [&](DataSet &row) {
                rate.On = ConfigFlag(row, QStringLiteral("i1"));
                rate.F1 = row.FieldByName(QStringLiteral("f1"))->AsFloat();
                rate.F2 = row.FieldByName(QStringLiteral("f2"))->AsFloat();
            },
            [&](DataSet &row) {
                SetConfigRowCaptions(row, def.Group, def.Name, QString());
                row.FieldByName(QStringLiteral("i1"))->SetAsInteger(rate.On ? 1 : 0);
                row.FieldByName(QStringLiteral("f1"))->SetAsFloat(rate.F1);
                row.FieldByName(QStringLiteral("f2"))->SetAsFloat(rate.F2);
            });
        return;
    }
    case SettingKind::ReportPosition: {
        ReportPosition &position = std::get<ReportPosition>(value);
        // Pointers into the variable itself, in column order: index 0 is s1 and index 2 is s3,
        // which is Cost1. Reordering them would swap the stored columns.
        QString *texts[] = {&position.Name, &position.Ident, &position.Cost1, &position.Cost2};
        BindConfigRow(
            DS, def.ID, Write,
            [&](DataSet &row) {
                for (int i = 0; i < 4; ++i)
                    *texts[i] = row.FieldByName(QStringLiteral("s%1").arg(i + 1))->AsString();
                position.Work = row.FieldByName(QStringLiteral("f1"))->AsFloat();
            },
            [&](DataSet &row) {
                SetConfigRowCaptions(row, def.Group, def.Name, def.Rem);
                for (int i = 0; i < 4; ++i)
                    row.FieldByName(QStringLiteral("s%1").arg(i + 1))->SetAsString(*texts[i]);
                row.FieldByName(QStringLiteral("f1"))->SetAsFloat(position.Work);
            });
        return;
    }
    case SettingKind::SpecialPosition: {
        TextPair &texts = std::get<TextPair>(value);
        BindConfigRow(
            DS, def.ID, Write,
            [&](DataSet &row) {
                texts.S1 = row.FieldByName(QStringLiteral("s1"))->AsString();
                texts.S2 = row.FieldByName(QStringLiteral("s2"))->AsString();
            },
            [&](DataSet &row) {
                SetConfigRowCaptions(row, def.Group, def.Name, QString());
                row.FieldByName(QStringLiteral("s1"))->SetAsString(texts.S1);
                row.FieldByName(QStringLiteral("s2"))->SetAsString(texts.S2);
            });
        return;
    }
    }
}

void UserConfig::LoadGroup(SettingLoader Loader, bool Write)
{
    const std::vector<SettingDef> &table = SettingsTable();
    for (int i = 0; i < int(table.size()); ++i) {
        if (table[std::size_t(i)].Loader == Loader)
            BindSetting(i, Write);
    }
}

// Always reads and never stores. Settings are bound in table order, whichever table they belong
// to.
void UserConfig::RegisterSettings(SettingRegistration When)
{
    const std::vector<SettingDef> &table = SettingsTable();
    for (int i = 0; i < int(table.size()); ++i) {
        if (table[std::size_t(i)].Registration == When)
            BindSetting(i, false);
    }
}

void UserConfig::LoadOfferParams(bool Write) { LoadGroup(SettingLoader::OfferParams, Write); }
void UserConfig::LoadPaneParams(bool Write) { LoadGroup(SettingLoader::PaneParams, Write); }
void UserConfig::LoadDrawingParams(bool Write) { LoadGroup(SettingLoader::DrawingParams, Write); }
void UserConfig::LoadMontParams(bool Write) { LoadGroup(SettingLoader::MontParams, Write); }
void UserConfig::LoadReqParams(bool Write) { LoadGroup(SettingLoader::ReqParams, Write); }
void UserConfig::LoadReportParams(bool Write) { LoadGroup(SettingLoader::ReportParams, Write); }
void UserConfig::LoadLamParams(bool Write) { LoadGroup(SettingLoader::LamParams, Write); }
void UserConfig::LoadDilerParams(bool Write) { LoadGroup(SettingLoader::DilerParams, Write); }
void UserConfig::LoadOCParams(bool Write) { LoadGroup(SettingLoader::OCParams, Write); }
// Has no storing form, and LoaduserConfigParams does not call it, so this group needs a call of
// its own.
void UserConfig::LoadPrices() { LoadGroup(SettingLoader::Prices, false); }

void UserConfig::LoadDGlobalParams(bool Write)
{
    // The group goes first because the steps below use the values in FValues. They run after
    // storing too, so changed settings take effect at once.
    LoadGroup(SettingLoader::DGlobalParams, Write);
    // the base currency names every sum that carries no sign of its own
    SetCurrencyIndex(FValues->Integer(2));
    // Numbers 0 to 10 take the texts of settings 10040 to 10050.
    for (int i = 0; i <= 10; ++i)
        SetStoredAccessPassword(i, FValues->Text(10040 + i));
    ApplyCaptions();
}

void UserConfig::ApplyCaptions()
{
    for (int n = 1; n <= 9; ++n) {
        Field *discount = FindField(FSets.offers, QStringLiteral("R") + QString::number(n));
        const QString &caption = FValues->Text(1000 + n);
        // A data set that is absent or lacks the column is skipped, here as in SetLabel, so
        // captions can be applied to whatever fields exist.
        if (!discount)
            continue;
        if (caption.isEmpty())
            discount->SetVisible(false);
        else
            discount->SetDisplayLabel(caption);
    }
    for (int n = 0; n <= 20; ++n) {
        // Number 3 counts as having no caption, so setting 403 is not looked up and the ZRes3
        // labels stay as they are. An empty caption elsewhere also leaves the label alone, whereas
        // above it hides the discount field.
        const QString &caption = n == 3 ? QString() : FValues->Text(400 + n);
        if (caption.isEmpty())
            continue;
        const QString field = QStringLiteral("ZRes") + QString::number(n);
        SetLabel(FSets.offers, field, caption);
        SetLabel(FSets.parts, field, caption);
    }
    const QString date = QLatin1Char(' ') + TranslateText(QStringLiteral("{Дата}"));
    for (int n = 0; n < 5; ++n) {
        // The first part has no number in its field names: n = 0 labels PartName and PartDate from
        // setting 102301, n = 2 labels Part2Name and Part2Date from 102303.
        const QString part = n == 0 ? QStringLiteral("Part") : QStringLiteral("Part") + QString::number(n);
        const QString &caption = FValues->Text(102301 + n);
        SetLabel(FSets.offers, part + QStringLiteral("Name"), caption);
        SetLabel(FSets.offers, part + QStringLiteral("Date"), caption + date);
    }
}

void UserConfig::LoaduserConfigParams(bool Write)
{
    LoadOfferParams(Write);
    LoadDGlobalParams(Write);
    LoadPaneParams(Write);
    LoadDrawingParams(Write);
    LoadMontParams(Write);
    LoadReqParams(Write);
    LoadReportParams(Write);
    LoadLamParams(Write);
    LoadDilerParams(Write);
    LoadOCParams(Write);
    // Storing covers the rows of single settings only; the documents are stored by SaveUserConfig.
    if (Write)
        return;
    DataSet &catalogue = TableDataSet(SettingTable::Catalogue);
    LoadDocument(catalogue, 0, GlobalConfigDoc(), QStringLiteral("GlobalConfigDoc"));
    LoadDocument(catalogue, -1, ClientsConfigDoc(), QStringLiteral("ClientsConfigDoc"));
    // Must follow the loading of the global document, whose snapshot is taken before the merge.
    // Whatever the merge changes therefore counts as this session's own change at the next save.
    MergeGlobalDefaults();
    LoadDocument(TableDataSet(SettingTable::Personal), 0, UserConfigDoc(), QStringLiteral("UserConfigDoc"));
    LoadDocument(TableDataSet(SettingTable::Orders), 0, OfferConfigDoc(), QStringLiteral("OfferConfigDoc"));
}

// Without the row, or without a document in it, the document in memory and its snapshot stay
// untouched.
void UserConfig::LoadDocument(DataSet &DS, int RowID, TECXMLParser &Document, const QString &Name)
{
    if (!DS.Locate(IdField, RowID))
        return;
    const QByteArray block = DS.FieldByName(DocumentColumn)->AsBytes();
    switch (LoadConfigBlock(Document, block, ConfigStartKey, ConfigMultKey, ConfigKey)) {
    case ConfigBlobResult::NoDocument: return;
    case ConfigBlobResult::Loaded:
        FReportedDamage.remove(Name);
        KeepAsRead(Document, Name);
        return;
    case ConfigBlobResult::Damaged:
        // The same damaged bytes are reported once per document, however often the settings are
        // reloaded; a block that differs is reported again. A successful load forgets the report.
        if (FReportedDamage.value(Name) == block)
            return;
        FReportedDamage.insert(Name, block);
        qCWarning(lcSettings) << "the stored" << Name << "does not decode; the settings in memory stay in force";
        MessageDlg(QStringLiteral("{Сохранённые настройки повреждены и не прочитаны:} ") + Name,
                   TMsgDlgType::mtWarning, mbOK);
        return;
    }
}

void UserConfig::MergeGlobalDefaults()
{
    // Row 1 is read afresh: its stored value is the default client number.
    int clientID = 0;
    UserConfigInt(TableDataSet(SettingTable::Catalogue), 1, clientID, false);
    TECXMLParser defaults;
    defaults.Clear();
    TXMLItem *root = defaults.Root();
    root->NamedItem(QStringLiteral("ConstrPricePostFormula"))->SetText(QStringLiteral("[P]"));
    // The catalogue's prices are in its base currency until a rate is set.
    root->NamedItem(QStringLiteral("BaseCurRate"))->SetText(QStringLiteral("1"));
    root->NamedItem(QStringLiteral("ClientID"))->SetAsInteger(clientID);
    TXMLItem *draw = root->NamedItem(QStringLiteral("DrawConfig"));
    draw->NamedItem(QStringLiteral("OfferFontSize"))->SetAsInteger(8);
    draw->NamedItem(QStringLiteral("PanesFontSize"))->SetAsInteger(8);
    GlobalConfigDoc().Root()->Merge(root);
}

// A data set is asked for only when its document is chosen, so a missing one raises no error for
// the others. The clients document is not saved here.
void UserConfig::SaveUserConfig(bool G, bool U, bool O)
{
    if (G)
        SaveDocument(TableDataSet(SettingTable::Catalogue), GlobalConfigDoc(), QStringLiteral("GlobalConfigDoc"));
    if (U)
        SaveDocument(TableDataSet(SettingTable::Personal), UserConfigDoc(), QStringLiteral("UserConfigDoc"));
    if (O)
        SaveDocument(TableDataSet(SettingTable::Orders), OfferConfigDoc(), QStringLiteral("OfferConfigDoc"));
}

// The copy lives in a parser of its own, made at the first call for that name and reused later, so
// edits to the document leave it as the base for comparison.
void UserConfig::KeepAsRead(TECXMLParser &Document, const QString &Name)
{
    auto &read = FAsRead[Name];
    if (!read)
        read = std::make_unique<TECXMLParser>();
    read->Root()->CopyFrom(Document.Root());
}

void UserConfig::SaveDocument(DataSet &DS, TECXMLParser &Document, const QString &Name)
{
    // Another user may have saved the shared document since it was read:
    // only this session's own changes go onto the stored one.
    if (DS.Locate(IdField, 0))
        DS.RefreshRecord();
    if (!MayReplaceStoredBlob(DS, Name))
        return;
    TECXMLParser stored;
    // False when there is no row, no document in it, or a damaged one the user agreed to replace;
    // then this session's document is written whole.
    const bool merged = DS.Locate(IdField, 0) &&
                        LoadConfigBlock(stored, DS.FieldByName(DocumentColumn)->AsBytes(), ConfigStartKey,
                                        ConfigMultKey, ConfigKey) == ConfigBlobResult::Loaded;
    if (merged) {
        // A document this session never read counts as read empty.
        TECXMLParser none;
        // The lookup adds an empty entry for an unknown name, hence the null test below. Against
        // an empty base nothing is removed from the stored document, and everything in this
        // session's document is put onto it.
        const auto &read = FAsRead[Name];
        ApplyOwnChanges(read ? *read->Root() : *none.Root(), *Document.Root(), *stored.Root());
    }
    WriteConfigRow(DS, 0, [&](DataSet &row) {
        Field &b1 = *row.FieldByName(DocumentColumn);
        b1.Clear();
        SaveToBlob(merged ? stored : Document, b1, ConfigStartKey, ConfigMultKey, ConfigKey);
    });
    FReportedDamage.remove(Name);
    // The snapshot is this session's document, not the merged one. Were the merged one kept, an
    // item added by another user and absent here would look removed by this session and be deleted
    // at the next save.
    KeepAsRead(Document, Name);
}

// Asks only about a damaged block; a missing row, an empty one or a readable document may be
// replaced without a question.
bool UserConfig::MayReplaceStoredBlob(DataSet &DS, const QString &Name)
{
    if (!DS.Locate(IdField, 0))
        return true;
    const QByteArray block = DS.FieldByName(DocumentColumn)->AsBytes();
    TECXMLParser stored;
    if (LoadConfigBlock(stored, block, ConfigStartKey, ConfigMultKey, ConfigKey) != ConfigBlobResult::Damaged)
        return true;
    // The copy is made before the question, so the message can name its file and the copy exists
    // whichever answer is given.
    const QString copy = KeepDamagedConfigBlock(Name, block);
    const bool replace = MessageDlg(QStringLiteral("{Сохранённые настройки повреждены:} ") + Name +
                                        QStringLiteral("\n{Их копия сохранена в файле} ") + copy +
                                        QStringLiteral("\n{Заменить их текущими настройками?}"),
                                    TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes;
    if (!replace)
        qCWarning(lcSettings) << "the damaged stored" << Name << "was kept; the document was not saved";
    return replace;
}

// Reads the document, not row 1; MergeGlobalDefaults is what offers the row's number to the
// document.
int UserConfig::GetClientID()
{
    return GlobalConfigDoc().Root()->NamedItem(QStringLiteral("ClientID"))->AsInteger();
}
