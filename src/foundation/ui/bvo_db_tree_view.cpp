/*
 * Shows records of a master data set as folders and those of a detail data set as leaves, reading
 * one level at a time through temporary filters. Each link reports data-set events to the tree;
 * ActivateLink brings a link in once its data set is open and its key, child and display fields
 * are named, and takes it out again otherwise. Selecting, expanding and editing nodes act on the
 * data sets in return. The update lock keeps the two directions from triggering each other: event
 * handlers return while it is held, and code that changes the tree or moves a data set takes it
 * first. Bookmark and record count noted in the links let DataSetChanged tell added or deleted
 * records from an edit.
 */
#include "foundation/ui/bvo_db_tree_view.h"

#include "platform/dataset/field_value.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_source.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeWidgetItemIterator>

namespace {

// Keys and parent keys share one rule and exclude texts; only the display field takes them. An
// icon field has to be SmallInt or Integer, so even LargeInt is refused for it.
bool AcceptsType(TBvoDBTVFieldKind kind, FieldType type)
{
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer: return true;
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Boolean:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: return kind != fIcon;
    case FieldType::String:
    case FieldType::WideString: return kind == fDisplay;
    default: return false;
    }
}

// Makes a filter literal, doubling inner quotes so that they do not end it early: O'Neil becomes
// 'O''Neil'. Numeric keys are quoted too, 12 becoming '12'.
QString Quoted(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

// Holds the update lock for a scope when nobody holds it yet.
class TBvoDBTreeView::Lock {
public:
    explicit Lock(TBvoDBTreeView &tree)
        : FTree(tree)
        , FTaken(!tree.FUpdateLocked)
    {
        if (FTaken)
            tree.SetUpdateLocked(true);
    }
    ~Lock()
    {
        if (FTaken)
            FTree.SetUpdateLocked(false);
    }
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;

private:
    TBvoDBTreeView &FTree;
    bool FTaken;
};

TBvoDBTreeNode::TBvoDBTreeNode(bool isMaster, const QVariant &keyValue)
    : FIsMaster(isMaster)
    , FKeyValue(keyValue)
{
}

// --- links --------------------------------------------------------------------------

TBvoDBTreeViewDataLink::TBvoDBTreeViewDataLink(TBvoDBTreeView &treeView, bool master)
    : FTreeView(treeView)
    , FMaster(master)
{
}

DataSource *TBvoDBTreeViewDataLink::Source() const
{
    return FSource;
}

void TBvoDBTreeViewDataLink::SetSource(DataSource *source)
{
    if (FSource)
        disconnect(FSource, nullptr, this, nullptr);
    FSource = source;
    if (source) {
        connect(source, &DataSource::DataSetChanged, this, [this] { FTreeView.DataSetChanged(*this); });
        connect(source, &DataSource::DataSetScrolled, this, [this] { FTreeView.DataSetScrolled(*this); });
        // FSource is a QPointer and already null when destroyed arrives, so ActivateLink finds no
        // data set and takes the link out of the tree.
        connect(source, &QObject::destroyed, this, [this] { FTreeView.ActivateLink(*this); });
    }
    FTreeView.ActivateLink(*this);
}

// Gives a data set only while the source is enabled and the data set is active; the rest of the
// tree treats a disabled source, a closed data set and no source alike.
DataSet *TBvoDBTreeViewDataLink::GetDataSet() const
{
    DataSet *dataSet = FSource && FSource->Enabled() ? FSource->GetDataSet() : nullptr;
    return dataSet && dataSet->Active() ? dataSet : nullptr;
}

// --- the control --------------------------------------------------------------------

TBvoDBTreeView::TBvoDBTreeView(QWidget *parent)
    : QTreeWidget(parent)
    , FMasterLink(*this, true)
    , FDetailLink(*this, false)
{
    setHeaderHidden(true);
    setColumnCount(1);
    // Without tracking, move events come only with a button pressed, and the edge scrolling in
    // mouseMoveEvent would not react to plain hovering.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) { CurrentNodeChanged(current); });
    connect(this, &QTreeWidget::itemExpanded, this, &TBvoDBTreeView::NodeExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &TBvoDBTreeView::NodeCollapsed);
    // itemChanged also fires for changes made by code, such as setText or setFlags on a node in
    // the tree. Those places hold the lock, or the change would be written to the data set as a
    // user's edit.
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) { NodeLabelChanged(item); });
}

