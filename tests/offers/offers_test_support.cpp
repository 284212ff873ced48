/*
 * Points both scopes of INI settings into the test's temporary folder and collects message dialogs
 * through a handler that captures the fixture, so TearDown must put the previous one back.
 */
#include "offers_test_support.h"

#include <QSettings>

void OffersTest::SetUp()
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, registry.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, registry.filePath(QStringLiteral("machine")));
    FPrevious = SetMessageDialogHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
        messages << text;
        return Answer;
    });
}

void OffersTest::TearDown()
{
    SetMessageDialogHandler(FPrevious);
}
