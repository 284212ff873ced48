/*
 * Builds one widget that stacks two search panels, the cut jobs' panel and the client card in a
 * vertical layout. The helpers depend on each other: SearchPanel gives its group box a form
 * layout, and DeltaEdit and SearchBox add their rows to it. TranslateForm runs once the whole tree
 * stands, and the discount names read from the settings go onto the card after it.
 */
#include "shell/temp_f.h"

#include "data/dm/dm_f.h"
#include "data/settings/settings_values.h"
#include "foundation/ui/translate_form.h"
#include "offers/ui/cuts_panel.h"
#include "platform/errors.h"
#include "shell/client_card.h"
#include "shell/named_label.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QGroupBox>
#include <QSpinBox>
#include <QVBoxLayout>

TTempF *TempF = nullptr;

namespace {

// Panel has to come from SearchPanel, because the cast takes its layout for a QFormLayout without
// a check.
QSpinBox *DeltaEdit(QGroupBox *Panel, const QString &Name, const QString &Caption)
{
    auto *edit = new QSpinBox(Panel);
    edit->setObjectName(Name);
    edit->setRange(0, 1000);
    static_cast<QFormLayout *>(Panel->layout())->addRow(NamedLabel(Panel, Name + QStringLiteral("Label"), Caption),
                                                        edit);
    return edit;
}

QCheckBox *SearchBox(QGroupBox *Panel, const QString &Name)
{
    auto *box = new QCheckBox(QStringLiteral("{Включить поиск}"), Panel);
    box->setObjectName(Name);
    static_cast<QFormLayout *>(Panel->layout())->addRow(box);
    return box;
}

QGroupBox *SearchPanel(QWidget *Parent, const QString &Name)
{
    auto *panel = new QGroupBox(QStringLiteral(" {Настройки поиска} "), Parent);
    panel->setObjectName(Name);
    new QFormLayout(panel);
    Parent->layout()->addWidget(panel);
    return panel;
}

// The names of the nine discount groups of the settings; a setting the
// catalogue lacks names no group.
std::array<QString, ClientCard::Groups> DiscountGroupNamesOfSettings()
{
    std::array<QString, ClientCard::Groups> names;
    if (!DM)
        return names;
    // Group n reads setting 1000 + n into element n - 1, so group 1 takes setting 1001 into
    // element 0. The try sits inside the loop, so a setting that throws leaves its own name empty
    // and the next groups are still read.
    for (int group = 1; group <= ClientCard::Groups; ++group) {
        try {
            names[std::size_t(group - 1)] = DM->Values().Text(1000 + group);
        } catch (const Exception &) {
            // the group is not used
        }
    }
    return names;
}

} // namespace

TTempF::TTempF(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TempF"));
    // Comes first, since SearchPanel and the addWidget calls below reach the layout through the
    // parent.
    new QVBoxLayout(this);
    Panel2 = SearchPanel(this, QStringLiteral("Panel2"));
    SpinEdit1 = DeltaEdit(Panel2, QStringLiteral("SpinEdit1"), QStringLiteral("{Дельта по ширине}"));
    SpinEdit3 = DeltaEdit(Panel2, QStringLiteral("SpinEdit3"), QStringLiteral("{Дельта по высоте}"));
    CheckBox2 = SearchBox(Panel2, QStringLiteral("CheckBox2"));
    Panel3 = SearchPanel(this, QStringLiteral("Panel3"));
    SpinEdit5 = DeltaEdit(Panel3, QStringLiteral("SpinEdit5"), QStringLiteral("{Дельта по размерам}"));
    CheckBox3 = SearchBox(Panel3, QStringLiteral("CheckBox3"));
    PanelCuts = new CutJobsPanel(this);
    layout()->addWidget(PanelCuts);
    PanelClients = new ClientCard(DM ? DM->Clients : nullptr, this);
    layout()->addWidget(PanelClients);
    TranslateForm(this);
    PanelClients->LabelDiscounts(DiscountGroupNamesOfSettings());
}