TBvoDBTreeView::~TBvoDBTreeView()
{
    // From here on, handlers that a data source or the tree still triggers return at their lock
    // check.
    FUpdateLocked = true;
    FMasterLink.disconnect();
    FDetailLink.disconnect();
}

void TBvoDBTreeView::SetMasterSource(DataSource *source)
{
    if (source != FMasterLink.Source())
        FMasterLink.SetSource(source);
}

void TBvoDBTreeView::SetDetailSource(DataSource *source)
{
    if (source != FDetailLink.Source())
        FDetailLink.SetSource(source);
}

void TBvoDBTreeView::SetRootValue(const QString &value)
{
    if (FRootSet && FRootValue.toString() == value)
        return;
    FRootSet = !value.isEmpty();
    // An empty value is kept as a null variant, which UpdateNode takes as the sign to use the
    // parent key of the master's first record.
    FRootValue = value.isEmpty() ? QVariant() : QVariant(value);
}

void TBvoDBTreeView::SetUpdateLocked(bool locked)
{
    setUpdatesEnabled(!locked);
    FUpdateLocked = locked;
}

void TBvoDBTreeView::SetReadOnly(bool readOnly)
{
    FReadOnly = readOnly;
    const Lock lock(*this);
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        (*it)->setFlags(readOnly ? (*it)->flags() & ~Qt::ItemIsEditable : (*it)->flags() | Qt::ItemIsEditable);
}

void TBvoDBTreeView::SetFieldName(TBvoDBTreeViewDataLink &link, TBvoDBTVFieldKind kind, const QString &name)
{
    link.FFields[kind].Name = name;
    link.FFields[kind].FieldRef = nullptr;
    if (!name.isEmpty() && link.FActiveInTree)
        ResolveField(link, kind);
    // Readiness does not depend on the icon field, so it needs no activation. A change to another
    // field reads the whole tree again on a ready master link; clearing its name takes the link
    // out.
    if (kind != fIcon)
        ActivateLink(link);
}

// The link must have an active data set when the name is not empty. FieldRef is set only after the
// type check, so a refused field leaves it null.
void TBvoDBTreeView::ResolveField(TBvoDBTreeViewDataLink &link, TBvoDBTVFieldKind kind)
{
    TBvoDBTVFieldItem &item = link.FFields[kind];
    item.FieldRef = nullptr;
    if (item.Name.isEmpty())
        return;
    Field *field = link.GetDataSet()->FieldByName(item.Name);
    if (!AcceptsType(kind, field->DataType()))
        throw EBvoDBTreeViewError(QStringLiteral("Field '%s' is of an unsupported type"), {field->FieldName()});
    item.FieldRef = field;
}

bool TBvoDBTreeView::LinkReady(const TBvoDBTreeViewDataLink &link) const
{
    return link.GetDataSet() && !link.FFields[fKey].Name.isEmpty() && !link.FFields[fChild].Name.isEmpty() &&
           !link.FFields[fDisplay].Name.isEmpty();
}

void TBvoDBTreeView::ActivateLink(TBvoDBTreeViewDataLink &link)
{
    // A request made while locked is dropped, not queued. DataSetChanged catches up at the next
    // change it handles, when LinkReady and FActiveInTree differ.
    if (FUpdateLocked)
        return;
    const Lock lock(*this);
    if (LinkReady(link)) {
        // Set before the fields are resolved and taken back if one is refused, so a link never
        // stays active with only part of its fields.
        link.FActiveInTree = true;
        try {
            for (TBvoDBTVFieldKind kind : {fKey, fChild, fDisplay, fIcon})
                ResolveField(link, kind);
        } catch (...) {
            link.FActiveInTree = false;
            throw;
        }
        // Only the master builds nodes here. Activating the detail just resolves its fields; its
        // leaves appear when a folder's level is next read.
        if (link.FMaster) {
            DataSet *master = link.GetDataSet();
            link.FBookmark = master->GetBookmark();
            UpdateNode(nullptr);
            SelectCurrent(link);
            link.FLastCount = master->RecordCount();
        }
    } else if (link.FActiveInTree) {
        link.FActiveInTree = false;
        // The field pointers belong to a data set that is no longer available, so they are dropped
        // along with the nodes.
        for (TBvoDBTVFieldItem &item : link.FFields)
            item.FieldRef = nullptr;
        if (link.FMaster) {
            clear();
        } else {
            // Leaves are gathered first and deleted afterwards, because deleting a node under the
            // iterator would break the walk.
            QList<TBvoDBTreeNode *> leaves;
            for (QTreeWidgetItemIterator it(this); *it; ++it)
                if (auto *node = static_cast<TBvoDBTreeNode *>(*it); !node->FIsMaster)
                    leaves << node;
            qDeleteAll(leaves);
        }
    }
    if (!link.FActiveInTree) {
        link.FBookmark = 0;
        link.FLastCount = 0;
    }
}

