/*
 * Asks what the order letters carry and keeps the answers in the registry, read in the constructor
 * and written in the destructor, so they are stored however the dialog was closed. The buttons'
 * object names serve as the registry value names, so renaming a button loses its stored choice.
 * The query methods read the widgets directly and must be called while the form still exists.
 */
#include "offers/ui/send_email_f.h"

#include "foundation/ui/translate_form.h"
#include "foundation/utils/registry.h"
#include "platform/ui/dialog_buttons.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString RegKey = QStringLiteral("\\Software\\Qel\\Brelmox");

// Returns the widget with its own type, so that it can be named right in the member initialisers.
template <class T>
T *Named(const QString &Name, T *Widget)
{
    Widget->setObjectName(Name);
    return Widget;
}

// A stored "1" or "0" sets the button; anything else leaves it as it is.
void Restore(QRadioButton *Button)
{
    const QString stored = LoadStringFromRegistry(RegistryCurrentUser, RegKey, Button->objectName());
    if (stored == u"1" || stored == u"0")
        Button->setChecked(stored == u"1");
}

void Store(const QRadioButton *Button)
{
    SaveStringToRegistry(RegistryCurrentUser, RegKey, Button->objectName(),
                         Button->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// The box becomes the parent of its buttons, which are created without one, and of the layout and
// button group, so it deletes them all. A QButtonGroup is exclusive by default: checking one
// button clears the others.
QGroupBox *RadioGroup(QWidget *Parent, const QString &Name, const QString &Caption, const QList<QRadioButton *> &Buttons)
{
    auto *box = Named(Name, new QGroupBox(Caption, Parent));
    auto *layout = new QVBoxLayout(box);
    auto *group = new QButtonGroup(box);
    for (QRadioButton *button : Buttons) {
        button->setParent(box);
        layout->addWidget(button);
        group->addButton(button);
    }
    return box;
}

} // namespace

TSendEMailF::TSendEMailF(QWidget *Parent)
    : QDialog(Parent)
    , PP1(Named(QStringLiteral("PP1"), new QRadioButton(QStringLiteral("{Файл заказа BXO}"))))
    , PP2(Named(QStringLiteral("PP2"), new QRadioButton(QStringLiteral("{Предложение PDF}"))))
    , PP3(Named(QStringLiteral("PP3"), new QRadioButton(QStringLiteral("BXO + PDF"))))
    , GP1(Named(QStringLiteral("GP1"), new QRadioButton(QStringLiteral("{Одним письмом}"))))
    , GP2(Named(QStringLiteral("GP2"), new QRadioButton(QStringLiteral("{По заказчикам}"))))
    , Label1(Named(QStringLiteral("Label1"), new QLabel(QStringLiteral("{Приложить отчеты (перечислить номера через запятную)}:"), this)))
    , ReportsNo(Named(QStringLiteral("ReportsNo"), new QLineEdit(this)))
    , BitBtnOk(Named(QStringLiteral("BitBtnOk"), new QPushButton(QStringLiteral("Ok"), this)))
    , BitBtnCancel(Named(QStringLiteral("BitBtnCancel"), new QPushButton(QStringLiteral("Cancel"), this)))
{
    setObjectName(QStringLiteral("SendEMailF"));
    setWindowTitle(QStringLiteral("{Отправить заказы по E-Mail}"));
    // The two group boxes are built here and not in the initialiser list because they are declared
    // before their buttons. Members are initialised in declaration order, so the buttons would not
    // exist yet.
    RadioGroupOffer = RadioGroup(this, QStringLiteral("RadioGroupOffer"), QStringLiteral("{Приложить файлы заказов}"), {PP1, PP2, PP3});
    RadioGroupGroupPrms =
        RadioGroup(this, QStringLiteral("RadioGroupGroupPrms"), QStringLiteral("{Параметры группировки}"), {GP1, GP2});
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(RadioGroupOffer);
    layout->addWidget(RadioGroupGroupPrms);
    layout->addWidget(Label1);
    layout->addWidget(ReportsNo);
    layout->addLayout(DialogButtonRow(this, BitBtnOk, BitBtnCancel));
    connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
    TranslateForm(this);
    // Needs the object names, under which the values are stored, and the finished groups, so that
    // checking one button clears the others.
    for (QRadioButton *button : {PP2, PP3, GP1})
        Restore(button);
    ReportsNo->setText(LoadStringFromRegistry(RegistryCurrentUser, RegKey, QStringLiteral("ReportsNo")));
}

TSendEMailF::~TSendEMailF()
{
    // The destructor body runs before QDialog deletes its children, so the widgets can still be
    // read here.
    for (const QRadioButton *button : {PP2, PP3, GP1})
        Store(button);
    SaveStringToRegistry(RegistryCurrentUser, RegKey, QStringLiteral("ReportsNo"), ReportsNo->text());
}

// PP3 stands for both kinds of attachment and makes this and AttachOffers true; PP1 counts only
// here and PP2 only there.
bool TSendEMailF::AttachFiles() const
{
    return PP1->isChecked() || PP3->isChecked();
}

bool TSendEMailF::AttachOffers() const
{
    return PP2->isChecked() || PP3->isChecked();
}

bool TSendEMailF::OneLetter() const
{
    return GP1->isChecked();
}

QList<int> TSendEMailF::Reports() const
{
    QList<int> reports;
    // The text "3, 7,,abc,12" gives 3, 7 and 12: the empty entry is skipped by the split and "abc"
    // fails toInt. Spaces go first, even inside a number, so "1 2" reads as 12. Order and
    // duplicates are kept.
    for (const QString &entry : ReportsNo->text().remove(u' ').split(u',', Qt::SkipEmptyParts)) {
        bool number = false;
        if (const int report = entry.toInt(&number); number)
            reports << report;
    }
    return reports;
}
