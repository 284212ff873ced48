/*
 * Opens a spreadsheet in the office and hands its objects back through the same structure that
 * held the request. The file is checked first, then the context is obtained, and the service
 * manager, desktop and document are filled from it in that order.
 */
#include "foundation/office/oo_run_calc.h"

#include "foundation/office/calc_helpers.h"
#include "foundation/office/office_suite.h"
#include "foundation/office/uno_support.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/Desktop.hpp>

#include <QFileInfo>
#include <QUrl>

using namespace css;

QString OfficeFileUrl(const QString &fileName)
{
    return QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

void OO_RunCalc(OfficeParams &params)
{
    // The office would only report an unsupported address.
    if (!params.FileName.isEmpty() && !QFileInfo::exists(params.FileName))
        throw EFileError(QStringLiteral("{Файл %s не найден}"), {params.FileName});
    // Hidden together with ShownLater passes false here, yet the document still loads with
    // "Hidden" set to true.
    params.Context = OfficeContext(params.Hidden && !params.ShownLater);
    OfficeCall([&] {
        params.ServiceManager = params.Context->getServiceManager();
        params.Desktop = frame::Desktop::create(params.Context);
        // The length is fixed up front: slots 1 and 2 exist only with a filter name.
        uno::Sequence<beans::PropertyValue> properties(params.FilterName.isEmpty() ? 1 : 3);
        beans::PropertyValue *property = properties.getArray();
        property[0] = MakeCalcPropertyValue(QStringLiteral("Hidden"), uno::Any(params.Hidden));
        if (!params.FilterName.isEmpty()) {
            property[1] = MakeCalcPropertyValue(QStringLiteral("FilterName"), uno::Any(ToOUString(params.FilterName)));
            property[2] = MakeCalcPropertyValue(QStringLiteral("FilterFlags"), uno::Any(ToOUString(params.FilterFlags)));
        }
        const QString url =
            params.FileName.isEmpty() ? QStringLiteral("private:factory/scalc") : OfficeFileUrl(params.FileName);
        params.Calc = params.Desktop->loadComponentFromURL(ToOUString(url), "_blank", 0, properties);
    });
    if (!params.Calc.is())
        throw EFileError(QStringLiteral("{Не удалось открыть файл %s}"), {params.FileName});
}
