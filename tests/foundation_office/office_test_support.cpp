/*
 * Shared ground for the tests that drive a real office: it starts Calc hidden, reaches into sheets
 * and cells, saves documents to a temporary folder and shuts the office down after the test. The
 * cell helpers build on one another, from the document to its first sheet, to a cell, to the
 * cell's text.
 */
#include "office_test_support.h"

#include "foundation/office/office_suite.h"
#include "foundation/office/uno_support.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

using namespace css;

void OfficeTest::SetUp()
{
    OfficeOptions options;
    options.HeadlessOnly = true;
    SetOfficeOptions(options);
    // A skip or a failed assertion here keeps the test body from running, but TearDown still runs.
    if (!OfficeInstalled())
        GTEST_SKIP() << "soffice is not installed; the office tests need LibreOffice Calc";
    ASSERT_TRUE(folder.isValid());
}

void OfficeTest::TearDown()
{
    // The shutdown has to come before the count, which would otherwise find the office still
    // running.
    ShutdownOffice();
    EXPECT_EQ(OfficeProcessesLeft(), 0);
}

OfficeParams OfficeTest::NewSpreadsheet()
{
    OfficeParams params;
    params.Hidden = true;
    // The call fills in params.Calc, the document the caller works with and has to close.
    OO_RunCalc(params);
    return params;
}

uno::Reference<sheet::XSpreadsheet> OfficeTest::FirstSheet(const uno::Reference<lang::XComponent> &document)
{
    // The sheets collection is asked for its index interface because the first sheet is wanted
    // whatever its name.
    const uno::Reference<container::XIndexAccess> sheets(
        uno::Reference<sheet::XSpreadsheetDocument>(document, uno::UNO_QUERY_THROW)->getSheets(), uno::UNO_QUERY_THROW);
    return uno::Reference<sheet::XSpreadsheet>(sheets->getByIndex(0), uno::UNO_QUERY_THROW);
}

uno::Reference<table::XCell> OfficeTest::Cell(const uno::Reference<lang::XComponent> &document, const QString &name)
{
    // A name yields a range even for a single cell; position 0, 0 is its top left cell.
    return FirstSheet(document)->getCellRangeByName(ToOUString(name))->getCellByPosition(0, 0);
}

QString OfficeTest::CellText(const uno::Reference<lang::XComponent> &document, const QString &name)
{
    return ToQString(uno::Reference<text::XTextRange>(Cell(document, name), uno::UNO_QUERY_THROW)->getString());
}

QString OfficeTest::SaveAndClose(const uno::Reference<lang::XComponent> &document, const QString &name)
{
    const QString path = folder.filePath(name);
    uno::Sequence<beans::PropertyValue> properties(1);
    properties.getArray()[0].Name = "FilterName";
    properties.getArray()[0].Value <<= rtl::OUString("calc8");
    // storeToURL writes a copy, and the document is closed right after it, so callers must not use
    // the reference again.
    uno::Reference<frame::XStorable>(document, uno::UNO_QUERY_THROW)->storeToURL(ToOUString(OfficeFileUrl(path)), properties);
    Close(document);
    return path;
}

void OfficeTest::Close(const uno::Reference<lang::XComponent> &document)
{
    // With true, whoever vetoes the closing takes over the duty to close the document later.
    uno::Reference<util::XCloseable>(document, uno::UNO_QUERY_THROW)->close(true);
}

int OfficeProcessesLeft(qint64 program)
{
    // Every office of a program was given a pipe named after its id.
    const QByteArray mark = "brelmox_" + QByteArray::number(program) + '_';
    int count = 0;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(entry));
        // A process may end between the listing and the opening; its file then fails to open and
        // it is not counted.
        if (commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().contains(mark))
            ++count;
    }
    return count;
}
