/*
 * Produces real spreadsheet files for the sheet tests: a Calc document is opened hidden, filled
 * from the sheet, stored and closed. The fixture asks for a headless office before it looks for an
 * installation, and skips the test when there is none.
 */
#include "sheet_window_support.h"

#include "../foundation_office/office_test_support.h"
#include "catalogue/sheets/catalogue_sheet.h"
#include "foundation/office/office_suite.h"
#include "foundation/office/oo_run_calc.h"
#include "foundation/office/uno_support.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/util/XCloseable.hpp>

using namespace css;

QString StoreSpreadsheet(const uno::Reference<lang::XComponent> &Document, const QString &Path)
{
    uno::Sequence<beans::PropertyValue> properties(1);
    properties.getArray()[0].Name = "FilterName";
    // This filter selects the OpenDocument spreadsheet format, whatever extension the path has.
    properties.getArray()[0].Value <<= rtl::OUString("calc8");
    uno::Reference<frame::XStorable>(Document, uno::UNO_QUERY_THROW)->storeToURL(ToOUString(OfficeFileUrl(Path)), properties);
    uno::Reference<util::XCloseable>(Document, uno::UNO_QUERY_THROW)->close(true);
    return Path;
}

QString SaveSheetFile(const CatalogueSheet &Sheet, const QString &Path)
{
    OfficeParams params;
    params.Hidden = true;
    OO_RunCalc(params);
    Sheet.WriteTo(params.Calc, FirstSheet(params.Calc));
    return StoreSpreadsheet(params.Calc, Path);
}

void CatalogueSheetWindowTest::SetUp()
{
    ConfigWindowTest::SetUp();
    OfficeOptions options;
    options.HeadlessOnly = true;
    SetOfficeOptions(options);
    // The skip returns from SetUp, so the folder check and the insert below do not run.
    if (!OfficeInstalled())
        GTEST_SKIP() << "soffice is not installed; the sheet tests need LibreOffice Calc";
    ASSERT_TRUE(files.isValid());
    Exec(dbCatalogue, QStringLiteral("insert into goodcat (id, pid, name) values (1, 0, 'Профили')"));
}
