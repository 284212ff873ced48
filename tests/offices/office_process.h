#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Offices on one database server for the tests: each office is this test
// program run again (the disabled test OfficeProcess.DISABLED_Work) with its
// work in the environment. It logs in as TestUser through the server on the
// folder, starts the main data module and reports what it was told, a line
// each: "office:" and the kind of report, then its values, separated by tabs.
//
// The work, one of:
//   start ROUNDS                 starts the main data module ROUNDS times
//   orders COUNT CLIENT SETTINGS makes COUNT orders of CLIENT with the
//                                numbering settings (C13,C53: common 13 and 53 on; U: personal)
//                                and reports the milliseconds they took
//   edits ORDER COUNT FIELD      changes FIELD of random positions of ORDER COUNT times
//   add ORDER                    adds a position to ORDER; after a refusal it
//                                waits for a line on its input and tries again
//   hold ORDER                   renumbers ORDER uncommitted until a line on its input
//   keep ORDER OTHER FIELD       changes FIELD of ORDER's last position, goes to
//                                OTHER and back; after a line on its input applies
//   save ORDER FIELD VALUE       reads ORDER; after a line on its input sets FIELD
//                                of its first position to VALUE and saves it
// Offices started together meet at a barrier before their work.
class OfficeRun {
public:
    OfficeRun(const QString &Folder, const QString &Name, const QStringList &Work, int Offices);
    OfficeRun(const OfficeRun &) = delete;
    OfficeRun &operator=(const OfficeRun &) = delete;

    // Waits for the end; an office still running after Limit milliseconds is
    // killed, which fails the test.
    void Finish(int Limit = 60000);
    int ExitCode() const { return FExitCode; }
    qint64 Elapsed() const { return FElapsed; }
    // The reports of one kind, each the list of its values.
    QList<QStringList> Reports(const QString &Kind) const;
    // What the office wrote, for failure messages.
    QString Output() const { return FOutput; }

    // Waits for a report of that kind (empty after Limit milliseconds) and
    // answers with a line on the office's input.
    QStringList WaitFor(const QString &Kind, int Limit);
    void Tell(const QString &Line);

private:
    void Read();

    QTemporaryDir FLock;
    QProcess FProcess;
    QElapsedTimer FClock;
    QString FPending;
    QString FOutput;
    QList<QStringList> FReports;
    int FExitCode = -1;
    qint64 FElapsed = 0;
};
