/*
 * Keeps up to two offices for this process, one without windows and one with, and starts either
 * when it is first asked for or no longer answers. A request picks the slot, drops a dead office,
 * registers the shutdown routine and starts a new process through the local UNO runtime, itself
 * created on demand. All of this lives in one shared object without a lock.
 */
#include "foundation/office/office_suite.h"

#include "foundation/office/office_process.h"
#include "foundation/office/uno_support.h"

#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QUrl>

#include <memory>

using namespace css;

namespace {

struct Suite {
    OfficeOptions Options;
    uno::Reference<uno::XComponentContext> Local;
    std::unique_ptr<OfficeProcess> Hidden;
    std::unique_ptr<OfficeProcess> Shown;
    bool ShutdownRegistered = false;
};

// Never destroyed: the offices end in ShutdownOffice, while the UNO runtime
// is still whole, not among the static destructors at exit.
Suite &TheSuite()
{
    static Suite *suite = new Suite;
    return *suite;
}

bool HasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The local UNO runtime, bootstrapped from the office's own settings, which
// know its type libraries.
const uno::Reference<uno::XComponentContext> &LocalContext()
{
    Suite &suite = TheSuite();
    // A failed bootstrap leaves this empty, so the next call tries again.
    if (!suite.Local.is()) {
        const QString ini = QStringLiteral(BRELMOX_OFFICE_PROGRAM_DIR "/fundamentalrc");
        // The settings file must be named before the bootstrap below reads it.
        rtl::Bootstrap::setIniFilename(ToOUString(QUrl::fromLocalFile(ini).toString(QUrl::FullyEncoded)));
        try {
            suite.Local = cppu::defaultBootstrap_InitialComponentContext();
        } catch (const uno::Exception &failure) {
            RaiseOfficeStartFailure(ToQString(failure.Message));
        }
    }
    return suite.Local;
}

} // namespace

uno::Reference<uno::XComponentContext> OfficeLocalContext()
{
    return LocalContext();
}

const OfficeOptions &CurrentOfficeOptions()
{
    return TheSuite().Options;
}

void SetOfficeOptions(const OfficeOptions &options)
{
    TheSuite().Options = options;
}

bool OfficeInstalled()
{
    return !QStandardPaths::findExecutable(CurrentOfficeOptions().Program).isEmpty();
}

uno::Reference<uno::XComponentContext> OfficeContext(bool hidden)
{
    Suite &suite = TheSuite();
    const bool headless = hidden || suite.Options.HeadlessOnly || !HasDisplay();
    // A reference to the slot itself, so the reset and the new office below land in the suite.
    std::unique_ptr<OfficeProcess> &office = headless ? suite.Hidden : suite.Shown;
    if (office && !office->Alive())
        office.reset();
    if (!office) {
        // Without an application object the registration waits for a later start; the flag keeps
        // the routine from being added twice.
        if (!suite.ShutdownRegistered && QCoreApplication::instance()) {
            qAddPostRoutine(ShutdownOffice);
            suite.ShutdownRegistered = true;
        }
        OfficeProcess::Launch launch;
        launch.Program = suite.Options.Program;
        launch.Headless = headless;
        launch.TimeoutSeconds = suite.Options.StartTimeoutSeconds;
        // If the start throws, the slot stays empty and the next request starts afresh.
        office = std::make_unique<OfficeProcess>(launch, LocalContext());
    }
    return office->Context();
}

void ShutdownOffice()
{
    Suite &suite = TheSuite();
    // The offices go first: ending them takes calls over connections made through the local
    // runtime, which is disposed of last.
    suite.Hidden.reset();
    suite.Shown.reset();
    if (suite.Local.is()) {
        uno::Reference<lang::XComponent>(suite.Local, uno::UNO_QUERY_THROW)->dispose();
        suite.Local.clear();
    }
}
