#pragma once

#include "data/network/http_exchange.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class TBRSRV;

// The update service's address from the global configuration's
// "UpdatesURL": blanks removed; empty or the maker's bare domain name gives
// the first update host; "http://" in front when there is no scheme; a
// final "/".
QString NormalisedUpdateAddress(const QString &UpdatesURL);

// Address + Path with the account as query values, both percent-encoded.
QUrl UpdateServiceUrl(const QString &Address, const QString &Path, const QString &User, const QString &Password);

// Puts Data in place of the file Target: written beside it with the old
// file's permissions, checked by Check (when given), made executable when
// Executable, and renamed in; the old file stays under Target + Suffix. Returns the backup's
// name (empty when there was no old file). Nothing is replaced when writing
// or the check fails.
QString ReplaceFile(const QString &Target, const QByteArray &Data, const QString &Suffix, bool Executable,
                    const std::function<void(const QString &NewFile)> &Check = {});

// The update window: what the update service offers against the local
// catalogue update and program version, and the downloads. A program or
// installation package is taken only from an HTTPS service whose
// certificate verifies; over plain HTTP it is refused.
class TDilerUpdatesF : public QDialog {
public:
    // FormCreate: asks the service at once; a service nobody configured is
    // not asked, the window says so.
    explicit TDilerUpdatesF(TBRSRV &Module, QWidget *parent = nullptr);

    QLabel *CurObnLabel;
    QLabel *CurProgramLabel;
    QLabel *ServerObnLabel;
    QLabel *ServerProgramLabel;
    QPushButton *ButtonUpdate;
    QPushButton *ButtonInstall;
    QProgressBar *PB;

    QString UpdateAddress() const { return FAddress; }
    QString InstallFileName() const { return FInstallFileName; }

    // Whether a label shows a difference (red).
    static bool IsRed(const QLabel *Label);

    void ButtonUpdateClick();
    void ButtonInstallClick();

    // The program file that an update replaces (this program's unless set).
    QString ProgramFile;
    // Asks where the installation package goes (a save dialog unless set);
    // empty for none.
    std::function<QString(const QString &Proposed)> AskInstallFile;
    // Starts the new program and ends this one (a detached start and the
    // application's quit unless set); raises when it cannot start.
    std::function<void(const QString &Program)> Restart;
    // The most a download may inflate to, far above a catalogue database and
    // a program file: a damaged or hostile download is refused before it
    // fills the memory.
    struct InflatedCaps {
        qint64 Catalogue = qint64(2) << 30;
        qint64 Program = qint64(1) << 30;
    };
    InflatedCaps Caps;

private:
    void FormCreate();
    HttpAnswer AskService(const QString &Path, bool Head);
    void UpdateBase(const QString &Suffix);
    void UpdateProgram(const QString &Suffix);
    static void SetRed(QLabel *Label);

    TBRSRV &FModule;
    HttpExchange FHttp;
    QString FAddress;
    QString FInstallFileName;
    QString FUser;
    QString FPassword;
};
