#include "pricing/ui/ch_params_to_ctrl.h"

#include "foundation/lang/translation.h"
#include "pricing/pricing_panel.h"
#include "pricing/ui/ctrl_f.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include <span>
#include <vector>

namespace {

// Hidden in the dialogs; names the panel has no control for are widgets of
// the form, or absent.
const char *const ParamsHiddenNames[] = {
    "ButtonOffer", "ButtonPrice0", "ButtonPrice1", "ButtonPrice2", "ButtonAddToOffer",
    "PageControl", "BitBtnAddKompl", "BitBtnExit", "PanelInfo", "LabelQty",
    "PanelQty", "PanelButtonsPr", "CheckBoxOptVeto",
};
// The options dialog hides the first construction's price lines as well:
// they tell nothing of the change, and their length varies.
const char *const OptionsHiddenNames[] = {
    "ButtonOffer", "ButtonPrice0", "ButtonPrice1", "ButtonPrice2", "ButtonAddToOffer",
    "PageControl", "BitBtnAddKompl", "BitBtnExit", "GroupBoxParams", "PanelButtonsPr",
    "LabelPriceInfo",
};

// Disabled in the articles choice of a capture pass: what the change does
// not give the other positions. The article list and the panel's exit stay.
const char *const ArticlesDisabledNames[] = {
    "GroupBoxParams", "GroupBoxRed", "PageControlOpt", "TabSheetModel", "TabSheet4", "TabSheet5",
    "TabSheet8", "TabSheetKompl", "TabSheet7", "FBox1", "FBox2", "FBox3", "CheckBoxDistConstrTypes",
    "PanesTemplateA", "FixPaneA", "ConstrToComplA", "AddToOfferA",
};

// Undoes the steps last first: a button put back at its index must find the
// buttons after it not yet back.
void UndoInReverse(const std::vector<std::function<void()>> &Steps)
{
    for (auto step = Steps.rbegin(); step != Steps.rend(); ++step)
        (*step)();
}

// Hides the control or widget; the function returned shows it as it was.
std::function<void()> Hide(TCtrl &CTRL, const QString &Name)
{
    if (PanelControl *control = CTRL.Panel().Controls().Find(Name)) {
        const bool visible = control->Visible();
        control->SetVisible(false);
        return [control, visible] { control->SetVisible(visible); };
    }
    if (auto *widget = CTRL.findChild<QWidget *>(Name)) {
        const bool hidden = widget->isHidden();
        widget->hide();
        return [widget, hidden] { widget->setHidden(hidden); };
    }
    return [] {};
}

// Disables the control or widget; the function returned enables it as it was.
std::function<void()> Disable(TCtrl &CTRL, const QString &Name)
{
    if (PanelControl *control = CTRL.Panel().Controls().Find(Name)) {
        const bool enabled = control->Enabled();
        control->SetEnabled(false);
        return [control, enabled] { control->SetEnabled(enabled); };
    }
    if (auto *widget = CTRL.findChild<QWidget *>(Name)) {
        const bool enabled = widget->isEnabledTo(widget->parentWidget());
        widget->setEnabled(false);
        return [widget, enabled] { widget->setEnabled(enabled); };
    }
    return [] {};
}

// OK and Cancel leave PanelInfo for a strip of their own; the function
// returned puts them back in their places with their captions.
std::function<void()> AddDialogButtons(TCtrl &CTRL)
{
    PricingPanel &panel = CTRL.Panel();
    std::vector<std::function<void()>> undo;
    auto *strip = new QWidget(&CTRL);
    strip->setObjectName(QStringLiteral("PanelDialogButtons"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 6);
    row->addStretch(1);
    for (PanelButton *control : {&panel.BitBtnBack, &panel.BitBtnNext}) {
        const bool ok = control == &panel.BitBtnBack;
        undo.push_back([control, caption = control->Caption()] { control->SetCaption(caption); });
        control->SetCaption(ok ? QStringLiteral("OK") : QStringLiteral("{Отмена}"));
        auto *button = CTRL.findChild<QPushButton *>(control->Name());
        QWidget *parent = button->parentWidget();
        auto *place = qobject_cast<QBoxLayout *>(parent->layout());
        const int index = place ? place->indexOf(button) : -1;
        row->addWidget(button);
        const QMetaObject::Connection closing =
            QObject::connect(button, &QPushButton::clicked, &CTRL, ok ? &QDialog::accept : &QDialog::reject);
        undo.push_back([button, parent, place, index, closing] {
            QObject::disconnect(closing);
            if (place && index >= 0)
                place->insertWidget(index, button);
            else
                button->setParent(parent);
        });
    }
    CTRL.layout()->addWidget(strip);
    return [undo, strip] {
        UndoInReverse(undo);
        delete strip;
    };
}

// The controls of Hidden hidden, PanelInfo emptied, OK and Cancel, no menu;
// the function returned undoes it.
std::function<void()> ReduceToDialog(TCtrl &CTRL, std::span<const char *const> Hidden)
{
    std::vector<std::function<void()>> undo;
    for (const char *name : Hidden)
        undo.push_back(Hide(CTRL, QString::fromLatin1(name)));
    PanelControl &info = CTRL.Panel().PanelInfo;
    undo.push_back([&info, caption = info.Caption()] { info.SetCaption(caption); });
    info.SetCaption(QString());
    undo.push_back(AddDialogButtons(CTRL));
    QWidget *menu = CTRL.layout()->menuBar();
    undo.push_back([menu, hidden = menu->isHidden()] { menu->setHidden(hidden); });
    menu->hide();
    return [undo] { UndoInReverse(undo); };
}

// The form as large as the boxes it still shows; the function returned
// gives it its margins, size and state back.
std::function<void()> FitToBoxes(TCtrl &CTRL)
{
    QMargins margins = CTRL.layout()->contentsMargins();
    const auto undo = [&CTRL, margins, size = CTRL.size(), state = CTRL.windowState()] {
        CTRL.layout()->setContentsMargins(margins);
        CTRL.resize(size);
        CTRL.setWindowState(state);
    };
    margins.setBottom(0);
    CTRL.layout()->setContentsMargins(margins);
    CTRL.setWindowState(CTRL.windowState() & ~Qt::WindowMaximized);
    CTRL.layout()->activate();
    CTRL.resize(CTRL.sizeHint());
    return undo;
}

} // namespace

void ChParamsToCTRL(TCtrl &CTRL, bool ShowRed)
{
    PricingPanel &panel = CTRL.Panel();
    ReduceToDialog(CTRL, ParamsHiddenNames);
    if (!ShowRed) {
        panel.GroupBoxRed.SetVisible(false);
        panel.PageControlOpt.SetVisible(false);
    }
    CTRL.findChild<QCheckBox *>(QStringLiteral("CheckBoxVirtual"))->setTristate(true);
    panel.CheckBoxVirtual.SetGrayed(true);
    panel.CheckBoxVirtual.SetVisible(false);

    for (PanelControl *control : panel.Controls().All()) {
        auto *selector = dynamic_cast<PanelComboBox *>(control);
        if (!selector)
            continue;
        selector->SetTag(selector->ItemIndex());
        selector->SetHint(selector->Text());
        Fire(selector->OnChange, selector);
        auto *box = CTRL.findChild<QWidget *>(selector->Name());
        if (QWidget *parent = box ? box->parentWidget() : nullptr)
            parent->setEnabled(parent->isEnabledTo(&CTRL) && selector->Enabled());
    }

    FitToBoxes(CTRL);
}

std::function<void()> OptionsToCTRL(TCtrl &CTRL)
{
    const std::function<void()> reduced = ReduceToDialog(CTRL, OptionsHiddenNames);
    const std::function<void()> fitted = FitToBoxes(CTRL);
    return [reduced, fitted] {
        fitted();
        reduced();
    };
}

std::function<void()> ArticlesToCTRL(TCtrl &CTRL)
{
    PricingPanel &panel = CTRL.Panel();
    std::vector<std::function<void()>> undo;
    for (const char *name : ArticlesDisabledNames)
        undo.push_back(Disable(CTRL, QString::fromLatin1(name)));
    undo.push_back([&panel, page = panel.PageControl.ActivePageIndex()] {
        if (page >= 0)
            panel.PageControl.SetActivePageIndex(page);
    });
    panel.PageControl.SetActivePage(panel.TabSheet3);
    auto *note = new QLabel(TranslateText(QStringLiteral(
                                "{Позиции выделенных заказов получат только выбранные здесь артикулы профилей}.")),
                            &CTRL);
    note->setObjectName(QStringLiteral("LabelArticlesOnly"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("font-weight: bold; padding: 4px"));
    static_cast<QBoxLayout *>(CTRL.layout())->insertWidget(0, note);
    return [undo, note] {
        delete note;
        UndoInReverse(undo);
    };
}
