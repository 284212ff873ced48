/*
 * Composes the text of two systemd service units and writes them to, or removes them from, the
 * unit folder under a given root. The text is built in full before the disk is touched, so a
 * refused value leaves an existing unit file as it was. Program, server and user values pass
 * through SystemdWord, which checks and quotes them for the command line.
 */
#include "server/order_server_units.h"

#include "platform/whole_file.h"

#include <QDir>
#include <QFile>

namespace {

void RefuseControlCharacters(const QString &Value)
{
    // A line break inside a value would end its line and let the rest be read as a directive of
    // its own.
    for (const QChar c : Value) {
        if (c.category() == QChar::Other_Control)
            throw EUnitValueError(QStringLiteral("{Значение ключа содержит управляющий символ}"));
    }
}

QString ExecStart(OrderServerUnit Unit, const OrderServerUnitSetup &Setup)
{
    QStringList words{SystemdWord(Setup.Program)};
    if (Unit == OrderServerUnit::Control) {
        words << QStringLiteral("/bmscontrol");
    } else {
        words << QStringLiteral("/bms");
        // Option and value are quoted as one word: a server "my host" gives "/server=my host" in
        // quotes, a single argument.
        if (!Setup.Server.isEmpty())
            words << SystemdWord(QStringLiteral("/server=") + Setup.Server);
        if (!Setup.User.isEmpty())
            words << SystemdWord(QStringLiteral("/user=") + Setup.User);
    }
    return words.join(QLatin1Char(' '));
}

} // namespace

QString UnitFileName(OrderServerUnit Unit)
{
    return Unit == OrderServerUnit::Worker ? QStringLiteral("BrelmoxMobileServer.service")
                                           : QStringLiteral("BrelmoxMobileServerControl.service");
}

QString SystemdWord(const QString &Word)
{
    RefuseControlCharacters(Word);
    QString word = Word;
    // In ExecStart= "%" starts a specifier and "$" a variable; doubled, each stands for itself.
    word.replace(QLatin1Char('%'), QStringLiteral("%%"));
    word.replace(QLatin1Char('$'), QStringLiteral("$$"));
    // An empty word needs quotes or it would vanish from the command line, and a lone ";" would
    // separate two commands. Tabs need no test here, being refused above as control characters.
    const bool plain = !word.isEmpty() && !word.contains(QLatin1Char(' ')) && !word.contains(QLatin1Char('"')) &&
                       !word.contains(QLatin1Char('\'')) && !word.contains(QLatin1Char('\\')) &&
                       !word.contains(QLatin1Char(';'));
    if (plain)
        return word;
    // Backslashes go first: after the quotes, this step would double the backslash just put before
    // each quote, and the quote would end the word early.
    word.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    word.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + word + QLatin1Char('"');
}

QString UnitText(OrderServerUnit Unit, const OrderServerUnitSetup &Setup)
{
    const bool worker = Unit == OrderServerUnit::Worker;
    // The account goes into User= without SystemdWord, so it is checked here, for both units.
    RefuseControlCharacters(Setup.Account);
    QStringList lines{
        QStringLiteral("[Unit]"),
        worker ? QStringLiteral("Description=Brelmox Mobile Server") : QStringLiteral("Description=Brelmox Mobile Server Control"),
        QStringLiteral("After=network-online.target"),
        QStringLiteral("Wants=network-online.target"),
        // A crash loop stops after five starts in 999 s.
        QStringLiteral("StartLimitIntervalSec=999"),
        QStringLiteral("StartLimitBurst=5"),
        QString(),
        QStringLiteral("[Service]"),
        QStringLiteral("Type=simple"),
    };
    // The worker finds its user's data folder and server list; the control
    // daemon stops and starts the worker's unit, so it stays root.
    if (worker && !Setup.Account.isEmpty())
        lines << QStringLiteral("User=") + Setup.Account;
    lines << QStringLiteral("ExecStart=") + ExecStart(Unit, Setup) << QStringLiteral("Restart=on-failure")
          << QStringLiteral("RestartSec=60ms");
    if (worker)
        lines << QStringLiteral("RestartPreventExitStatus=%1").arg(LoginFailedExitCode);
    // The last empty string makes the joined text end with a line break.
    lines << QString() << QStringLiteral("[Install]") << QStringLiteral("WantedBy=multi-user.target") << QString();
    return lines.join(QLatin1Char('\n'));
}

QString UnitFolder(const QString &Root)
{
    // Root is put in front as it is: "/tmp/x" gives "/tmp/x/etc/systemd/system".
    return Root + QStringLiteral("/etc/systemd/system");
}

void WriteUnitFile(const QString &Root, OrderServerUnit Unit, const OrderServerUnitSetup &Setup)
{
    const QByteArray text = UnitText(Unit, Setup).toUtf8();
    const QString folder = UnitFolder(Root);
    QDir().mkpath(folder);
    SaveWholeFile(folder + QLatin1Char('/') + UnitFileName(Unit), text);
}

void RemoveUnitFile(const QString &Root, OrderServerUnit Unit)
{
    QFile::remove(UnitFolder(Root) + QLatin1Char('/') + UnitFileName(Unit));
}
