/*
 * Keeps the panel's abstract controls and the form's Qt widgets in step, both ways. Bind pairs a
 * control with the action or widget of the same name, shows the control's values and connects the
 * widget's signals; after that user input goes through Connect's handlers to the control, and a
 * control's change comes back through ControlChanged to Show. FTargets remembers the pairs and
 * FCaptions the last caption taken from each control. Show must not set off the handlers again, so
 * it blocks signals that also fire for changes made by the program. The controls must outlive the
 * mirror, because handlers and destructor use them.
 */
#include "pricing/ui/panel_mirror.h"

#include "foundation/lang/translation.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "pricing/pricing_panel.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>

namespace {

// The colour of a selector's panel that differs from its set-up value.
const QColor MoneyGreen(192, 220, 192);

// Climbs the parents because a QTabWidget keeps its pages in an inner stack, not as direct
// children. Nested tabs give the nearest one; a page outside tabs gives null.
QTabWidget *TabsOf(QWidget *Page)
{
    for (QWidget *parent = Page->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(parent))
            return tabs;
    }
    return nullptr;
}

QStringList ItemsOf(const QComboBox &Box)
{
    QStringList items;
    for (int index = 0; index < Box.count(); ++index)
        items << Box.itemText(index);
    return items;
}

// The list's width for its items in the box's font, by the panel's rule.
void SizeDropDown(PanelComboBox &Control, QComboBox &Box)
{
    // Measured in the box's current font, since ShowSelector may have made it bold and so wider.
    // The widths stand in the order of the items.
    const QFontMetrics metrics(Box.font());
    QList<int> widths;
    for (const QString &item : Control.Items())
        widths << metrics.horizontalAdvance(item);
    const int scrollBar = Box.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &Box);
    PricingPanel::ComboBoxPSDropDown(Control, widths, Box.width(), scrollBar);
}

void ShowSelector(const PanelComboBox &Control, QComboBox &Box)
{
    // Refilling the box and setting its index would otherwise emit change signals for a choice the
    // user did not make.
    const QSignalBlocker blocker(&Box);
    // The list is rebuilt only when its items differ; the index is set in either case, as clearing
    // and filling changes it.
    if (ItemsOf(Box) != Control.Items()) {
        Box.clear();
        Box.addItems(Control.Items());
    }
    Box.setCurrentIndex(Control.ItemIndex());
    Box.setMaxVisibleItems(Control.DropDownCount());
    QFont font = Box.font();
    font.setBold(Control.Bold());
    Box.setFont(font);
    Box.view()->setMinimumWidth(Control.DropDownWidth());
    // Only the embedded editor marks selectors; once marked, the panel stays
    // painted, button face when the selector is back at its set-up value.
    if (QWidget *panel = Box.parentWidget(); panel && (Control.Marked() || panel->autoFillBackground())) {
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, Control.Marked() ? MoneyGreen : palette.color(QPalette::Button));
        panel->setPalette(palette);
        panel->setAutoFillBackground(true);
    }
}

} // namespace

void ShowErrors(const std::function<void()> &Handler)
{
    // Qt does not support exceptions that leave a signal handler, so the mirror's handlers run
    // their work through here. Handler is called before this returns, which lets callers capture
    // locals by reference.
    try {
        Handler();
    } catch (const Exception &error) {
        ShowError(error);
    }
}

PanelMirror::PanelMirror(PanelControls &Controls, QWidget &Form)
    : FControls(Controls)
    , FForm(Form)
{
    // Binding comes before the mirror becomes the watcher, so changes made while binding do not
    // call back into a half-built mirror.
    for (PanelControl *control : Controls.All())
        Bind(*control);
    Controls.SetWatcher(this);
}

PanelMirror::~PanelMirror()
{
    // Another watcher may have taken this one's place since; it must stay registered.
    if (FControls.Watcher() == this)
        FControls.SetWatcher(nullptr);
}

void PanelMirror::ControlChanged(const PanelControl &Control)
{
    QObject *target = FTargets.value(&Control);
    // A control without a target is looked up again at each change, so a widget added to the form
    // later is still found. The cast is needed because the handlers Connect installs change the
    // control.
    if (!target)
        target = Bind(const_cast<PanelControl &>(Control));
    if (target)
        Show(Control, target);
}

