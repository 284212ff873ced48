#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class PanelControl;

// Who shows the panel's controls (the form) hears of every change of a
// control's value, so that the panel's logic never touches a widget.
class ControlWatcher {
public:
    virtual ~ControlWatcher() = default;
    virtual void ControlChanged(const PanelControl &Control) = 0;
};

// The controls of one panel by their given names. The panel's own sync runs
// before the watcher on every change.
class PanelControls {
public:
    void Add(PanelControl &Control);
    PanelControl *Find(const QString &Name) const;
    const QList<PanelControl *> &All() const { return FControls; }

    void SetWatcher(ControlWatcher *Watcher) { FWatcher = Watcher; }
    ControlWatcher *Watcher() const { return FWatcher; }
    void SetSync(std::function<void(const PanelControl &)> Sync) { FSync = std::move(Sync); }
    void Notify(const PanelControl &Control);

private:
    QList<PanelControl *> FControls;
    ControlWatcher *FWatcher = nullptr;
    std::function<void(const PanelControl &)> FSync;
};

// What every control of the panel has: a name, enabled and visible flags,
// the Tag and the Hint.
class PanelControl {
public:
    PanelControl(PanelControls &Owner, QString Name);
    virtual ~PanelControl() = default;
    PanelControl(const PanelControl &) = delete;
    PanelControl &operator=(const PanelControl &) = delete;

    const QString &Name() const { return FName; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    int Tag() const { return FTag; }
    void SetTag(int Value);
    const QString &Hint() const { return FHint; }
    void SetHint(const QString &Value);
    // The caption of labels, buttons, pages, boxes and actions.
    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &Value);

protected:
    void Changed() { FOwner.Notify(*this); }

private:
    PanelControls &FOwner;
    QString FName;
    bool FEnabled = true;
    bool FVisible = true;
    int FTag = 0;
    QString FHint;
    QString FCaption;
};

// A handler of an event with its sender; nullptr when code calls it.
using PanelHandler = std::function<void(PanelControl *Sender)>;

// Runs a handler when there is one.
inline void Fire(const PanelHandler &Handler, PanelControl *Sender)
{
    if (Handler)
        Handler(Sender);
}

// Sets a control's value from code with its change handler detached, also
// when setting fails.
template <class Control, class Setter, class Value>
void SetQuietly(Control &C, Setter Set, const Value &V)
{
    PanelHandler handler = std::exchange(C.OnChange, nullptr);
    struct Restore {
        Control &C;
        PanelHandler &Handler;
        ~Restore() { C.OnChange = std::move(Handler); }
    } restore{C, handler};
    (C.*Set)(V);
}

// A drop-down list. Setting the index from code runs no handler, as a user's
// choice does (Choose).
class PanelComboBox : public PanelControl {
public:
    PanelComboBox(PanelControls &Owner, QString Name);

    const QStringList &Items() const { return FItems; }
    // Replacing the entries selects nothing.
    void SetItems(const QStringList &Items);
    int Count() const { return int(FItems.size()); }
    int IndexOf(const QString &Text) const { return int(FItems.indexOf(Text)); }
    int ItemIndex() const { return FItemIndex; }
    // An index outside the entries selects nothing.
    void SetItemIndex(int Index);
    // The shown text; empty when nothing is selected.
    QString Text() const;
    // Selects the entry of that text, nothing when it is not listed.
    void SelectText(const QString &Text) { SetItemIndex(IndexOf(Text)); }
    // A user's choice: selects and runs the change and close-up handlers.
    void Choose(int Index);

    bool Bold() const { return FBold; }
    void SetBold(bool Value);
    // The list's width when dropped down, 0 for the box's own width.
    int DropDownWidth() const { return FDropDownWidth; }
    void SetDropDownWidth(int Value);
    int DropDownCount() const { return 20; }
    // The embedded editor's mark of a selector changed from its set-up value.
    bool Marked() const { return FMarked; }
    void SetMarked(bool Value);

