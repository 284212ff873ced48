#pragma once

#include "foundation/office/oo_run_calc.h"

#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/table/XCell.hpp>

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Tests that drive a real office: each starts LibreOffice without windows
// (its own profile and pipe) and ends it, and is skipped where the office is
// not installed.
class OfficeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new hidden spreadsheet.
    OfficeParams NewSpreadsheet();
    static css::uno::Reference<css::sheet::XSpreadsheet> FirstSheet(const css::uno::Reference<css::lang::XComponent> &document);
    static css::uno::Reference<css::table::XCell> Cell(const css::uno::Reference<css::lang::XComponent> &document,
                                                       const QString &name);
    static QString CellText(const css::uno::Reference<css::lang::XComponent> &document, const QString &name);
    // Stores the document as an .ods file in the test's folder and closes it.
    QString SaveAndClose(const css::uno::Reference<css::lang::XComponent> &document, const QString &name);
    static void Close(const css::uno::Reference<css::lang::XComponent> &document);

    QTemporaryDir folder;
};

// Processes of the offices of a program (by default this test process) still running.
int OfficeProcessesLeft(qint64 program = QCoreApplication::applicationPid());
