#include "pricing/ui/ch_params_to_ctrl.h"

#include "pricing/pricing_panel.h"
#include "pricing/ui/ctrl_f.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>

#include <span>

namespace {

// Hidden in the dialogs; names the panel has no control for are widgets of
// the form, or absent.
const char *const ParamsHiddenNames[] = {
    "ButtonOffer", "ButtonPrice0", "ButtonPrice1", "ButtonPrice2", "ButtonAddToOffer",
    "PageControl", "BitBtnAddKompl", "BitBtnExit", "PanelInfo", "LabelQty",
    "PanelQty", "PanelButtonsPr", "CheckBoxOptVeto",
};
const char *const OptionsHiddenNames[] = {
    "ButtonOffer", "ButtonPrice0", "ButtonPrice1", "ButtonPrice2", "ButtonAddToOffer",
    "PageControl", "BitBtnAddKompl", "BitBtnExit", "GroupBoxParams", "PanelButtonsPr",
};

void Hide(TCtrl &CTRL, const QString &Name)
{
    if (PanelControl *control = CTRL.Panel().Controls().Find(Name))
        control->SetVisible(false);
    else if (auto *widget = CTRL.findChild<QWidget *>(Name))
        widget->hide();
}

// OK and Cancel leave PanelInfo for a strip of their own.
void AddDialogButtons(TCtrl &CTRL)
{
    PricingPanel &panel = CTRL.Panel();
    panel.BitBtnBack.SetCaption(QStringLiteral("OK"));
    panel.BitBtnNext.SetCaption(QStringLiteral("{Отмена}"));
    auto *strip = new QWidget(&CTRL);
    strip->setObjectName(QStringLiteral("PanelDialogButtons"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 6);
    row->addStretch(1);
    for (const QString &name : {QStringLiteral("BitBtnBack"), QStringLiteral("BitBtnNext")}) {
        auto *button = CTRL.findChild<QPushButton *>(name);
        row->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, &CTRL,
                         name == QLatin1String("BitBtnBack") ? &QDialog::accept : &QDialog::reject);
    }
    CTRL.layout()->addWidget(strip);
}

// The controls of Hidden hidden, PanelInfo emptied, OK and Cancel, no menu.
void ReduceToDialog(TCtrl &CTRL, std::span<const char *const> Hidden)
{
    for (const char *name : Hidden)
        Hide(CTRL, QString::fromLatin1(name));
    CTRL.Panel().PanelInfo.SetCaption(QString());
    AddDialogButtons(CTRL);
    CTRL.layout()->menuBar()->hide();
}

// The form as large as the boxes it still shows.
void FitToBoxes(TCtrl &CTRL)
{
    QMargins margins = CTRL.layout()->contentsMargins();
    margins.setBottom(0);
    CTRL.layout()->setContentsMargins(margins);
    CTRL.setWindowState(CTRL.windowState() & ~Qt::WindowMaximized);
    CTRL.layout()->activate();
    CTRL.resize(CTRL.sizeHint());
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

void OptionsToCTRL(TCtrl &CTRL)
{
    ReduceToDialog(CTRL, OptionsHiddenNames);
    FitToBoxes(CTRL);
}
