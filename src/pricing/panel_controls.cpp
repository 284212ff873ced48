/*
 * Holds the values of the panel's controls without any widget. A setter stores its value and,
 * mostly only when it differs, reports through Changed to PanelControls::Notify, which passes it
 * to the sync and then to the watcher. Event handlers are a separate path: some setters run them
 * after the report, others leave that to Choose or Click. The registry keeps plain pointers and
 * has no removal, so controls have to live as long as it is used.
 */
#include "pricing/panel_controls.h"

#include <algorithm>

void PanelControls::Add(PanelControl &Control)
{
    FControls.append(&Control);
}

PanelControl *PanelControls::Find(const QString &Name) const
{
    for (PanelControl *control : FControls) {
        // With duplicate names the control added first is returned.
        if (control->Name() == Name)
            return control;
    }
    return nullptr;
}

void PanelControls::Notify(const PanelControl &Control)
{
    // Calling an empty std::function would throw, so the sync is optional just like the watcher.
    if (FSync)
        FSync(Control);
    if (FWatcher)
        FWatcher->ControlChanged(Control);
}

PanelControl::PanelControl(PanelControls &Owner, QString Name)
    : FOwner(Owner)
    , FName(std::move(Name))
{
    // The derived part is not built yet at this point, so Add may only store the pointer and must
    // not call into the control.
    Owner.Add(*this);
}

void PanelControl::SetEnabled(bool Value)
{
    if (FEnabled == Value)
        return;
    FEnabled = Value;
    Changed();
}

void PanelControl::SetVisible(bool Value)
{
    if (FVisible == Value)
        return;
    FVisible = Value;
    Changed();
}

void PanelControl::SetTag(int Value)
{
    if (FTag == Value)
        return;
    FTag = Value;
    Changed();
}

void PanelControl::SetHint(const QString &Value)
{
    if (FHint == Value)
        return;
    FHint = Value;
    Changed();
}

void PanelControl::SetCaption(const QString &Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    Changed();
}

PanelComboBox::PanelComboBox(PanelControls &Owner, QString Name)
    : PanelControl(Owner, std::move(Name))
{
    // The base starts the Tag at 0, so this is a real change and is reported while the control is
    // still being constructed.
    SetTag(-1);
}

void PanelComboBox::SetItems(const QStringList &Items)
{
    FItems = Items;
    // The selection is dropped and the change reported even for an equal list; a caller that wants
    // to keep the selection must save its text beforehand.
    FItemIndex = -1;
    Changed();
}

void PanelComboBox::SetItemIndex(int Index)
{
    // With three entries 2 is kept, while 3 and -2 both become -1.
    const int index = Index >= 0 && Index < Count() ? Index : -1;
    if (FItemIndex == index)
        return;
    FItemIndex = index;
    Changed();
}

QString PanelComboBox::Text() const
{
    return FItemIndex >= 0 ? FItems.at(FItemIndex) : QString();
}

void PanelComboBox::Choose(int Index)
{
    SetItemIndex(Index);
    // The handlers run even when the same entry is chosen again, the change handler before the
    // close-up one.
    Fire(OnChange, this);
    Fire(OnCloseUp, this);
}

void PanelComboBox::SetBold(bool Value)
{
    if (FBold == Value)
        return;
    FBold = Value;
    Changed();
}

void PanelComboBox::SetDropDownWidth(int Value)
{
    if (FDropDownWidth == Value)
        return;
    FDropDownWidth = Value;
    Changed();
}

void PanelComboBox::SetMarked(bool Value)
{
    if (FMarked == Value)
        return;
    FMarked = Value;
    Changed();
}

void PanelCheckBox::SetChecked(bool Value)
{
    // A grayed box goes on even with an equal value, because setting it also has to end the grayed
    // state.
    if (FChecked == Value && !FGrayed)
        return;
    SetCheckedSilently(Value);
    Fire(OnClick, this);
}

void PanelCheckBox::SetCheckedSilently(bool Value)
{
    if (FChecked == Value && !FGrayed)
        return;
    // Both fields are set before the single report, so a listener never sees the new value still
    // grayed.
    FChecked = Value;
    FGrayed = false;
    Changed();
}

void PanelCheckBox::SetGrayed(bool Value)
{
    if (FGrayed == Value)
        return;
    // FChecked is kept underneath, so ungraying brings back the earlier value.
    FGrayed = Value;
    Changed();
}

void PanelEdit::SetText(const QString &Value)
{
    if (FText == Value)
        return;
    FText = Value;
    // The sync and the watcher hear of the text before the handler runs.
    Changed();
    Fire(OnChange, this);
}

// std::clamp requires that Minimum is not above Maximum.
PanelSpinEdit::PanelSpinEdit(PanelControls &Owner, QString Name, int Minimum, int Maximum, int Value)
    : PanelControl(Owner, std::move(Name))
    , FMinimum(Minimum)
    , FMaximum(Maximum)
    , FValue(std::clamp(Value, Minimum, Maximum))
{
}

void PanelSpinEdit::SetValue(int Value)
{
    // Clamping comes before the comparison: at 10 with limits 0 to 10, setting 15 changes nothing
    // and runs no handler.
    const int value = std::clamp(Value, FMinimum, FMaximum);
    if (FValue == value)
        return;
    FValue = value;
    Changed();
    Fire(OnChange, this);
}

PanelRadioGroup::PanelRadioGroup(PanelControls &Owner, QString Name, QStringList Items)
    : PanelControl(Owner, std::move(Name))
    , FItems(std::move(Items))
{
}

void PanelRadioGroup::SetItemIndex(int Index)
{
    const int index = Index >= 0 && Index < int(FItems.size()) ? Index : -1;
    if (FItemIndex == index)
        return;
    FItemIndex = index;
    Changed();
}

void PanelRadioGroup::Choose(int Index)
{
    SetItemIndex(Index);
    Fire(OnClick, this);
}

PanelAction::PanelAction(PanelControls &Owner, QString Name, QString Caption, QKeySequence Shortcut)
    : PanelControl(Owner, std::move(Name))
    , FShortcut(std::move(Shortcut))
{
    SetCaption(Caption);
}

bool PanelAction::Execute()
{
    // False covers both a disabled action and one without a handler.
    if (!Enabled() || !OnExecute)
        return false;
    OnExecute(this);
    return true;
}

PanelPage *PanelPageControl::ActivePage() const
{
    return FActive >= 0 ? FPages.at(FActive) : nullptr;
}

void PanelPageControl::SetActivePageIndex(int Index)
{
    const int index = Index >= 0 && Index < int(FPages.size()) ? Index : -1;
    if (FActive == index)
        return;
    FActive = index;
    Changed();
}

void PanelPageControl::SelectNextPage(bool Forward)
{
    const int step = Forward ? 1 : -1;
    // The search doesn't wrap around. With page 1 of 0 to 2 hidden, going forward from 0 reaches
    // 2. With no active page (-1), forward starts at page 0 and backward finds nothing.
    for (int index = FActive + step; index >= 0 && index < int(FPages.size()); index += step) {
        if (FPages.at(index)->Visible()) {
            SetActivePageIndex(index);
            return;
        }
    }
}