QObject *PanelMirror::Bind(PanelControl &Control)
{
    // An action wins over a widget of the same name, and MakeWidget is asked only when the form
    // has neither.
    QObject *target = FForm.findChild<QAction *>(Control.Name());
    if (!target)
        target = FForm.findChild<QWidget *>(Control.Name());
    if (!target && MakeWidget)
        target = MakeWidget(Control);
    if (!target)
        return nullptr;
    // Entered before the steps below, so a change they report finds the pair instead of binding
    // the control a second time.
    FTargets.insert(&Control, target);
    // The design caption stands while the panel has none.
    if (Control.Caption().isEmpty())
        FCaptions.insert(&Control, QString());
    auto *pages = dynamic_cast<PanelPageControl *>(&Control);
    auto *tabs = qobject_cast<QTabWidget *>(target);
    // A negative index means that the panel has chosen no page yet, so it takes over the form's;
    // otherwise Show puts the panel's page on the form.
    if (pages && tabs && pages->ActivePageIndex() < 0)
        pages->SetActivePageIndex(tabs->currentIndex());
    // Shown before connecting, so the first values do not come back as user input.
    Show(Control, target);
    Connect(Control, target);
    return target;
}

void PanelMirror::Connect(PanelControl &Control, QObject *Target)
{
    // The first matching control type decides. A target of another widget class than expected is
    // still shown but gets no handler. Each connection has the mirror as its context, so it ends
    // with the mirror.
    if (auto *selector = dynamic_cast<PanelComboBox *>(&Control)) {
        auto *box = qobject_cast<QComboBox *>(Target);
        if (!box)
            return;
        // activated fires for the user's choice only, and also when the same entry is picked
        // again.
        connect(box, &QComboBox::activated, this, [selector](int index) { ShowErrors([&] { selector->Choose(index); }); });
        if (auto *sized = dynamic_cast<SelectorBox *>(box))
            sized->BeforePopup = [selector, box] { SizeDropDown(*selector, *box); };
    } else if (auto *check = dynamic_cast<PanelCheckBox *>(&Control)) {
        if (auto *box = qobject_cast<QCheckBox *>(Target)) {
            connect(box, &QCheckBox::clicked, this, [check, box] {
                ShowErrors([&] {
                    // The partial state is tested first because isChecked() is true for it as
                    // well.
                    if (box->checkState() == Qt::PartiallyChecked)
                        check->SetGrayed(true);
                    else
                        check->SetChecked(box->isChecked());
                });
            });
        }
    } else if (auto *edit = dynamic_cast<PanelEdit *>(&Control)) {
        if (auto *line = qobject_cast<QLineEdit *>(Target))
            connect(line, &QLineEdit::textEdited, this, [edit](const QString &text) { ShowErrors([&] { edit->SetText(text); }); });
    } else if (auto *spin = dynamic_cast<PanelSpinEdit *>(&Control)) {
        if (auto *box = qobject_cast<QSpinBox *>(Target))
            connect(box, &QSpinBox::valueChanged, this, [spin](int value) { ShowErrors([&] { spin->SetValue(value); }); });
    } else if (auto *spin = dynamic_cast<PanelSpinButton *>(&Control)) {
        auto *widget = qobject_cast<QWidget *>(Target);
        // The target is the widget around the two arrows, which are found by their own names; a
        // missing arrow is passed over.
        if (auto *up = widget ? widget->findChild<QAbstractButton *>(QStringLiteral("Up")) : nullptr)
            connect(up, &QAbstractButton::clicked, this, [spin] { ShowErrors([&] { spin->UpClick(); }); });
        if (auto *down = widget ? widget->findChild<QAbstractButton *>(QStringLiteral("Down")) : nullptr)
            connect(down, &QAbstractButton::clicked, this, [spin] { ShowErrors([&] { spin->DownClick(); }); });
    } else if (auto *group = dynamic_cast<PanelRadioGroup *>(&Control)) {
        auto *widget = qobject_cast<QWidget *>(Target);
        const QList<QRadioButton *> radios = widget ? widget->findChildren<QRadioButton *>() : QList<QRadioButton *>();
        // The index is the button's place among the children found. Show walks the same list, so
        // the order in which the radio buttons are created must match the group's items.
        for (int index = 0; index < int(radios.size()); ++index)
            connect(radios.at(index), &QRadioButton::clicked, this, [group, index] { ShowErrors([&] { group->Choose(index); }); });
    } else if (auto *button = dynamic_cast<PanelButton *>(&Control)) {
        if (auto *push = qobject_cast<QAbstractButton *>(Target))
            connect(push, &QAbstractButton::clicked, this, [button] { ShowErrors([&] { button->Click(); }); });
    } else if (auto *action = dynamic_cast<PanelAction *>(&Control)) {
        if (auto *qaction = qobject_cast<QAction *>(Target))
            connect(qaction, &QAction::triggered, this, [action] { ShowErrors([&] { action->Execute(); }); });
    } else if (auto *pages = dynamic_cast<PanelPageControl *>(&Control)) {
        if (auto *tabs = qobject_cast<QTabWidget *>(Target))
            connect(tabs, &QTabWidget::currentChanged, this,
                    [pages](int index) { ShowErrors([&] { pages->SetActivePageIndex(index); }); });
    }
}

