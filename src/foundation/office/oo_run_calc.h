#pragma once

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <QString>

// The office parameter array of "OO_RUNCALC": what to open (in) and the
// office objects that the caller then works on (out). The comments give the
// array's indexes.
struct OfficeParams {
    css::uno::Reference<css::uno::XComponentContext> Context;
    css::uno::Reference<css::lang::XMultiComponentFactory> ServiceManager; // 0
    css::uno::Reference<css::frame::XDesktop2> Desktop;                    // 1
    css::uno::Reference<css::lang::XComponent> Calc;                       // 2
    QString FileName;                                                      // 3: empty for a new spreadsheet
    bool Hidden = false;                                                   // 4
    // A hidden document that its writer shows when done: it goes to the
    // office with windows, so that the user sees it there.
    bool ShownLater = false;
    QString FilterName;                                                    // 5
    QString FilterFlags;                                                   // 6
};

// Starts the office when needed (without windows for a hidden document) and
// opens FileName, or a new spreadsheet when it is empty, in a new frame with
// the load properties "Hidden" and, with a filter name, "FilterName" and
// "FilterFlags". Raises EFileError when the file is missing or does not
// open, EMathError when the office cannot be started and EOfficeError when
// the office refuses.
void OO_RunCalc(OfficeParams &params);

// The address of a file for the office: an absolute, encoded file URL.
QString OfficeFileUrl(const QString &fileName);
