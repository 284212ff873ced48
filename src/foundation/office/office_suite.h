#pragma once

#include <com/sun/star/uno/Reference.h>

#include <QString>

namespace com::sun::star::uno {
class XComponentContext;
}

// The office suite that spreadsheets go through: LibreOffice, started by
// this process on first use and driven through UNO. Hidden documents go to
// an office without windows (its own profile and pipe, so concurrent
// processes never meet); shown documents to an office with windows under the
// user's profile. Main thread only.

struct OfficeOptions {
    // The office program; the default is found on the PATH.
    QString Program = QStringLiteral("soffice");
    // Every document, also a shown one, goes to the office without windows
    // (tests, machines without a display).
    bool HeadlessOnly = false;
    // Seconds a starting office may take to accept the connection.
    int StartTimeoutSeconds = 60;
};

const OfficeOptions &CurrentOfficeOptions();
// Takes effect for offices started from now on.
void SetOfficeOptions(const OfficeOptions &options);

// Whether the office program can be found.
bool OfficeInstalled();

// The component context of the office for hidden or shown documents,
// started (again) when it is not running. Raises EMathError with
// "{Ошибка запуска Calc. Переустановите LibreOffice!}" and the reason when
// the office cannot be started.
css::uno::Reference<css::uno::XComponentContext> OfficeContext(bool hidden);

// The UNO runtime of this process, which knows the office's types and
// serves what needs no office (reflection, invocation).
css::uno::Reference<css::uno::XComponentContext> OfficeLocalContext();

// Ends the office without windows, together with its documents, and lets
// go of the one with windows (ended only when the user has no window left
// in it). Runs by itself when the application object is destroyed.
void ShutdownOffice();