// --- reading a level ----------------------------------------------------------------

TBvoDBTreeNode *TBvoDBTreeView::MakeNode(TBvoDBTreeViewDataLink &link, QTreeWidgetItem *parent)
{
    auto *node = new TBvoDBTreeNode(link.FMaster, link.FFields[fKey].FieldRef->Value());
    node->setText(0, link.FFields[fDisplay].FieldRef->AsString());
    // Flags and text are set before the node joins the tree, so they raise no itemChanged. Parent
    // or tree then owns the node.
    if (!FReadOnly)
        node->setFlags(node->flags() | Qt::ItemIsEditable);
    if (parent)
        parent->addChild(node);
    else
        addTopLevelItem(node);
    return node;
}

// Reads one level: drops the old children, filters the master by parent key, makes a folder for
// each record, then decides on expand buttons and adds leaves. Given no node it reads the top
// level, which gets no leaves.
void TBvoDBTreeView::UpdateNode(TBvoDBTreeNode *node)
{
    DataSet *master = FMasterLink.GetDataSet();
    Q_ASSERT(master);
    if (!master || !FMasterLink.FActiveInTree)
        return;
    const Lock lock(*this);
    // Remembered because the old children are removed before the new ones are read; the node is
    // opened again at the end, while the lock keeps NodeExpanded from reading the level twice.
    const bool expanded = node && node->isExpanded();
    QVariant parentKey = FRootValue;
    if (node) {
        qDeleteAll(node->takeChildren());
        parentKey = node->FKeyValue;
    } else {
        clear();
    }
    DataSet *detail = FDetailLink.FActiveInTree ? FDetailLink.GetDataSet() : nullptr;
    const QString oldFilter = master->Filter();
    const bool oldFiltered = master->Filtered();
    const Bookmark masterPlace = master->GetBookmark();
    const Bookmark detailPlace = detail ? detail->GetBookmark() : 0;
    const Field *child = FMasterLink.FFields[fChild].FieldRef;

    QString filter = child->FieldName() + QLatin1Char('=');
    if (IsNullValue(parentKey) || parentKey.toString().isEmpty()) {
        // With no parent key the first record under the present filter supplies it: if its parent
        // field holds 0, every record with parent 0 becomes a top-level folder.
        master->First();
        filter += Quoted(child->AsString());
    } else {
        filter += Quoted(parentKey.toString());
    }
    // The user's filter stays in force. Parent key 5 with the filter A=1 OR B=2 gives PARENT='5'
    // AND (A=1 OR B=2); without the brackets the OR would let in records of other folders.
    if (oldFiltered && !oldFilter.isEmpty())
        filter += QStringLiteral(" AND (") + oldFilter + QLatin1Char(')');

    DataSet *controlled = detail ? detail : master;
    controlled->DisableControls();
    // Positions, filter and controls come back also when reading fails.
    struct Restore {
        DataSet *Master, *Detail, *Controlled;
        QString Filter;
        bool Filtered;
        Bookmark MasterPlace, DetailPlace;
        ~Restore()
        {
            // The filter goes back before the bookmarks, since a noted record may lie outside the
            // level's filter. Errors are swallowed because this can run while another exception
            // unwinds; controls are enabled in either case. The object is declared after the lock
            // and so destroyed before it, which keeps these moves from reaching the tree.
            try {
                Master->SetFiltered(false);
                Master->SetFilter(Filter);
                Master->SetFiltered(Filtered);
                if (Master->BookmarkValid(MasterPlace))
                    Master->GotoBookmark(MasterPlace);
                if (Detail && Detail->BookmarkValid(DetailPlace))
                    Detail->GotoBookmark(DetailPlace);
            } catch (const Exception &) {
            }
            Controlled->EnableControls();
        }
    } restore{master, detail, controlled, oldFilter, oldFiltered, masterPlace, detailPlace};

    QList<TBvoDBTreeNode *> level;
    master->SetFiltered(false);
    master->SetFilter(filter);
    master->SetFiltered(true);
    for (master->First(); !master->Eof(); master->Next()) {
        TBvoDBTreeNode *added = MakeNode(FMasterLink, node);
        // Asked anew for each folder, while the master stands on that folder's record. A handler
        // gets this answer as its starting value and may overrule it.
        bool hasChildren = detail && !detail->IsEmpty();
        if (FOnHasChildren)
            FOnHasChildren(*this, added, hasChildren);
        added->setChildIndicatorPolicy(hasChildren ? QTreeWidgetItem::ShowIndicator
                                                   : QTreeWidgetItem::DontShowIndicatorWhenChildless);
        level << added;
    }
    // The level's filter must go before the lookups below: subfolders carry another parent key and
    // would be hidden by it.
    master->SetFiltered(false);
    master->SetFilter(oldFilter);
    master->SetFiltered(oldFiltered);

    // Without a handler, a folder with no button yet is probed for one record naming it as parent;
    // a non-null key means it has subfolders. With a handler its answer stands, and the level gets
    // folders only.
    if (!FOnHasChildren) {
        const QString childName = child->FieldName();
        const QString keyName = FMasterLink.FFields[fKey].FieldRef->FieldName();
        for (TBvoDBTreeNode *added : std::as_const(level))
            if (added->childIndicatorPolicy() != QTreeWidgetItem::ShowIndicator &&
                !IsNullValue(master->Lookup(childName, added->FKeyValue, keyName)))
                added->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        if (node && detail)
            AddLeaves(node);
    }
    if (expanded)
        node->setExpanded(true);
}

