/*
 * Puts Qt dialogs behind the platform's message, input, save and reconcile questions.
 * InstallPlatformDialogs registers a handler for each; the handlers go through OnMainThread, so
 * dialogs are created, run and destroyed there while the asking thread waits. A message's buttons
 * come from the ButtonKinds table, and its answer is the clicked button's result or FEscapeResult.
 * The application title sits in a slot of its own and serves as the caption of messages without a
 * kind.
 */
#include "platform/ui/platform_dialogs.h"

#include "platform/dataset/reconcile_record.h"
#include "platform/errors.h"
#include "platform/save_file_name.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/reconcile_error_form.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>

namespace {

// Ties a button's flag in the requested set to its object name, its untranslated caption and the
// modal result it closes the form with.
struct ButtonKind {
    TMsgDlgBtn Kind;
    // MessageForm::Button finds the button by this name, so it must be unique in the table.
    const char *Name;
    const char *Caption;
    TModalResult Result;
};

// In the order the buttons stand.
constexpr ButtonKind ButtonKinds[] = {
    {mbYes, "Yes", "{Да}", mrYes},
    {mbNo, "No", "{Нет}", mrNo},
    {mbOK, "OK", "OK", mrOk},
    {mbCancel, "Cancel", "{Отмена}", mrCancel},
    {mbAbort, "Abort", "{Прервать}", mrAbort},
    {mbRetry, "Retry", "{Повторить}", mrRetry},
    {mbIgnore, "Ignore", "{Пропустить}", mrIgnore},
    {mbAll, "All", "{Все}", mrAll},
    {mbNoToAll, "NoToAll", "{Нет для всех}", mrNoToAll},
    {mbYesToAll, "YesToAll", "{Да для всех}", mrYesToAll},
};

// Returns the text still in braces; the form's constructor translates it.
QString Caption(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning: return QStringLiteral("{Предупреждение}");
    case TMsgDlgType::mtError: return QStringLiteral("{Ошибка}");
    case TMsgDlgType::mtInformation: return QStringLiteral("{Информация}");
    case TMsgDlgType::mtConfirmation: return QStringLiteral("{Подтверждение}");
    case TMsgDlgType::mtCustom: break;
    }
    return ApplicationTitle();
}

// Information and custom messages share the default branch and its icon.
QStyle::StandardPixmap Icon(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning: return QStyle::SP_MessageBoxWarning;
    case TMsgDlgType::mtError: return QStyle::SP_MessageBoxCritical;
    case TMsgDlgType::mtConfirmation: return QStyle::SP_MessageBoxQuestion;
    default: return QStyle::SP_MessageBoxInformation;
    }
}

// Runs the dialog on the main thread, whichever thread asks.
template <typename Result, typename Show>
Result OnMainThread(Show show)
{
    // A blocking queued call to the thread's own event loop would wait for itself forever, so the
    // main thread runs the dialog directly.
    if (QThread::currentThread() == qApp->thread())
        return show();
    Result result{};
    // The lambda may write to a local of the asking thread, because the call returns only after
    // show has finished.
    QMetaObject::invokeMethod(qApp, [&] { result = show(); }, Qt::BlockingQueuedConnection);
    return result;
}

// The window a dialog belongs to: the modal window on top, else the active
// one. Right after another dialog closed no window may be active yet; a
// dialog without a parent would then be a window of its own, and its
// closing, with the windows below hidden, would end the program.
QWidget *DialogParent()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// The save dialog starts in the folder last chosen for the same mask.
QString AskFileNameForSave(const QString &mask, const QString &description, const QString &fileName)
{
    // Kept for the life of the program and used without a lock, which holds because the function
    // is reached only through OnMainThread.
    static QHash<QString, QString> folders;
    // After saving to "/data/out/a.csv" under "*.csv", a question for "b.csv" with that mask
    // starts at "/data/out/b.csv". A mask not seen before gives an empty folder, which QDir takes
    // as the working directory.
    const QString start = QDir(folders.value(mask)).filePath(fileName);
    const QString chosen = QFileDialog::getSaveFileName(DialogParent(), QString(), start,
                                                        description + QStringLiteral(" (") + mask + QLatin1Char(')'));
    // A cancelled dialog returns an empty name and must not replace the remembered folder.
    if (!chosen.isEmpty())
        folders.insert(mask, QFileInfo(chosen).absolutePath());
    return chosen;
}

} // namespace

