#include "office_test_support.h"

#include "common/event_wait.h"

#include "foundation/office/office_process.h"
#include "foundation/office/office_suite.h"
#include "platform/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QUrl>

#include <cstdio>

#include <gtest/gtest.h>

namespace {

const char *const HoldOffice = "BRELMOX_TEST_HOLD_OFFICE";
const QByteArray Ready = "office ready";

// The profile folder that an office of the given program runs on, empty
// when none runs.
QString ProfileFolderOf(qint64 program)
{
    const QByteArray mark = "brelmox_" + QByteArray::number(program) + '_';
    const QByteArray option = "-env:UserInstallation=";
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!commandLine.open(QIODevice::ReadOnly))
            continue;
        const QByteArray arguments = commandLine.readAll();
        if (!arguments.contains(mark))
            continue;
        for (const QByteArray &argument : arguments.split('\0'))
            if (argument.startsWith(option))
                return QFileInfo(QUrl(QString::fromUtf8(argument.mid(option.size()))).toLocalFile()).path();
    }
    return {};
}

} // namespace

using OfficeProcessTest = OfficeTest;

// The test runs itself a second time as the program that is killed.
TEST_F(OfficeProcessTest, AKilledProgramLeavesNoOfficeAndANewStartRemovesItsProfile)
{
    if (qEnvironmentVariableIsSet(HoldOffice)) {
        NewSpreadsheet();
        std::printf("\n%s\n", Ready.constData());
        std::fflush(stdout);
        QThread::sleep(600);
        return;
    }
    const ::testing::TestInfo *self = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(HoldOffice), QStringLiteral("1"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromLatin1(self->test_suite_name()),
                                                               QString::fromLatin1(self->name()))});
    ASSERT_TRUE(program.waitForStarted());
    QByteArray output;
    ASSERT_TRUE(ServeEventsUntil([&] {
        program.waitForReadyRead(100);
        output += program.readAllStandardOutput();
        return output.contains(Ready) || program.state() == QProcess::NotRunning;
    }, std::chrono::minutes(3))) << output.constData();
    ASSERT_TRUE(output.contains(Ready)) << output.constData();

    const qint64 pid = program.processId();
    const QString profile = ProfileFolderOf(pid);
    ASSERT_FALSE(profile.isEmpty());
    ASSERT_GT(OfficeProcessesLeft(pid), 0);
    program.kill();
    ASSERT_TRUE(program.waitForFinished());
    EXPECT_TRUE(ServeEventsUntil([pid] { return OfficeProcessesLeft(pid) == 0; })) << OfficeProcessesLeft(pid);
    EXPECT_TRUE(QFileInfo::exists(profile));

    Close(NewSpreadsheet().Calc);
    EXPECT_FALSE(QFileInfo::exists(profile)) << profile.toStdString();
}

// The office with windows outlives the program while the user keeps its
// documents, so it must hold none of the program's files: an orders database
// kept open by it could not be attached by the next start. The office here
// is a script that lists the files it was given and ends without answering.
TEST_F(OfficeProcessTest, AnOfficeWithWindowsHoldsNoneOfTheProgramsFiles)
{
    const QString listing = folder.filePath(QStringLiteral("files.txt"));
    const QString office = folder.filePath(QStringLiteral("office"));
    QFile script(office);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nls -l /proc/$$/fd > \"$(dirname \"$0\")/files.txt.part\"\n"
                 "mv \"$(dirname \"$0\")/files.txt.part\" \"$(dirname \"$0\")/files.txt\"\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    QFile database(folder.filePath(QStringLiteral("BROFFERS.FDB")));
    ASSERT_TRUE(database.open(QIODevice::WriteOnly));

    EXPECT_THROW(OfficeProcess({office, false, 1}, OfficeLocalContext()), EMathError);
    ASSERT_TRUE(ServeEventsUntil([&] { return QFileInfo::exists(listing); }));
    QFile files(listing);
    ASSERT_TRUE(files.open(QIODevice::ReadOnly));
    const QByteArray held = files.readAll();
    EXPECT_TRUE(held.contains(" 0 -> ")) << held.constData();
    EXPECT_FALSE(held.contains("BROFFERS.FDB")) << held.constData();
}