// The detail records of the node's folder become its leaves.
void TBvoDBTreeView::AddLeaves(TBvoDBTreeNode *node)
{
    // Runs after the folders are made, so leaves follow them. Both exits put the detail's filter
    // back; its position is restored by UpdateNode.
    DataSet *detail = FDetailLink.GetDataSet();
    const QString oldFilter = detail->Filter();
    const bool oldFiltered = detail->Filtered();
    QString filter = FDetailLink.FFields[fChild].FieldRef->FieldName() + QLatin1Char('=') + Quoted(node->FKeyValue.toString());
    if (oldFiltered && !oldFilter.isEmpty())
        filter += QStringLiteral(" AND (") + oldFilter + QLatin1Char(')');
    detail->SetFiltered(false);
    detail->SetFilter(filter);
    detail->SetFiltered(true);
    try {
        for (detail->First(); !detail->Eof(); detail->Next())
            MakeNode(FDetailLink, node);
    } catch (...) {
        detail->SetFiltered(false);
        detail->SetFilter(oldFilter);
        detail->SetFiltered(oldFiltered);
        throw;
    }
    detail->SetFiltered(false);
    detail->SetFilter(oldFilter);
    detail->SetFiltered(oldFiltered);
}

void TBvoDBTreeView::UpdateNodes()
{
    // The locks inside both calls find this one taken, so painting resumes once, after the
    // selection is back.
    const Lock lock(*this);
    UpdateNode(nullptr);
    SelectCurrent(FMasterLink);
}

// --- finding nodes ------------------------------------------------------------------

TBvoDBTreeNode *TBvoDBTreeView::Selected() const
{
    return static_cast<TBvoDBTreeNode *>(currentItem());
}

