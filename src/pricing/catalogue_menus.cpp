/*
 * Builds menu trees from catalogue data sets and answers clicks on two of them. Folders come
 * either from a table linked by parent IDs (StoreDataSetToPopupMenu) or from path texts in ZGROUP
 * (LoadFolderedListInPopupMenu), which also adds missing names to the combo box. Record items
 * carry their ID in Tag; the click methods locate that ID, select its name in the combo box and
 * run FilterPExecute.
 */
#include "pricing/catalogue_menus.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/utils/number_text.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "pricing/pricing_panel.h"

#include <QSet>

namespace {

// A value of the record at a 0-based position, read without moving the
// cursor: the menus are built while views and the panel follow the data set.
QVariant ValueOf(const DataSet &DS, int Record, const QString &FieldName)
{
    return DS.ValueAt(Record, DS.FieldByName(FieldName)->Index());
}

// Folder names compare with blanks and underscores taken as equal.
QString FolderKey(QString Name)
{
    return Name.replace(QLatin1Char(' '), QLatin1Char('_'));
}

// The folder of that name below Level, made when there is none yet. Only
// folders count: a record shown under the same caption stays a record.
CatalogueMenuItem &FolderItem(CatalogueMenuItem &Level, const QString &Segment)
{
    for (int index = Level.Count() - 1; index >= 0; --index) {
        CatalogueMenuItem &item = Level.Item(index);
        const bool isFolder = item.Tag == 0 && !item.OnClick && !item.IsSeparator();
        // Only the caption is converted here, so Segment must already be a FolderKey: the caption
        // "Clear glass" matches the segment "Clear_glass".
        if (isFolder && FolderKey(item.Caption) == Segment)
            return item;
    }
    // Tag 0 and the missing handler are what let the next search recognise this item as a folder.
    return Level.Add(QString(Segment).replace(QLatin1Char('_'), QLatin1Char(' ')), 0);
}

// The caption of a record of a foldered catalogue table: its NAME, preceded
// by its width when the table has a W above 0.
QString FolderedRecordCaption(const DataSet &DS, int Record)
{
    const QString name = ValueOf(DS, Record, QStringLiteral("NAME")).toString();
    if (!DS.FindField(QStringLiteral("W")))
        return name;
    const double width = ValueOf(DS, Record, QStringLiteral("W")).toDouble();
    if (width <= 0)
        return name;
    // The mask pads the width to two digits, so a width of 4 is shown as 04 and 16 stays 16.
    return QStringLiteral("(") + FormatFloat(QStringLiteral("00"), width) + QStringLiteral(" мм.) ") + name;
}

// Scans MS for records whose parent is Parent's Tag, adds each as a folder and descends, so
// sub-folders stand before the folder's own records. Built is shared by the whole recursion.
void StoreFolders(const DataSet &MS, const DataSet &DS, const QString &PID, const QString &NAME,
                  CatalogueMenuItem &Parent, const MenuClick &CL, QSet<int> &Built)
{
    for (int record = 0; record < MS.RecordCount(); ++record) {
        if (ValueOf(MS, record, PID).toInt() != Parent.Tag)
            continue;
        const int id = ValueOf(MS, record, QStringLiteral("ID")).toInt();
        if (Built.contains(id))
            continue; // its own ancestor, or listed twice
        // Marked before the descent, which is what stops a cycle. If 6 lies under 5 and 5 under 6,
        // a start at 5 builds 6, then meets 5 again and skips it.
        Built.insert(id);
        CatalogueMenuItem &folder = Parent.Add(ValueOf(MS, record, NAME).toString(), id);
        StoreFolders(MS, DS, PID, NAME, folder, CL, Built);
        StoreDataSetToItems(DS, PID, NAME, folder, CL);
    }
}

} // namespace

CatalogueMenuItem::CatalogueMenuItem(QString Caption, int Tag, MenuClick OnClick)
    : Caption(std::move(Caption))
    , Tag(Tag)
    , OnClick(std::move(OnClick))
{
}

CatalogueMenuItem &CatalogueMenuItem::Add(const QString &Caption, int Tag, MenuClick OnClick)
{
    // Items are held by pointer, so the returned reference stays valid when later siblings make
    // the vector grow. The recursive builders rely on this while they fill a folder.
    FItems.push_back(std::make_unique<CatalogueMenuItem>(Caption, Tag, std::move(OnClick)));
    return *FItems.back();
}

void CatalogueMenuItem::Click() const
{
    // The handler may empty the menu that holds this item: it runs from a copy.
    if (const MenuClick click = OnClick)
        click(*this);
}

