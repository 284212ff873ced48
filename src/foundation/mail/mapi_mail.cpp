#include "foundation/mail/mapi_mail.h"

#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Result codes as xdg-email gives them: a tool it needs is missing, the
// action failed.
constexpr int CommandMissing = 3;
constexpr int ActionFailed = 4;
// How long a mail program may take to hand the message to its window before
// it counts as running with it.
constexpr int HandOverMilliseconds = 10000;

QString &Command()
{
    static QString command = QStringLiteral("xdg-email");
    return command;
}

// The file under the name the recipient sees: the file itself when its name
// is that name, otherwise a copy in a folder of its own (so that two
// attachments may share a name). Only the name part of the shown name counts.
QString AttachedFile(const QString &realFileName, const QString &fileName, std::unique_ptr<QTemporaryDir> &copies)
{
    const QString shown = QFileInfo(fileName).fileName();
    if (shown.isEmpty() || shown == QFileInfo(realFileName).fileName())
        return realFileName;
    if (!copies) {
        copies = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/brelmox-mail-XXXXXX"));
        // The mail program reads the files after the hand-over, even when it sends later.
        copies->setAutoRemove(false);
    }
    const QString folder = copies->filePath(QString::number(QDir(copies->path()).count()));
    const QString copy = folder + QLatin1Char('/') + shown;
    if (!copies->isValid() || !QDir().mkpath(folder) || !QFile::copy(realFileName, copy))
        throw EFileError(QStringLiteral("{Не удалось скопировать файл %s в %s}\n%s"),
                         {realFileName, copy, copies->isValid() ? QString() : copies->errorString()});
    return copy;
}

QStringList MailArguments(TXMLItem &mail)
{
    QStringList arguments{QStringLiteral("--utf8")};
    for (const char *part : {"subject", "body"}) {
        const QString text = mail.NamedItem(QString::fromLatin1(part))->Text();
        if (!text.isEmpty())
            arguments << QStringLiteral("--") + QString::fromLatin1(part) << text;
    }
    TXMLItem *attachments = mail.NamedItem(QStringLiteral("attachments"));
    std::unique_ptr<QTemporaryDir> copies;
    try {
        for (int i = 0; i < attachments->Count(); ++i) {
            TXMLItem *attachment = attachments->SubItems(i);
            arguments << QStringLiteral("--attach")
                      << AttachedFile(attachment->NamedItem(QStringLiteral("RealFileName"))->Text(),
                                      attachment->NamedItem(QStringLiteral("FileName"))->Text(), copies);
        }
    } catch (...) {
        if (copies)
            copies->remove();
        throw;
    }
    const QString to = mail.NamedItem(QStringLiteral("to"))->Text();
    if (!to.isEmpty())
        arguments << QStringLiteral("--to") << to;
    return arguments;
}

} // namespace

QString SetMailCommand(const QString &command)
{
    return std::exchange(Command(), command);
}

int SendMapiMail(TECXMLParser &Mail)
{
    const QStringList arguments = MailArguments(*Mail.Root());
    // Parented to the application, so a mail program that goes on running
    // with the message is neither killed nor waited for.
    auto *process = new QProcess(QCoreApplication::instance());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(Command(), arguments);
    if (!process->waitForStarted()) {
        delete process;
        MessageDlg(QStringLiteral("Error while trying to send email: %1").arg(CommandMissing), TMsgDlgType::mtError,
                   mbOK);
        return CommandMissing;
    }
    // The windows repaint while they wait, but take no input, as around a
    // modal compose window.
    QEventLoop wait;
    QObject::connect(process, &QProcess::finished, &wait, &QEventLoop::quit);
    QTimer::singleShot(HandOverMilliseconds, &wait, &QEventLoop::quit);
    if (process->state() != QProcess::NotRunning)
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    if (process->state() != QProcess::NotRunning)
        return 0;
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : ActionFailed;
}

void FillLetter(TECXMLParser &Mail, const QString &To, const QString &Subject, const QString &Body, const QString &File,
                const QString &Shown)
{
    TXMLItem *root = Mail.Root();
    root->NamedItem(QStringLiteral("to"))->SetText(To);
    root->NamedItem(QStringLiteral("subject"))->SetText(Subject);
    root->NamedItem(QStringLiteral("body"))->SetText(Body);
    TXMLItem *attachment = root->NamedItem(QStringLiteral("attachments"))->New(QStringLiteral("attachment"));
    attachment->NamedItem(QStringLiteral("RealFileName"))->SetText(File);
    attachment->NamedItem(QStringLiteral("FileName"))->SetText(Shown);
}
