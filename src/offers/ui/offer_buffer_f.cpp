/*
 * Lists the buffered positions as ticked rows, previews the stored drawing of the current row and,
 * once the user agrees, hands the ticked positions to the paste object one after another. Row i of
 * the list stands for element i of FBuffer, so both must keep the same order and length. A tick is
 * cleared as soon as its position has been appended, so after a paste that stopped half-way the
 * remaining ticks show what is still to be added.
 */
#include "offers/ui/offer_buffer_f.h"

#include "foundation/lang/translation.h"
#include "foundation/ui/frm_inf.h"
#include "foundation/ui/translate_form.h"
#include "offers/offer_buffer_paste.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/graphic_support.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int HelpTopic = 2020000;

QPushButton *Button(const char *Name, const QString &Caption, QWidget *Parent)
{
    auto *button = new QPushButton(Caption, Parent);
    button->setObjectName(QLatin1String(Name));
    return button;
}

} // namespace

TOfferBufferF::TOfferBufferF(const QList<int> &Buffer, OfferBufferPaste &Paste, QWidget *Parent)
    : QDialog(Parent)
    , CheckListBox1(new QListWidget(this))
    , Image1(new QLabel(this))
    , Gauge1(new QProgressBar(this))
    , BitBtnUncheck(Button("BitBtnUncheck", QStringLiteral("{снять все}"), this))
    , BitBtnCheck(Button("BitBtnCheck", QStringLiteral("{отметить все}"), this))
    , BitBtn2(Button("BitBtn2", QStringLiteral("{Добавить в заказ}"), this))
    , FBuffer(Buffer)
    , FPaste(Paste)
{
    setObjectName(QStringLiteral("OfferBufferF"));
    setWindowTitle(QStringLiteral("{Буфер заказов}"));
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setMinimumSize(240, 240);
    Image1->setAlignment(Qt::AlignCenter);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    auto *lists = new QHBoxLayout;
    lists->addWidget(CheckListBox1, 1);
    lists->addWidget(Image1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtnUncheck);
    buttons->addWidget(BitBtnCheck);
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addWidget(Gauge1);
    layout->addLayout(buttons);
    connect(CheckListBox1, &QListWidget::currentRowChanged, this, &TOfferBufferF::CheckListBox1Click);
    connect(BitBtnUncheck, &QPushButton::clicked, this, &TOfferBufferF::BitBtnUncheckClick);
    connect(BitBtnCheck, &QPushButton::clicked, this, &TOfferBufferF::BitBtnCheckClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TOfferBufferF::BitBtn2Click);
    // Runs before the list has rows, so each row's text goes through TranslateText on its own when
    // it is built below.
    TranslateForm(this);
    // Numbers shown start at 1 while rows and FBuffer start at 0: the entry numbered 3 is row 2
    // and stands for FBuffer[2].
    for (int n = 1; n <= FBuffer.size(); ++n) {
        auto *entry = new QListWidgetItem(TranslateText(QStringLiteral("{Конструкция} ")) + QString::number(n), CheckListBox1);
        entry->setCheckState(Qt::Checked);
    }
    resize(640, 420);
    // The signals are already connected, so moving from no current row to row 0 calls
    // CheckListBox1Click and loads the first drawing. With an empty buffer the preview stays
    // blank.
    if (!FBuffer.isEmpty())
        CheckListBox1->setCurrentRow(0);
    new TFrmInf(this);
}

void TOfferBufferF::CheckListBox1Click()
{
    // The row is -1 when nothing is current; the check below keeps the index into FBuffer in
    // range.
    const int row = CheckListBox1->currentRow();
    if (row < 0 || row >= FBuffer.size())
        return;
    const QImage drawing = StoredPicture(FPaste.Drawing(FBuffer[row]));
    // A null image clears the label, so the previous drawing does not stay beside a row that has
    // none. Otherwise the proportions are kept: a 480 by 240 drawing in a 240 by 240 label is
    // shown as 240 by 120.
    Image1->setPixmap(drawing.isNull() ? QPixmap()
                                       : QPixmap::fromImage(drawing.scaled(Image1->size(), Qt::KeepAspectRatio,
                                                                           Qt::SmoothTransformation)));
}

void TOfferBufferF::SetAllChecked(bool Checked)
{
    for (int i = 0; i < CheckListBox1->count(); ++i)
        CheckListBox1->item(i)->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
}

void TOfferBufferF::BitBtn2Click()
{
    if (MessageDlg(TranslateText(QStringLiteral("{Добавить выбранные конструкции в заказ?}")), TMsgDlgType::mtConfirmation,
                   mbOK | mbCancel) != mrOk)
        return;
    // The gauge counts rows, ticked or not. With five rows and only the third ticked it goes from
    // 0 to 3, and to 5 after the loop.
    Gauge1->setMaximum(CheckListBox1->count());
    Gauge1->setValue(0);
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        QListWidgetItem *entry = CheckListBox1->item(i);
        if (entry->checkState() != Qt::Checked)
            continue;
        try {
            // When this throws, the rows appended before it have already lost their ticks, so
            // pressing the button again goes on with the failing row and does not repeat the
            // earlier ones.
            FPaste.CheckAndAppend(FBuffer[i]);
        } catch (const Exception &error) {
            // a position that does not fit the order stops the paste; the
            // dialog stays open
            ShowError(error);
            return;
        }
        // Cleared between appending and loading: the position is already in the order even if
        // LoadAppended fails, and a tick left on would add it a second time on the next try.
        entry->setCheckState(Qt::Unchecked);
        try {
            FPaste.LoadAppended();
        } catch (const Exception &error) {
            // Unlike a failed append, a failed load is only reported and the loop goes on with the
            // next row.
            ShowError(error);
        }
        Gauge1->setValue(i + 1);
    }
    Gauge1->setValue(Gauge1->maximum());
    MessageDlg(TranslateText(QStringLiteral("{Операция выполнена}.")), TMsgDlgType::mtInformation, mbOK);
    accept();
}

void TOfferBufferF::keyPressEvent(QKeyEvent *Event)
{
    // Without a help hook F1 takes the same way as the other keys, to QDialog, which also handles
    // Escape and Enter.
    if (Event->key() == Qt::Key_F1 && OffersHooks().ShowHelpTopic) {
        OffersHooks().ShowHelpTopic(HelpTopic);
        return;
    }
    QDialog::keyPressEvent(Event);
}