void StoreDataSetToPopupMenu(const DataSet &MS, const DataSet &DS, const QString &PID, const QString &NAME,
                             CatalogueMenuItem &PM, CatalogueMenuItem *MI, const MenuClick &CL)
{
    CatalogueMenuItem &top = MI ? *MI : PM;
    // The starting Tag counts as built, so the root cannot reappear below itself. A root with Tag
    // 0 collects the folders whose parent is 0 or empty. Records of DS that hang directly on the
    // root are not added here; StoreDataSetToItems does that for a given item.
    QSet<int> built{top.Tag};
    StoreFolders(MS, DS, PID, NAME, top, CL, built);
}

void StoreDataSetToItems(const DataSet &DS, const QString &PID, const QString &NAME, CatalogueMenuItem &MI,
                         const MenuClick &CL)
{
    for (int record = 0; record < DS.RecordCount(); ++record) {
        if (ValueOf(DS, record, PID).toInt() == MI.Tag)
            MI.Add(ValueOf(DS, record, NAME).toString(), ValueOf(DS, record, QStringLiteral("ID")).toInt(), CL);
    }
}

// Fills the menu in two passes: the first adds the records without ZGROUP and collects the
// distinct folder paths, the second creates each path and puts its records there. A menu that
// already has items is kept, so it must be cleared to be built again.
void PricingPanel::LoadFolderedListInPopupMenu(DataSet &DS, PanelComboBox &CBX, CatalogueMenuItem &PM,
                                               const MenuClick &MOnClick)
{
    if (PM.Count() > 0)
        return;
    DS.DisableControls();
    const EnableControlsOnExit enable(DS);
    RefilterKeepID(DS, DS.Filtered());

    // The lamination menu gets one extra entry with the text of the combo box's first item. Its
    // Tag of -1 is no record ID; MenuItenLamtypesClick turns it into index 0.
    if (&CBX == &LamTypesCBX)
        PM.Add(CBX.Items().value(0), -1, MOnClick);
    const QString group = QStringLiteral("ZGROUP");
    QStringList folders;
    // Starts from the present entries and only appends, so the old positions keep their texts and
    // the selected index can be set again below.
    QStringList names = CBX.Items();
    for (int record = 0; record < DS.RecordCount(); ++record) {
        const QString path = FolderKey(ValueOf(DS, record, group).toString());
        if (path.isEmpty())
            PM.Add(FolderedRecordCaption(DS, record), ValueOf(DS, record, QStringLiteral("ID")).toInt(), MOnClick);
        else if (!folders.contains(path, Qt::CaseInsensitive))
            folders << path;
        const QString name = ValueOf(DS, record, QStringLiteral("NAME")).toString();
        if (!names.contains(name))
            names << name;
    }
    if (names.size() != CBX.Count()) {
        const int index = CBX.ItemIndex();
        CBX.SetItems(names);
        CBX.SetItemIndex(index);
    }
    if (folders.isEmpty())
        return;

    PM.AddSeparator();
    for (const QString &path : std::as_const(folders)) {
        CatalogueMenuItem *folder = &PM;
        // A hyphen separates levels: "Glass-Clear_4" gives the folder "Glass" and below it "Clear
        // 4". Levels made for an earlier path are used again.
        for (const QString &segment : path.split(QLatin1Char('-'), Qt::SkipEmptyParts))
            folder = &FolderItem(*folder, segment);
        for (int record = 0; record < DS.RecordCount(); ++record) {
            // Case is ignored here as it was when the paths were collected; otherwise records
            // spelled differently from the first one would find no folder.
            if (FolderKey(ValueOf(DS, record, group).toString()).compare(path, Qt::CaseInsensitive) == 0)
                folder->Add(FolderedRecordCaption(DS, record), ValueOf(DS, record, QStringLiteral("ID")).toInt(),
                            MOnClick);
        }
    }
}

void PricingPanel::MenuItemPanesClick(const CatalogueMenuItem &Sender)
{
    DataSet &panes = FCalc.Environment().panetypes();
    // An ID that is not found leaves the selection and the filter unchanged.
    if (!panes.Locate(QStringLiteral("ID"), Sender.Tag))
        return;
    ComboBoxPaneTypes.SelectText(panes.FieldByName(QStringLiteral("NAME"))->AsString());
    FilterPExecute(&ComboBoxPaneTypes);
}

void PricingPanel::MenuItenLamtypesClick(const CatalogueMenuItem &Sender)
{
    if (Sender.Tag == -1) {
        LamTypesCBX.SetItemIndex(0);
    } else {
        DataSet &laminations = FCalc.Environment().LamTypes();
        if (!laminations.Locate(QStringLiteral("ID"), Sender.Tag))
            return;
        LamTypesCBX.SelectText(laminations.FieldByName(QStringLiteral("NAME"))->AsString());
    }
    FilterPExecute(&LamTypesCBX);
}
