/*
 * Shows the calculation panels of a bulk change side by side in one dialog and turns them into
 * models after the edit. KeepPanel comes first: it takes a panel from the session, owns it and
 * docks it. MarkMixedOption, Edit, WriteModel and ChosenOptions then work on the kept panels.
 * Panel 0 leads: its discounts, mounting values and boxes are copied to the others when their
 * models are written, and its options strip is moved below the row to serve them together. The
 * destructor undoes the move before the panels are freed.
 */
#include "offers/ui/ch_params_f.h"

#include "calc/model_file/model_writer.h"
#include "calc/state/calc_state.h"
#include "foundation/ui/translate_form.h"
#include "offers/view_offers_hooks.h"
#include "platform/errors.h"
#include "platform/ui/dialog_buttons.h"
#include "pricing/panel_controls.h"
#include "pricing/pricing_panel.h"
#include "pricing/ui/ch_params_to_ctrl.h"
#include "pricing/ui/ctrl_f.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

TChParamsF::TChParamsF(QWidget *Parent)
    : QDialog(Parent)
    , ScrollBox(new QScrollArea(this))
    , BitBtnOk(new QPushButton(QStringLiteral("OK"), this))
    , BitBtnCancel(new QPushButton(QStringLiteral("{Отмена}"), this))
{
    setObjectName(QStringLiteral("ChParamsF"));
    setWindowTitle(QStringLiteral("{Изменить параметры заказа}"));
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setWidgetResizable(true);
    auto *strip = new QWidget(ScrollBox);
    strip->setObjectName(QStringLiteral("PanelsStrip"));
    FStripAndOptions = new QVBoxLayout(strip);
    FStripAndOptions->setContentsMargins(0, 0, 0, 0);
    FStripAndOptions->setSpacing(0);
    FStrip = new QHBoxLayout;
    FStrip->setSpacing(0);
    // This stretch stays the last item of the row and keeps the panels to the left; DockPanel
    // inserts in front of it.
    FStrip->addStretch(1);
    FStripAndOptions->addLayout(FStrip);
    // Takes the spare height, so the row and the options strip under it stay at the top.
    FStripAndOptions->addStretch(1);
    ScrollBox->setWidget(strip);
    BitBtnOk->setObjectName(QStringLiteral("BitBtnOk"));
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ScrollBox, 1);
    layout->addLayout(DialogButtonRow(this, BitBtnOk, BitBtnCancel));
    connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
    TranslateForm(this);
    resize(width(), 570);
    // A dialog wider or taller than the free area of the screen opens maximized. Without a primary
    // screen the size is left as it is.
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen && (screen->availableSize().width() < width() || screen->availableSize().height() < height()))
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TChParamsF::DockPanel(QWidget *Panel)
{
    // Setting a parent hides a widget, which is why show follows below; the Qt::Widget flag makes
    // it an embedded child and not a window.
    Panel->setParent(FStrip->parentWidget(), Qt::Widget);
    // The position is counted before the trailing stretch: with two panels docked the row has
    // three items, and the third panel goes in at index 2.
    FStrip->insertWidget(FStrip->count() - 1, Panel, 0, Qt::AlignLeft | Qt::AlignTop);
    Panel->show();
    // as wide as the panels, as far as the screen allows; the scroll box is
    // not laid out before the dialog shows, so the width is counted from the
    // strip and the frame around it. A panel put into the strip's row leaves
    // what the strip's own layout measured before (the empty strip, when it
    // was laid out while the positions loaded), so it measures anew.
    FStripAndOptions->invalidate();
    const QMargins margins = layout()->contentsMargins();
    int wanted = FStrip->parentWidget()->sizeHint().width() + 2 * ScrollBox->frameWidth()
                 + ScrollBox->verticalScrollBar()->sizeHint().width() + margins.left() + margins.right();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        wanted = qMin(wanted, screen->availableSize().width());
    // The dialog only grows here. If 1500 is wanted on a screen 1280 wide, a dialog of 900 becomes
    // 1280, while one already at 1280 is not touched.
    if (width() < wanted)
        resize(wanted, height());
}

