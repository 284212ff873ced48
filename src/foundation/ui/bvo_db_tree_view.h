#pragma once

#include "platform/dataset/data_set.h"
#include "platform/errors.h"

#include <QPointer>
#include <QTreeWidget>

#include <array>
#include <functional>

class DataSource;
class TBvoDBTreeView;

BRELMOX_DECLARE_EXCEPTION(EBvoDBTreeViewError, Exception)

enum TBvoDBTVFieldKind { fKey, fChild, fDisplay, fIcon };

struct TBvoDBTVFieldItem {
    QString Name;
    Field *FieldRef = nullptr; // resolved while the link feeds the tree
};
using TBvoDBTVFieldList = std::array<TBvoDBTVFieldItem, 4>;

// A node of the tree: a folder of the master data set or a leaf of the detail.
class TBvoDBTreeNode : public QTreeWidgetItem {
public:
    TBvoDBTreeNode(bool isMaster, const QVariant &keyValue);
    bool FIsMaster;
    QVariant FKeyValue;
};

// The tree's link to one data source.
class TBvoDBTreeViewDataLink : public QObject {
    Q_OBJECT
public:
    TBvoDBTreeViewDataLink(TBvoDBTreeView &treeView, bool master);

    DataSource *Source() const;
    void SetSource(DataSource *source);
    DataSet *GetDataSet() const;

    TBvoDBTreeView &FTreeView;
    const bool FMaster;
    bool FActiveInTree = false; // the link has its fields and feeds the tree
    Bookmark FBookmark = 0;     // where its data set was when last in step
    int FLastCount = 0;         // its record count then
    TBvoDBTVFieldList FFields;

private:
    QPointer<DataSource> FSource;
};

// A tree of folders read from a master data set whose records name their
// parent's key, with, optionally, the records of a detail data set as leaves
// under their folder. A level is read when its node expands and dropped when
// it collapses. Tree and data sets follow each other: selecting a node moves
// the data set to its record and moving the data set selects its node;
// adding or deleting records rebuilds the level concerned; editing a node's
// label writes the display field.
class TBvoDBTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TBvoDBTreeView(QWidget *parent = nullptr);
    ~TBvoDBTreeView() override;

    DataSource *MasterSource() const { return FMasterLink.Source(); }
    void SetMasterSource(DataSource *source);
    DataSource *DetailSource() const { return FDetailLink.Source(); }
    void SetDetailSource(DataSource *source);

    // Field names. Keys and parent keys are numbers, dates or booleans, the
    // display field may also be a text, the icon field a small number;
    // another type raises EBvoDBTreeViewError.
    QString MasterTreeKeyField() const { return FMasterLink.FFields[fKey].Name; }
    void SetMasterTreeKeyField(const QString &name) { SetFieldName(FMasterLink, fKey, name); }
    QString MasterChildField() const { return FMasterLink.FFields[fChild].Name; }
    void SetMasterChildField(const QString &name) { SetFieldName(FMasterLink, fChild, name); }
    QString MasterDisplayField() const { return FMasterLink.FFields[fDisplay].Name; }
    void SetMasterDisplayField(const QString &name) { SetFieldName(FMasterLink, fDisplay, name); }
    QString MasterIconField() const { return FMasterLink.FFields[fIcon].Name; }
    void SetMasterIconField(const QString &name) { SetFieldName(FMasterLink, fIcon, name); }
    QString DetailKeyField() const { return FDetailLink.FFields[fKey].Name; }
    void SetDetailKeyField(const QString &name) { SetFieldName(FDetailLink, fKey, name); }
    QString DetailChildField() const { return FDetailLink.FFields[fChild].Name; }
    void SetDetailChildField(const QString &name) { SetFieldName(FDetailLink, fChild, name); }
    QString DetailDisplayField() const { return FDetailLink.FFields[fDisplay].Name; }
    void SetDetailDisplayField(const QString &name) { SetFieldName(FDetailLink, fDisplay, name); }
    QString DetailIconField() const { return FDetailLink.FFields[fIcon].Name; }
    void SetDetailIconField(const QString &name) { SetFieldName(FDetailLink, fIcon, name); }

    // The parent key of the top-level folders; empty: the parent key of the
    // master's first record. Setting it does not rebuild the tree.
    QString RootValue() const { return FRootValue.toString(); }
    void SetRootValue(const QString &value);

    // While locked, no data-set event changes the tree and the tree changes no data set.
    bool UpdateLocked() const { return FUpdateLocked; }
    void SetUpdateLocked(bool locked);

    // Labels cannot be edited.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly);

    // Decides whether a folder shows an expand button.
    using HasChildrenEvent = std::function<void(TBvoDBTreeView &sender, TBvoDBTreeNode *node, bool &hasChildren)>;
    void SetOnHasChildren(HasChildrenEvent handler) { FOnHasChildren = std::move(handler); }

    // Reads the children of the node again, or the whole tree for none.
    void UpdateNode(TBvoDBTreeNode *node);
    // Reads the whole tree again and selects the master's current record.
    void UpdateNodes();

    TBvoDBTreeNode *Selected() const;
    // The node of a key among folders or leaves: the selected one when it
    // matches, else the first in display order; nullptr when none has it.
    TBvoDBTreeNode *FindNode(const QVariant &key, bool master) const;
    // Selects the node of the key (or nothing), without moving a data set.
    void SelectNode(const QVariant &key, bool master);

    // The end of a label edit: the node's record gets the text in its display
    // field and is posted; when posting fails, the edit is cancelled, the
    // label shows the field again and the error is raised.
    void EditNodeLabel(TBvoDBTreeNode *node, const QString &text);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    friend class TBvoDBTreeViewDataLink;
    class Lock;

    void SetFieldName(TBvoDBTreeViewDataLink &link, TBvoDBTVFieldKind kind, const QString &name);
    void ResolveField(TBvoDBTreeViewDataLink &link, TBvoDBTVFieldKind kind);
    void ActivateLink(TBvoDBTreeViewDataLink &link);
    bool LinkReady(const TBvoDBTreeViewDataLink &link) const;
    void DataSetChanged(TBvoDBTreeViewDataLink &link);
    void DataSetScrolled(TBvoDBTreeViewDataLink &link);
    void SelectCurrent(TBvoDBTreeViewDataLink &link);
    TBvoDBTreeNode *MakeNode(TBvoDBTreeViewDataLink &link, QTreeWidgetItem *parent);
    void AddLeaves(TBvoDBTreeNode *node);
    void CurrentNodeChanged(QTreeWidgetItem *current);
    void NodeExpanded(QTreeWidgetItem *item);
    void NodeCollapsed(QTreeWidgetItem *item);
    void NodeLabelChanged(QTreeWidgetItem *item);

    TBvoDBTreeViewDataLink FMasterLink;
    TBvoDBTreeViewDataLink FDetailLink;
    QVariant FRootValue;
    bool FRootSet = false;
    bool FUpdateLocked = false;
    bool FReadOnly = false;
    HasChildrenEvent FOnHasChildren;
};
