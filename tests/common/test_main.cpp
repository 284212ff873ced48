#include "foundation/end_on_term.h"
#include "foundation/lang/language_choice.h"
#include "foundation/lang/translation.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The one main of every test executable: tests run without a display and get
// the application object that widgets, timers and threads expect. With
// BRELMOX_SYSTEM_LANGUAGE set (scripts/screenshots.sh sets it), the windows
// start in the system's language, as the login chooses it for a new user.
// Each test process keeps its user settings in a folder of its own (the
// programs it starts share it), so tests running side by side never read
// each other's settings, nor the developer's.
int main(int argc, char **argv)
{
    // A test stopped from outside (a hung one, at its timeout) still ends.
    EndProcessOnTerm();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir settings;
    if (qEnvironmentVariableIsEmpty("BRELMOX_TEST_SETTINGS") && settings.isValid()) {
        qputenv("BRELMOX_TEST_SETTINGS", "1");
        qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Qel"));
    QApplication::setApplicationName(QStringLiteral("BrelmoxTests"));
    if (!qEnvironmentVariableIsEmpty("BRELMOX_SYSTEM_LANGUAGE")) {
        // As the program starts: the lower layers' texts go through the translator too.
        InstallExceptionTranslator();
        // A test's static text may have read the dictionary before its resource was there.
        LoadLanguageResource(QStringLiteral("LNG"));
        UseLanguage(SystemLanguageCode());
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