// Folders and leaves may share a key value, hence the master flag. Only nodes read so far are
// searched: a record under a folder that has not been expanded gives nullptr.
TBvoDBTreeNode *TBvoDBTreeView::FindNode(const QVariant &key, bool master) const
{
    auto matches = [&](const QTreeWidgetItem *item) {
        const auto *node = static_cast<const TBvoDBTreeNode *>(item);
        return node && node->FIsMaster == master && node->FKeyValue == key;
    };
    if (matches(currentItem()))
        return Selected();
    for (QTreeWidgetItemIterator it(const_cast<TBvoDBTreeView *>(this)); *it; ++it)
        if (matches(*it))
            return static_cast<TBvoDBTreeNode *>(*it);
    return nullptr;
}

void TBvoDBTreeView::SelectNode(const QVariant &key, bool master)
{
    // Keeps CurrentNodeChanged from answering the new selection by moving the data sets.
    const Lock lock(*this);
    setCurrentItem(FindNode(key, master));
}

void TBvoDBTreeView::SelectCurrent(TBvoDBTreeViewDataLink &link)
{
    const Field *key = link.FFields[fKey].FieldRef;
    if (key)
        SelectNode(key->Value(), link.FMaster);
}

// --- data-set events ----------------------------------------------------------------

void TBvoDBTreeView::DataSetScrolled(TBvoDBTreeViewDataLink &link)
{
    DataSet *dataSet = link.GetDataSet();
    // A data set being edited or filled with a new record is left alone; the selection follows
    // only in browse state.
    if (!link.FActiveInTree || FUpdateLocked || !dataSet || dataSet->State() != DataSetState::Browse)
        return;
    SelectCurrent(link);
    link.FBookmark = dataSet->GetBookmark();
}

void TBvoDBTreeView::DataSetChanged(TBvoDBTreeViewDataLink &link)
{
    if (FUpdateLocked)
        return;
    // Opened or closed: the link comes into the tree or leaves it.
    if (LinkReady(link) != link.FActiveInTree) {
        // This runs from a signal, and exceptions must not travel through Qt's signal delivery, so
        // a refused field is shown instead.
        try {
            ActivateLink(link);
        } catch (const Exception &error) {
            ShowError(error);
        }
        return;
    }
    DataSet *dataSet = link.GetDataSet();
    DataSet *master = FMasterLink.GetDataSet();
    if (!link.FActiveInTree || !dataSet || !master || dataSet->State() != DataSetState::Browse)
        return;
    // If the master is no longer where it was last in step, the detail's change can stem from
    // moving to another folder rather than from added or deleted records, so its count is not
    // compared.
    if (!link.FMaster && master->GetBookmark() != FMasterLink.FBookmark)
        return;
    const Lock lock(*this);
    TBvoDBTreeNode *node = FindNode(FMasterLink.FFields[fKey].FieldRef->Value(), true);
    // A count different from the noted one means records came or went: 12 noted and 13 now reads a
    // level again. An equal count is taken as an edit of the current record.
    if (dataSet->RecordCount() != link.FLastCount) {
        if (link.FMaster) {
            // A folder found for the current record gets its children read again. A record without
            // a node, such as a new one, falls back to the selected node's parent, or to the
            // selected node itself at top level; with nothing selected the whole tree is read.
            TBvoDBTreeNode *target = node;
            if (!target && Selected())
                target = Selected()->parent() ? static_cast<TBvoDBTreeNode *>(Selected()->parent()) : Selected();
            // This may delete the selected node and the one in node, so neither is used
            // afterwards; SelectCurrent below looks the record up afresh.
            UpdateNode(target);
        } else if (node && (node->childIndicatorPolicy() != QTreeWidgetItem::ShowIndicator || node->isExpanded())) {
            UpdateNode(node);
        }
        link.FLastCount = dataSet->RecordCount();
        SelectCurrent(link);
    } else if (TBvoDBTreeNode *current = FindNode(link.FFields[fKey].FieldRef->Value(), link.FMaster)) {
        // A posted edit: the node shows the display field again.
        current->setText(0, link.FFields[fDisplay].FieldRef->AsString());
    }
    link.FBookmark = dataSet->GetBookmark();
}

// --- tree events ---------------------------------------------------------------------