void PanelMirror::Show(const PanelControl &Control, QObject *Target)
{
    // Comes before the branches because actions and pages, which return early, have captions too.
    ShowCaption(Control, Target);
    if (auto *action = qobject_cast<QAction *>(Target)) {
        action->setEnabled(Control.Enabled());
        action->setVisible(Control.Visible());
        return;
    }
    auto *widget = qobject_cast<QWidget *>(Target);
    if (!widget)
        return;
    if (dynamic_cast<const PanelPage *>(&Control)) {
        // A page shows as its tab.
        if (QTabWidget *tabs = TabsOf(widget)) {
            // The page widget itself is left alone: hiding or disabling goes to its tab, while the
            // tab widget decides which page is on view.
            const int index = tabs->indexOf(widget);
            tabs->setTabVisible(index, Control.Visible());
            tabs->setTabEnabled(index, Control.Enabled());
        }
        return;
    }
    widget->setEnabled(Control.Enabled());
    widget->setHidden(!Control.Visible());
    widget->setToolTip(TranslateText(Control.Hint()));

    if (auto *selector = dynamic_cast<const PanelComboBox *>(&Control)) {
        if (auto *box = qobject_cast<QComboBox *>(widget))
            ShowSelector(*selector, *box);
    } else if (auto *check = dynamic_cast<const PanelCheckBox *>(&Control)) {
        if (auto *box = qobject_cast<QCheckBox *>(widget)) {
            const QSignalBlocker blocker(box);
            // Tristate is never switched off here, so a box that was grayed once lets the user
            // click back to the partial state, which Connect passes on as SetGrayed.
            if (check->Grayed())
                box->setTristate(true);
            box->setCheckState(check->Grayed() ? Qt::PartiallyChecked : check->Checked() ? Qt::Checked : Qt::Unchecked);
        }
    } else if (auto *edit = dynamic_cast<const PanelEdit *>(&Control)) {
        // While the user types, the control usually holds the same text already; skipping setText
        // then keeps the cursor in its place.
        if (auto *line = qobject_cast<QLineEdit *>(widget); line && line->text() != edit->Text()) {
            const QSignalBlocker blocker(line);
            line->setText(edit->Text());
        }
    } else if (auto *group = dynamic_cast<const PanelRadioGroup *>(&Control)) {
        const QList<QRadioButton *> radios = widget->findChildren<QRadioButton *>();
        for (int index = 0; index < int(radios.size()); ++index) {
            const QSignalBlocker blocker(radios.at(index));
            // value() gives an empty string when there are more radio buttons than items.
            radios.at(index)->setText(TranslateText(group->Items().value(index)));
            radios.at(index)->setChecked(index == group->ItemIndex());
        }
    } else if (auto *spin = dynamic_cast<const PanelSpinEdit *>(&Control)) {
        if (auto *box = qobject_cast<QSpinBox *>(widget)) {
            const QSignalBlocker blocker(box);
            // The range goes first because setValue clamps to it: with an old range of 0 to 99, a
            // new value of 250 would become 99.
            box->setRange(spin->Minimum(), spin->Maximum());
            box->setValue(spin->Value());
        }
    } else if (auto *pages = dynamic_cast<const PanelPageControl *>(&Control)) {
        // A negative index leaves the current tab as it is.
        if (auto *tabs = qobject_cast<QTabWidget *>(widget); tabs && pages->ActivePageIndex() >= 0) {
            const QSignalBlocker blocker(tabs);
            tabs->setCurrentIndex(pages->ActivePageIndex());
        }
    }
}

void PanelMirror::ShowCaption(const PanelControl &Control, QObject *Target)
{
    const auto shown = FCaptions.constFind(&Control);
    // Compares the captions before translation, so a repeated change with the same caption costs
    // no translation and keeps the widget's text.
    if (shown != FCaptions.constEnd() && *shown == Control.Caption())
        return;
    FCaptions.insert(&Control, Control.Caption());
    const QString text = TranslateText(Control.Caption());
    // Kinds of target not named here, such as combo boxes, show no caption. A page passes its
    // caption to its tab.
    if (auto *action = qobject_cast<QAction *>(Target))
        action->setText(text);
    else if (auto *label = qobject_cast<QLabel *>(Target))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(Target))
        button->setText(text);
    else if (auto *group = qobject_cast<QGroupBox *>(Target))
        group->setTitle(text);
    else if (auto *page = qobject_cast<QWidget *>(Target); page && dynamic_cast<const PanelPage *>(&Control)) {
        if (QTabWidget *tabs = TabsOf(page))
            tabs->setTabText(tabs->indexOf(page), text);
    }
}