MessageForm::MessageForm(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MessageForm"));
    setWindowTitle(Exception::Translate(Caption(type)));
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Image"));
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(Icon(type), nullptr, this).pixmap(size, size));
    // One string carries both message and detail: MessageText takes the part shown at once,
    // MessageDetail below the rest. Only the former is translated.
    Message = new QLabel(Exception::Translate(MessageText(text)), this);
    Message->setObjectName(QStringLiteral("Message"));
    Message->setWordWrap(true);
    Message->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *row = new QHBoxLayout;
    const QString detail = MessageDetail(text);
    if (!detail.isEmpty()) {
        DetailButton = new QPushButton(Exception::Translate(QStringLiteral("{Подробности}")), this);
        DetailButton->setObjectName(QStringLiteral("DetailButton"));
        DetailButton->setCheckable(true);
        // Push buttons in a dialog are auto-default from the start; left so, this one would take
        // Enter from the default button while it has the focus.
        DetailButton->setAutoDefault(false);
        Detail = new QPlainTextEdit(detail, this);
        Detail->setObjectName(QStringLiteral("Detail"));
        Detail->setReadOnly(true);
        Detail->setVisible(false);
        connect(DetailButton, &QPushButton::toggled, Detail, &QWidget::setVisible);
        row->addWidget(DetailButton);
    }
    // This stretch and the one after the loop centre the answer buttons, while the detail button,
    // added earlier, stays at the left edge.
    row->addStretch();
    // An empty set would leave a form without any button to answer it.
    if (buttons == 0)
        buttons = mbOK;
    // Yes with No gives mrNo, a lone OK gives mrOk. Abort, Retry and Ignore contain none of the
    // three, so Escape gives mrCancel although no such button is shown.
    FEscapeResult = (buttons & mbCancel) ? mrCancel : (buttons & mbNo) ? mrNo : (buttons & mbOK) ? mrOk : mrCancel;
    // If the set has neither OK nor Yes, no button matches in the loop and none becomes the
    // default.
    const TMsgDlgBtn defaultKind = (buttons & mbOK) ? mbOK : mbYes;
    for (const ButtonKind &kind : ButtonKinds) {
        if (!(buttons & kind.Kind))
            continue;
        auto *button = new QPushButton(Exception::Translate(QString::fromUtf8(kind.Caption)), this);
        button->setObjectName(QString::fromLatin1(kind.Name));
        button->setDefault(kind.Kind == defaultKind);
        button->setAutoDefault(kind.Kind == defaultKind);
        const int result = kind.Result;
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        row->addWidget(button);
    }
    row->addStretch();

    auto *body = new QHBoxLayout;
    body->addWidget(icon, 0, Qt::AlignTop);
    body->addWidget(Message, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body);
    // Detail was created only for a text with a detail and is null otherwise.
    if (Detail)
        layout->addWidget(Detail);
    layout->addLayout(row);
    // The form follows its size hint, so it grows and shrinks as the detail is toggled, and the
    // user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Message->setMinimumWidth(260);
    Message->setMaximumWidth(520);
}

// Searches the form's children by the table's name, so a kind that was not asked for gives
// nullptr.
QPushButton *MessageForm::Button(TMsgDlgBtn kind) const
{
    for (const ButtonKind &known : ButtonKinds)
        if (known.Kind == kind)
            return findChild<QPushButton *>(QString::fromLatin1(known.Name));
    return nullptr;
}

// Qt calls this for Escape and for closing the window, so both end with the result chosen in the
// constructor instead of QDialog::Rejected.
void MessageForm::reject()
{
    done(FEscapeResult);
}

InputQueryForm::InputQueryForm(const QString &caption, const QString &prompt, const QString &value, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("InputQueryForm"));
    setWindowTitle(Exception::Translate(caption));
    Prompt = new QLabel(Exception::Translate(prompt), this);
    Prompt->setObjectName(QStringLiteral("Prompt"));
    Edit = new QLineEdit(value, this);
    Edit->setObjectName(QStringLiteral("Edit"));
    // Typing at once replaces the suggested value.
    Edit->selectAll();
    Prompt->setBuddy(Edit);
    const DialogButtons buttons = AddDialogButtons(this, Exception::Translate(QStringLiteral("{Отмена}")));
    OKButton = buttons.OK;
    CancelButton = buttons.Cancel;

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Prompt);
    layout->addWidget(Edit);
    layout->addLayout(buttons.Row);
    setMinimumWidth(320);
}

// Handlers may capture their arguments by reference, since OnMainThread does not return before the
// dialog has been answered.
void InstallPlatformDialogs()
{
    SetMessageDialogHandler([](const QString &text, TMsgDlgType type, TMsgDlgButtons buttons) {
        return OnMainThread<int>([&] {
            MessageForm form(text, type, buttons, DialogParent());
            return form.exec();
        });
    });
    SetInputQueryHandler([](const QString &caption, const QString &prompt, QString &value) {
        return OnMainThread<bool>([&] {
            InputQueryForm form(caption, prompt, value, DialogParent());
            if (form.exec() != QDialog::Accepted)
                return false;
            // Written only after OK; on Cancel the caller's text stays as it was.
            value = form.Edit->text();
            return true;
        });
    });
    SetSaveFileNameHandler([](const QString &mask, const QString &description, const QString &fileName) {
        return OnMainThread<QString>([&] { return AskFileNameForSave(mask, description, fileName); });
    });
    SetReconcileDialog([](DataSet &dataSet, const EReconcileError &error, UpdateKind kind, ReconcileRecord &record) {
        // Done on the asking thread before the dialog opens, so the record is marked whatever the
        // answer is.
        record.SetTold();
        return OnMainThread<ReconcileAction>([&] { return ShowReconcileErrorForm(dataSet, error, kind, record); });
    });
}

namespace {

// A local static is built on first use, so the title can be set or read even while other statics
// are being initialised.
QString &ApplicationTitleSlot()
{
    static QString title;
    return title;
}

} // namespace

QString ApplicationTitle()
{
    const QString &title = ApplicationTitleSlot();
    // Decided at each call: the display name is followed until a title is set, and again after an
    // empty one is set.
    return title.isEmpty() ? QApplication::applicationDisplayName() : title;
}

void SetApplicationTitle(const QString &title)
{
    ApplicationTitleSlot() = title;
}