    PanelHandler OnChange;
    PanelHandler OnCloseUp;

private:
    QStringList FItems;
    int FItemIndex = -1;
    bool FBold = false;
    int FDropDownWidth = 0;
    bool FMarked = false;
};

// A check box. Setting Checked runs the click handler, as a click does;
// SetCheckedSilently does not.
class PanelCheckBox : public PanelControl {
public:
    using PanelControl::PanelControl;

    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    void SetCheckedSilently(bool Value);
    // Neither checked nor unchecked, as the options dialog shows them.
    bool Grayed() const { return FGrayed; }
    void SetGrayed(bool Value);

    PanelHandler OnClick;

private:
    bool FChecked = false;
    bool FGrayed = false;
};

// A text edit.
class PanelEdit : public PanelControl {
public:
    using PanelControl::PanelControl;

    const QString &Text() const { return FText; }
    // Runs the change handler when the text changes.
    void SetText(const QString &Value);

    PanelHandler OnChange;

private:
    QString FText;
};

// A number edit within its limits.
class PanelSpinEdit : public PanelControl {
public:
    PanelSpinEdit(PanelControls &Owner, QString Name, int Minimum, int Maximum, int Value);

    int Value() const { return FValue; }
    // Clamped to the limits; runs the change handler when the value changes.
    void SetValue(int Value);
    int Minimum() const { return FMinimum; }
    int Maximum() const { return FMaximum; }

    PanelHandler OnChange;

private:
    int FMinimum;
    int FMaximum;
    int FValue;
};

// A button; its Tag tells handlers shared by several buttons apart.
class PanelButton : public PanelControl {
public:
    using PanelControl::PanelControl;
    void Click() { Fire(OnClick, this); }

    PanelHandler OnClick;
};

// A spin button beside an edit; its Tag tells the edits apart.
class PanelSpinButton : public PanelControl {
public:
    using PanelControl::PanelControl;
    void DownClick() { Fire(OnDownClick, this); }
    void UpClick() { Fire(OnUpClick, this); }

    PanelHandler OnDownClick;
    PanelHandler OnUpClick;
};

// A group of radio buttons, one of them chosen. Setting the index from code
// runs no handler, as a user's choice does (Choose).
class PanelRadioGroup : public PanelControl {
public:
    PanelRadioGroup(PanelControls &Owner, QString Name, QStringList Items);

    const QStringList &Items() const { return FItems; }
    int ItemIndex() const { return FItemIndex; }
    // An index outside the items chooses none.
    void SetItemIndex(int Index);
    // A user's choice: selects and runs the click handler.
    void Choose(int Index);

    PanelHandler OnClick;

private:
    QStringList FItems;
    int FItemIndex = -1;
};

// A command with its caption and shortcut, run from buttons, menus and keys.
class PanelAction : public PanelControl {
public:
    PanelAction(PanelControls &Owner, QString Name, QString Caption, QKeySequence Shortcut = {});

    const QKeySequence &Shortcut() const { return FShortcut; }
    // Runs the handler when the action is enabled; false when it did not run.
    bool Execute();

    PanelHandler OnExecute;

private:
    QKeySequence FShortcut;
};

// A page of a page control; its Tag is its help topic.
class PanelPage : public PanelControl {
public:
    using PanelControl::PanelControl;
};

// Pages in their order, one of them active; hidden pages are skipped when
// moving on.
class PanelPageControl : public PanelControl {
public:
    using PanelControl::PanelControl;

    void AddPage(PanelPage &Page) { FPages.append(&Page); }
    const QList<PanelPage *> &Pages() const { return FPages; }
    int ActivePageIndex() const { return FActive; }
    PanelPage *ActivePage() const;
    void SetActivePageIndex(int Index);
    void SetActivePage(const PanelPage &Page) { SetActivePageIndex(int(FPages.indexOf(&Page))); }
    // The next (or previous) visible page from the active one; the active
    // page stays when there is none.
    void SelectNextPage(bool Forward);

private:
    QList<PanelPage *> FPages;
    int FActive = -1;
};
