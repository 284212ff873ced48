/*
 * Offers four target kinds as radio buttons and returns the chosen one as its index in Kinds().
 * The constructor first disables the targets that the rights bar and the documents' own kind, and
 * only then restores the remembered choice, so a target no longer permitted is not preselected. OK
 * stores the choice before it accepts the dialog; Cancel stores nothing.
 */
#include "offers/ui/move_offers_f.h"

#include "foundation/ui/frm_inf.h"
#include "foundation/ui/translate_form.h"
#include "foundation/utils/registry.h"
#include "foundation/xml/xml_item.h"
#include "platform/message_dialog.h"
#include "platform/ui/dialog_buttons.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QRadioButton *KindButton(const char *Name, const QString &Caption, QWidget *Parent)
{
    auto *button = new QRadioButton(Caption, Parent);
    button->setObjectName(QLatin1String(Name));
    return button;
}

// A target is barred only if the whole path Tabs, tab name, BlockMoveOffersTo exists and its value
// is true. Missing rights or a gap at any level leave it allowed.
bool MoveBarred(TXMLItem *Rights, const QString &Tab)
{
    if (!Rights)
        return false;
    const int tabs = Rights->IndexOfName(QStringLiteral("Tabs"));
    if (tabs < 0)
        return false;
    TXMLItem *tab = Rights->SubItems(tabs);
    const int at = tab->IndexOfName(Tab);
    if (at < 0)
        return false;
    TXMLItem *item = tab->SubItems(at);
    const int block = item->IndexOfName(QStringLiteral("BlockMoveOffersTo"));
    return block >= 0 && item->SubItems(block)->AsBoolean();
}

} // namespace

TMoveOffersF::TMoveOffersF(int CurrentKind, TXMLItem *Rights, const QString &ClientID, QWidget *Parent)
    : QDialog(Parent)
    , T0(KindButton("T0", QStringLiteral("{В заказы}"), this))
    , T1(KindButton("T1", QStringLiteral("{В просчеты}"), this))
    , T2(KindButton("T2", QStringLiteral("{Очередь в работу}"), this))
    , T3(KindButton("T3", QStringLiteral("{В предложения}"), this))
    , BitBtn1(new QPushButton(QStringLiteral("OK"), this))
    , BitBtn2(new QPushButton(QStringLiteral("{Отмена}"), this))
    , FCurrentKind(CurrentKind)
    , FClientID(ClientID)
{
    setObjectName(QStringLiteral("MoveOffersF"));
    setWindowTitle(QStringLiteral("{Перенос документов}"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto *group = new QButtonGroup(this);
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    for (QRadioButton *button : Kinds()) {
        group->addButton(button);
        layout->addWidget(button);
    }
    layout->addLayout(DialogButtonRow(this, BitBtn1, BitBtn2));
    connect(BitBtn1, &QPushButton::clicked, this, &TMoveOffersF::BitBtn1Click);
    TranslateForm(this);
    // The object names T0 to T3 double as the tab names looked up in the rights, so renaming a
    // button changes which right applies to it.
    for (QRadioButton *button : Kinds())
        button->setEnabled(!MoveBarred(Rights, button->objectName()));
    // value() gives a null pointer for an index outside the list, so a CurrentKind beyond 0 to 3
    // disables nothing.
    if (QRadioButton *own = Kinds().value(CurrentKind))
        own->setEnabled(false);
    // Each source kind has a value of its own: MO2 holding 0 means that the last move from kind 2
    // went to T0. The fallback -1 matches no button and leaves the choice open.
    const int last = LoadIntegerFromRegistry(RegistryCurrentUser, RegKey(),
                                             QStringLiteral("MO") + QString::number(CurrentKind), -1);
    if (QRadioButton *remembered = Kinds().value(last); remembered && remembered->isEnabled())
        remembered->setChecked(true);
    new TFrmInf(this);
}

QString TMoveOffersF::RegKey() const
{
    return QStringLiteral("\\Software\\Qel\\Brelmox_1_") + FClientID;
}

// The index is also the number written to the registry, so reordering Kinds() would change the
// meaning of stored choices.
int TMoveOffersF::ChosenKind() const
{
    const QList<QRadioButton *> kinds = Kinds();
    for (int i = 0; i < kinds.size(); ++i) {
        if (kinds[i]->isChecked())
            return i;
    }
    return -1;
}

void TMoveOffersF::BitBtn1Click()
{
    const int kind = ChosenKind();
    // With nothing chosen the dialog stays open.
    if (kind < 0)
        return;
    try {
        SaveStringToRegistry(RegistryCurrentUser, RegKey(), QStringLiteral("MO") + QString::number(FCurrentKind),
                             QString::number(kind));
    } catch (const Exception &error) {
        // A failed write is shown and the dialog is not accepted, so the caller sees no confirmed
        // move.
        ShowError(error);
        return;
    }
    accept();
}
