/*
 * Checks SendMapiMail against a shell script standing in for the mail program. A test fills a
 * TECXMLParser with the message and sends it, then compares the returned code and the arguments
 * the script recorded with what the message should give. The mail command and the message dialog
 * handler are settings that outlive a single call, so whatever replaces them has to put the
 * earlier value back, in reverse order of installation.
 */
#include "foundation/mail/mapi_mail.h"

#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Puts a stand-in for the mail program in place: a script that writes its
// arguments, one per line (NUL-separated), and ends with the given code.
class MailCommandStandIn {
public:
    explicit MailCommandStandIn(int exitCode)
    {
        const QString script = folder.filePath(QStringLiteral("mail-program"));
        QFile file(script);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // NUL ends each argument because a body may hold line breaks: "Добрый день!\nСм.
        // вложение." must count as one argument. Without arguments the loop prints nothing, but
        // the redirection still creates the file.
        file.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '%1'\nexit %2\n")
                       .arg(ArgumentsFile())
                       .arg(exitCode)
                       .toUtf8());
        // The script has to be complete and closed before it is run; Linux refuses to execute a
        // file that is still open for writing.
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        FPrevious = SetMailCommand(script);
    }
    ~MailCommandStandIn() { SetMailCommand(FPrevious); }

    QString ArgumentsFile() const { return folder.filePath(QStringLiteral("arguments")); }
    QStringList Arguments() const
    {
        QFile file(ArgumentsFile());
        // A marker instead of an empty list keeps "never started" apart from "started without
        // arguments".
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<not run>")};
        // "a\0b\0" splits into "a", "b" and an empty piece, so an empty file gives one empty piece
        // and, once that is removed, an empty list.
        QStringList arguments = QString::fromUtf8(file.readAll()).split(QChar(0));
        arguments.removeLast(); // after the last NUL
        return arguments;
    }

    // Public so that a test can name a path inside it; the folder and the script go away with the
    // object.
    QTemporaryDir folder;

private:
    QString FPrevious;
};

// New adds another "file" entry on each call, so attachments keep the order of the calls.
// RealFileName is the path on disk, FileName the name the recipient should see.
void AddAttachment(TECXMLParser &mail, const QString &realFileName, const QString &fileName)
{
    TXMLItem *attachment = mail.Root()->NamedItem(QStringLiteral("attachments"))->New(QStringLiteral("file"));
    attachment->NamedItem(QStringLiteral("RealFileName"))->SetText(realFileName);
    attachment->NamedItem(QStringLiteral("FileName"))->SetText(fileName);
}

QString WriteFile(const QTemporaryDir &folder, const QString &name, const QByteArray &content)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

QByteArray Content(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(MapiMailTest, HandsTheMessageToTheMailProgram)
{
    MailCommandStandIn program(0);
    QTemporaryDir files;
    const QString offer = WriteFile(files, QStringLiteral("offer.xml"), "<offer/>");
    const QString stored = WriteFile(files, QStringLiteral("tmp12345.dat"), "drawing");
    const QString other = WriteFile(files, QStringLiteral("tmp67890.dat"), "second drawing");

    TECXMLParser mail;
    // The address starts with a dash, like an option; it must still arrive unchanged as the value
    // after --to.
    mail.Root()->NamedItem(QStringLiteral("to"))->SetText(QStringLiteral("-client@example.com"));
    mail.Root()->NamedItem(QStringLiteral("subject"))->SetText(QStringLiteral("Заказ №5"));
    mail.Root()->NamedItem(QStringLiteral("body"))->SetText(QStringLiteral("Добрый день!\nСм. вложение."));
    AddAttachment(mail, offer, QStringLiteral("offer.xml"));     // shown under its own name
    AddAttachment(mail, stored, QStringLiteral("Чертёж.png"));   // copied under the shown name
    AddAttachment(mail, other, QStringLiteral("../Чертёж.png")); // the same name, no way out of the folder
    EXPECT_EQ(SendMapiMail(mail), 0);

    const QStringList arguments = program.Arguments();
    // 1 for --utf8, 2 each for subject, body and recipient, and 2 for each of three attachments
    // make 13. The assertion also keeps the at() calls below in range.
    ASSERT_EQ(arguments.size(), 13) << arguments.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(arguments.mid(0, 7), (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"),
                                               QStringLiteral("Заказ №5"), QStringLiteral("--body"),
                                               QStringLiteral("Добрый день!\nСм. вложение."),
                                               QStringLiteral("--attach"), offer}));
    EXPECT_EQ(arguments.mid(11), (QStringList{QStringLiteral("--to"), QStringLiteral("-client@example.com")}));
    const QString first = arguments.at(8);
    const QString second = arguments.at(10);
    EXPECT_EQ(arguments.at(7), QStringLiteral("--attach"));
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("Чертёж.png"));
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("Чертёж.png"));
    // Two attachments share a shown name, so their copies need different paths or the second would
    // overwrite the first.
    EXPECT_NE(first, second);
    EXPECT_EQ(Content(first), "drawing");
    EXPECT_EQ(Content(second), "second drawing");
    // The copies are still there after the send, so the test deletes the folder above the one
    // holding the first copy.
    QDir(QFileInfo(first).absolutePath() + QStringLiteral("/..")).removeRecursively();
}

TEST(MapiMailTest, WithoutRecipientTheComposeWindowOpensEmpty)
{
    MailCommandStandIn program(0);
    TECXMLParser mail;
    EXPECT_EQ(SendMapiMail(mail), 0);
    EXPECT_EQ(program.Arguments(), QStringList{QStringLiteral("--utf8")});
}

TEST(MapiMailTest, FailuresReturnTheirCode)
{
    TECXMLParser mail;
    mail.Root()->NamedItem(QStringLiteral("to"))->SetText(QStringLiteral("client@example.com"));
    {
        MailCommandStandIn program(4); // the mail program refused
        EXPECT_EQ(SendMapiMail(mail), 4);
    }

    QStringList shown;
    const MessageDialogHandler previous = SetMessageDialogHandler([&](const QString &text, TMsgDlgType, TMsgDlgButtons) {
        shown << text;
        return int(mrOk);
    });
    // A program that cannot be started gives 3, and the same number appears in the message shown
    // to the user.
    const QString saved = SetMailCommand(QStringLiteral("/nonexistent/xdg-email"));
    EXPECT_EQ(SendMapiMail(mail), 3);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Error while trying to send email: 3")});
    SetMailCommand(saved);
    SetMessageDialogHandler(previous);

    MailCommandStandIn program(0);
    // This file is never created, so sending must raise before the mail program is started.
    AddAttachment(mail, program.folder.filePath(QStringLiteral("missing.dat")), QStringLiteral("Смета.xls"));
    EXPECT_THROW(SendMapiMail(mail), EFileError);
    EXPECT_EQ(program.Arguments(), QStringList{QStringLiteral("<not run>")});
}
