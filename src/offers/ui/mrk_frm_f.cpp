/*
 * Collects order numbers or batch names in a memo and selects the matching entries in the grids.
 * Edit1 feeds Memo1 through SelectionEntries(), the memo can also be edited by hand, and BitBtn4
 * passes its lines to SelectEntries() with the kind from the radio buttons and the state of
 * CheckBox1. The chosen kind is read from the registry in the constructor and written back in the
 * destructor, so it outlasts the form. The first form alive registers itself in MrkFrm.
 */
#include "offers/ui/mrk_frm_f.h"

#include "data/dm/dm_f.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/frm_inf.h"
#include "foundation/ui/translate_form.h"
#include "foundation/utils/registry.h"
#include "offers/view_offers_hooks.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

TMrkFrm *MrkFrm = nullptr;

namespace {

template <class W> W *Named(const char *Name, QWidget *Parent)
{
    auto *widget = new W(Parent);
    widget->setObjectName(QLatin1String(Name));
    return widget;
}

QPushButton *Button(const char *Name, const QString &Caption, QWidget *Parent)
{
    auto *button = Named<QPushButton>(Name, Parent);
    button->setText(Caption);
    // In a dialog Enter can press an auto-default button; here it should only add the text of
    // Edit1.
    button->setAutoDefault(false);
    return button;
}

constexpr int HelpTopic = 2050601;

} // namespace

TMrkFrm::TMrkFrm(const QString &ClientID, QWidget *Parent)
    : QDialog(Parent)
    , Edit1(Named<QLineEdit>("Edit1", this))
    , BitBtn3(Button("BitBtn3", QStringLiteral("{Добавить}"), this))
    , Memo1(Named<QPlainTextEdit>("Memo1", this))
    , BitBtn4(Button("BitBtn4", QStringLiteral("{Выделить}"), this))
    , CheckBox1(Named<QCheckBox>("CheckBox1", this))
    , BitBtn2(Button("BitBtn2", QStringLiteral("{Очистить}"), this))
    , GOP1(Named<QGroupBox>("GOP1", this))
    , BitBtn1(Button("BitBtn1", QStringLiteral("OK"), this))
    , FClientID(ClientID)
{
    // A further form does not replace the registered one, and the destructor clears the pointer
    // only for the form it refers to.
    if (!MrkFrm)
        MrkFrm = this;
    setObjectName(QStringLiteral("MrkFrm"));
    setWindowTitle(QStringLiteral("{Форма выделения заказов}"));
    CheckBox1->setText(QStringLiteral("{Довыделить}"));
    GOP1->setTitle(QStringLiteral(" {Выделение} "));
    auto *kinds = new QVBoxLayout(GOP1);
    auto *group = new QButtonGroup(GOP1);
    int index = 0;
    // The position of a caption is the number that SelectType() returns, that is cast to
    // SelectionKind and that is stored in the registry. Reordering the captions changes all three.
    for (const char *caption : {"{заказы по цифровым номерам}", "{заказы по текстовым номерам}",
                                "{партии по наименованию}"}) {
        auto *item = new QRadioButton(QString::fromUtf8(caption), GOP1);
        item->setObjectName(QStringLiteral("GOP1_") + QString::number(index));
        group->addButton(item, index++);
        kinds->addWidget(item);
        GOP1Items << item;
    }
    // Set before the registry is read, so a missing or unusable stored value leaves the first kind
    // chosen.
    GOP1Items.first()->setChecked(true);

    auto *entry = new QHBoxLayout;
    entry->addWidget(Edit1, 1);
    entry->addWidget(BitBtn3);
    auto *actions = new QHBoxLayout;
    actions->addWidget(BitBtn4);
    actions->addWidget(CheckBox1);
    actions->addStretch(1);
    actions->addWidget(BitBtn2);
    auto *closing = new QHBoxLayout;
    closing->addStretch(1);
    closing->addWidget(BitBtn1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(entry);
    layout->addWidget(Memo1, 1);
    layout->addLayout(actions);
    layout->addWidget(GOP1);
    layout->addLayout(closing);
    resize(360, 420);

    connect(BitBtn3, &QPushButton::clicked, this, &TMrkFrm::BitBtn3Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &TMrkFrm::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TMrkFrm::BitBtn4Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TMrkFrm::BitBtn2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    TranslateForm(this);

    bool number = false;
    const int stored =
        LoadStringFromRegistry(RegistryCurrentUser, RegKey(), QStringLiteral("SelectType")).toInt(&number);
    // Accepts only a number that has a button, here 0 to 2; text that is no number fails toInt()
    // and is ignored as well.
    if (number && stored >= 0 && stored < GOP1Items.size())
        GOP1Items[stored]->setChecked(true);
    new TFrmInf(this);
}

TMrkFrm::~TMrkFrm()
{
    // An exception leaving a destructor would end the program, so it is stopped here. The radio
    // buttons can still be read, because the child widgets are deleted only after this body.
    try {
        SaveStringToRegistry(RegistryCurrentUser, RegKey(), QStringLiteral("SelectType"),
                             QString::number(SelectType()));
    } catch (const Exception &) {
        // the choice is a convenience; the next login starts from the first
    }
    if (MrkFrm == this)
        MrkFrm = nullptr;
}

QString TMrkFrm::RegKey() const
{
    // The client's ID is part of the key, so each client keeps its own choice.
    return QStringLiteral("\\Software\\Qel\\Brelmox_1_") + FClientID;
}

int TMrkFrm::SelectType() const
{
    for (int i = 0; i < GOP1Items.size(); ++i) {
        if (GOP1Items[i]->isChecked())
            return i;
    }
    return 0;
}

void TMrkFrm::BitBtn3Click()
{
    // One input can yield several entries, each on its own line after the existing ones. Entries
    // already in the memo are not looked for, so repeats stay.
    for (const QString &entry : SelectionEntries(Edit1->text()))
        Memo1->appendPlainText(entry);
    // The text stays but is selected, so typing the next number replaces it.
    Edit1->selectAll();
    Edit1->setFocus();
}

void TMrkFrm::BitBtn4Click()
{
    // Without grids or a data module the click has no effect.
    if (!FGrids || !DM)
        return;
    try {
        // The lines are taken from the memo at each click, so changes by hand count. Blank lines
        // are passed on too, and an empty memo gives a single empty line.
        SelectEntries(*DM, *FGrids, Memo1->toPlainText().split(QLatin1Char('\n')), SelectionKind(SelectType()),
                      CheckBox1->isChecked());
    } catch (const Exception &error) {
        ShowError(error);
    }
}

void TMrkFrm::BitBtn2Click()
{
    // The question comes first because clear() also drops the memo's undo history.
    if (MessageDlg(TranslateText(QStringLiteral("{Очистить список заказов?}")), TMsgDlgType::mtConfirmation,
                   mbYes | mbCancel) == mrYes)
        Memo1->clear();
}

// Receives the keys that the focused control did not consume. F1 ends here even when no help hook
// is set.
void TMrkFrm::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_F1) {
        if (const auto &help = OffersHooks().ShowHelpTopic)
            help(HelpTopic);
        return;
    }
    // Enter adds in the edit; elsewhere it does not close the list
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter)
        return;
    // Other keys keep their dialog meaning; Escape, for instance, still rejects the form.
    QDialog::keyPressEvent(Event);
}