void TChParamsF::DockOptions(QWidget *Options)
{
    Options->setParent(ScrollBox->widget(), Qt::Widget);
    // Index 0 is the row of panels, so 1 puts the strip directly below it and above the stretch.
    FStripAndOptions->insertWidget(1, Options);
    Options->show();
}

namespace {

// The box layout that holds Widget, searched from Layout down.
QBoxLayout *LayoutHolding(QLayout *Layout, const QWidget *Widget)
{
    // Goes depth first through nested layouts. An item that is a widget or a spacer has no layout,
    // so the inner call gets null and ends at once. A widget held by something other than a box
    // layout also gives null.
    for (int i = 0; Layout && i < Layout->count(); ++i) {
        QLayoutItem *item = Layout->itemAt(i);
        if (item->widget() == Widget)
            return qobject_cast<QBoxLayout *>(Layout);
        if (QBoxLayout *inner = LayoutHolding(item->layout(), Widget))
            return inner;
    }
    return nullptr;
}

// The first panel opens with its discounts, flush with its left edge, the
// gap that kept them off the selectors moved to the discounts' left side.
void PutDiscountsFirst(TCtrl &Panel)
{
    auto *discounts = Panel.findChild<QWidget *>(QStringLiteral("GroupBoxRed"));
    QBoxLayout *row = discounts ? LayoutHolding(Panel.layout(), discounts) : nullptr;
    if (!row)
        return;
    // The widget leaves its old place before it is inserted at the front, so the row never holds
    // it twice.
    row->removeWidget(discounts);
    row->insertWidget(0, discounts);
    QMargins margins = row->contentsMargins();
    margins.setLeft(0);
    row->setContentsMargins(margins);
    if (QLayout *inner = discounts->layout()) {
        QMargins own = inner->contentsMargins();
        // The old right margin becomes the left one and the right becomes 0: margins of 4 left and
        // 9 right turn into 9 and 0.
        inner->setContentsMargins(own.right(), own.top(), 0, own.bottom());
    }
}

// Gives null when the control found is not of type Control, so callers test the result before
// using it.
template <class Control>
Control *Find(const TCtrl &Panel, const QString &Name)
{
    return dynamic_cast<Control *>(Panel.Panel().Controls().Find(Name));
}

// The first panel's discounts, mounting values and boxes, which are edited
// once for all panels.
void TakeSharedValues(const TCtrl &First, TCtrl &Panel)
{
    // Collects 17 names: RR1 to RR9, then MV0, DV0 up to MV3, DV3. A name that either panel lacks
    // as an edit is skipped.
    QStringList edits;
    for (int i = 1; i <= 9; ++i)
        edits << QStringLiteral("RR") + QString::number(i);
    for (int i = 0; i <= 3; ++i)
        edits << QStringLiteral("MV") + QString::number(i) << QStringLiteral("DV") + QString::number(i);
    for (const QString &name : edits) {
        const PanelEdit *from = Find<PanelEdit>(First, name);
        if (PanelEdit *to = Find<PanelEdit>(Panel, name); from && to)
            to->SetText(from->Text());
    }
    // Copied by position in the list, not by text.
    Panel.Panel().MPRG.SetItemIndex(First.Panel().MPRG.ItemIndex());
    for (const char *name : {"CheckBox1", "CheckBox2", "CheckBox3"}) {
        const PanelCheckBox *from = Find<PanelCheckBox>(First, QLatin1String(name));
        if (PanelCheckBox *to = Find<PanelCheckBox>(Panel, QLatin1String(name)); from && to)
            to->SetChecked(from->Checked());
    }
}

} // namespace

// The dialog has to outlive this object. Docked panels are child widgets of the dialog, which
// would delete them with itself, while FPanels owns them too.
ChParamsPanels::ChParamsPanels(TChParamsF &Dialog)
    : FDialog(Dialog)
{
}

ChParamsPanels::~ChParamsPanels()
{
    // the options strip goes back to its panel, to be freed with it
    if (FOptions && !FPanels.empty()) {
        TCtrl &first = Panel(0);
        FOptions->setParent(&first, Qt::Widget);
        // If the strip was not directly in the panel's top layout, FOptionsIndex is -1 and
        // insertWidget appends it at the end.
        if (auto *column = qobject_cast<QBoxLayout *>(first.layout()))
            column->insertWidget(FOptionsIndex, FOptions);
    }
    // a kept panel never stays the session's after it is freed
    if (FLent && OffersHooks().LendCalcPanel)
        OffersHooks().LendCalcPanel(nullptr);
}