void TBvoDBTreeView::CurrentNodeChanged(QTreeWidgetItem *current)
{
    auto *node = static_cast<TBvoDBTreeNode *>(current);
    if (FUpdateLocked || !node)
        return;
    TBvoDBTreeViewDataLink &link = node->FIsMaster ? FMasterLink : FDetailLink;
    DataSet *dataSet = link.GetDataSet();
    DataSet *master = FMasterLink.GetDataSet();
    if (!link.FActiveInTree || !dataSet || !master)
        return;
    const Lock lock(*this);
    try {
        // Comes before any move: if it throws, neither data set is moved and the error is shown.
        dataSet->CheckBrowseMode();
        const QString masterKey = FMasterLink.FFields[fKey].FieldRef->FieldName();
        if (node->FIsMaster) {
            master->Locate(masterKey, node->FKeyValue);
        } else {
            // The folder is located before the leaf, because a detail that follows the master must
            // hold that folder's records before the key is sought.
            if (node->parent())
                master->Locate(masterKey, static_cast<TBvoDBTreeNode *>(node->parent())->FKeyValue);
            dataSet->Locate(link.FFields[fKey].FieldRef->FieldName(), node->FKeyValue);
        }
    } catch (const Exception &error) {
        ShowError(error);
    }
    // Noted also after a failure, so the links describe where the data sets really stand and later
    // change events compare against that.
    link.FBookmark = dataSet->GetBookmark();
    link.FLastCount = dataSet->RecordCount();
    FMasterLink.FBookmark = master->GetBookmark();
}

void TBvoDBTreeView::NodeExpanded(QTreeWidgetItem *item)
{
    if (FUpdateLocked)
        return;
    const Lock lock(*this);
    try {
        UpdateNode(static_cast<TBvoDBTreeNode *>(item));
    } catch (const Exception &error) {
        ShowError(error);
    }
}

// Children are dropped, the expand button stays: the next expansion reads them afresh.
void TBvoDBTreeView::NodeCollapsed(QTreeWidgetItem *item)
{
    if (FUpdateLocked)
        return;
    auto *node = static_cast<TBvoDBTreeNode *>(item);
    const Lock lock(*this);
    // Deleting the selected child makes Qt choose another current item; under the lock this moves
    // no data set. SelectCurrent then selects the current record's node, or nothing if that node
    // was just dropped.
    qDeleteAll(node->takeChildren());
    node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    SelectCurrent(node->FIsMaster ? FMasterLink : FDetailLink);
}

void TBvoDBTreeView::NodeLabelChanged(QTreeWidgetItem *item)
{
    // Tells a user's edit from text set by code, which happens under the lock.
    if (FUpdateLocked)
        return;
    try {
        EditNodeLabel(static_cast<TBvoDBTreeNode *>(item), item->text(0));
    } catch (const Exception &error) {
        ShowError(error);
    }
}

void TBvoDBTreeView::EditNodeLabel(TBvoDBTreeNode *node, const QString &text)
{
    TBvoDBTreeViewDataLink &link = node->FIsMaster ? FMasterLink : FDetailLink;
    DataSet *dataSet = link.GetDataSet();
    Field *display = link.FFields[fDisplay].FieldRef;
    if (!link.FActiveInTree || !dataSet || FReadOnly)
        return;
    const Lock lock(*this);
    // The selected node's record is taken to be current already; for another node the data set is
    // moved first.
    if (node != Selected())
        dataSet->Locate(link.FFields[fKey].FieldRef->FieldName(), node->FKeyValue);
    try {
        dataSet->Edit();
        display->SetAsString(text);
        dataSet->Post();
    } catch (...) {
        // Cancel comes first, so that the field gives its stored value again for the label. The
        // lock keeps this setText from starting another edit.
        dataSet->Cancel();
        node->setText(0, display->AsString());
        throw;
    }
}

// Near the top or bottom edge the mouse scrolls the tree a line at a time.
void TBvoDBTreeView::mouseMoveEvent(QMouseEvent *event)
{
    QTreeWidget::mouseMoveEvent(event);
    // Each move event scrolls one step, so a resting mouse does not scroll. In a viewport 300 high
    // the zones are y below 5 and y above 295.
    const int y = int(event->position().y());
    if (y < 5)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (y > viewport()->height() - 5)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}
