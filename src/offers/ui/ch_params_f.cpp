#include "offers/ui/ch_params_f.h"

#include "foundation/ui/translate_form.h"
#include "platform/ui/dialog_buttons.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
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
    BitBtnOk->setObjectName(QStringLiteral("BitBtnOk"));
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ScrollBox, 1);
    layout->addLayout(DialogButtonRow(this, BitBtnOk, BitBtnCancel));
    connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
    TranslateForm(this);
    resize(width(), 570);
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen && (screen->availableSize().width() < width() || screen->availableSize().height() < height()))
        setWindowState(windowState() | Qt::WindowMaximized);
}
