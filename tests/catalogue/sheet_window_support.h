#pragma once

#include "config_window_support.h"

#include <com/sun/star/lang/XComponent.hpp>

#include <QString>
#include <QTemporaryDir>

class CatalogueSheet;

// Stores the document as a spreadsheet file at Path and closes it.
QString StoreSpreadsheet(const css::uno::Reference<css::lang::XComponent> &Document, const QString &Path);
// A spreadsheet file at Path holding the sheet's cells.
QString SaveSheetFile(const CatalogueSheet &Sheet, const QString &Path);

// The catalogue window on embedded databases with an office without
// windows; the test's sheets are files of its own folder. Skipped where no
// office is installed.
class CatalogueSheetWindowTest : public ConfigWindowTest {
protected:
    void SetUp() override;

    // A spreadsheet file of that name in the test's folder.
    QString SaveSheet(const CatalogueSheet &Sheet, const QString &Name)
    {
        return SaveSheetFile(Sheet, files.filePath(Name));
    }

    QTemporaryDir files;
};