void ChParamsPanels::KeepPanel(bool First)
{
    TCtrl *panel = OffersHooks().KeepCalcPanel ? OffersHooks().KeepCalcPanel() : nullptr;
    if (!panel)
        throw Exception(QStringLiteral("{Панель расчета не создана}"));
    // Ownership is taken before the steps that follow, so the panel is freed with this object even
    // if one of them throws.
    FPanels.emplace_back(panel);
    ChParamsToCTRL(*panel, First);
    for (QPushButton *button : {panel->findChild<QPushButton *>(QStringLiteral("BitBtnBack")),
                                panel->findChild<QPushButton *>(QStringLiteral("BitBtnNext"))}) {
        if (button)
            button->hide();
    }
    // Done before docking, because DockPanel measures the panel to set the dialog's width.
    if (First)
        PutDiscountsFirst(*panel);
    FDialog.DockPanel(panel);
    if (!First)
        return;
    // the options are set once for all panels, below them
    FOptions = panel->findChild<QWidget *>(QStringLiteral("PageControlOpt"));
    if (!FOptions)
        return;
    // The place has to be noted before DockOptions, which takes the strip out of this layout;
    // afterwards it could not be found there.
    FOptionsIndex = panel->layout()->indexOf(FOptions);
    FDialog.DockOptions(FOptions);
}

// Shows an option as undecided, for example OC_17 for the ID 17. Panel 0 must have been kept
// already. An unknown or already grayed option is left alone.
void ChParamsPanels::MarkMixedOption(const QString &ID)
{
    const QString name = QStringLiteral("OC_") + ID;
    TCtrl &first = Panel(0);
    PanelCheckBox *option = Find<PanelCheckBox>(first, name);
    if (!option || option->Grayed())
        return;
    // Once docked, the strip is no longer a child of the panel, so the check box is looked for in
    // the strip itself.
    QWidget *boxes = FOptions ? FOptions : &first;
    if (auto *box = boxes->findChild<QCheckBox *>(name))
        box->setTristate(true);
    // Comes after setTristate, as a two-state QCheckBox has no partly checked state of its own to
    // offer.
    option->SetGrayed(true);
}

PanelSelectors ChParamsPanels::Selectors(int Index) const
{
    const PricingPanel &panel = Panel(Index).Panel();
    return {panel.ComboBoxPS.Text(), panel.ComboBoxFS.Text(), panel.ComboBoxCTypes.Text(), panel.LamTypesCBX.Text(),
            panel.ComboBoxUTypes.Text()};
}

bool ChParamsPanels::Edit()
{
    return FDialog.exec() == QDialog::Accepted;
}

// Reads the panels as they stand at the call, so it belongs after Edit. The shared values go in
// before FilterP runs, and the model is saved last. Panel 0 is their source and needs no copy.
void ChParamsPanels::WriteModel(int Index, TECXMLParser &Model)
{
    TCtrl &panel = Panel(Index);
    if (OffersHooks().LendCalcPanel) {
        OffersHooks().LendCalcPanel(&panel);
        // Tells the destructor that the session was given a kept panel and has to be released from
        // it.
        FLent = true;
    }
    if (Index > 0)
        TakeSharedValues(Panel(0), panel);
    panel.Panel().Action(QStringLiteral("FilterP")).Execute();
    SaveModelToXML(panel.Panel(), Calc().Designer(), Model);
}

QMap<QString, bool> ChParamsPanels::ChosenOptions() const
{
    QMap<QString, bool> chosen;
    if (FPanels.empty())
        return chosen;
    // An option still grayed is left out of the map, so a mixed one the user did not decide is not
    // reported as on or off. Dropping the first three characters turns OC_17 back into the ID 17.
    for (const auto &option : Panel(0).Panel().OfferOptions()) {
        if (!option->Grayed())
            chosen.insert(option->Name().mid(3), option->Checked());
    }
    return chosen;
}
