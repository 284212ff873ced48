#pragma once

#include "platform/errors.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/uno/Exception.hpp>
#include <rtl/ustring.hxx>

#include <QString>

#include <initializer_list>
#include <utility>

// Texts between Qt and the office: through UTF-8, so Cyrillic passes whole.
rtl::OUString ToOUString(const QString &text);
QString ToQString(const rtl::OUString &text);

// The arguments of an office call given by name.
css::uno::Sequence<css::beans::PropertyValue> PropertyList(std::initializer_list<css::beans::PropertyValue> values);

// A failure the office reported; the message is the office's own text.
BRELMOX_DECLARE_EXCEPTION(EOfficeError, Exception)

// Raises EOfficeError with the office's message of the failure.
[[noreturn]] void RaiseOfficeError(const css::uno::Exception &failure);

// Runs work and turns a failure of the office into EOfficeError, so callers
// handle it like every other failure of the system.
template <typename Work>
decltype(auto) OfficeCall(Work &&work)
{
    try {
        return std::forward<Work>(work)();
    } catch (const css::uno::Exception &failure) {
        RaiseOfficeError(failure);
    }
}

// Closes an office document when the scope ends, also after a failure.
class DocumentCloser {
public:
    explicit DocumentCloser(const css::uno::Reference<css::lang::XComponent> &document);
    ~DocumentCloser();
    DocumentCloser(const DocumentCloser &) = delete;
    DocumentCloser &operator=(const DocumentCloser &) = delete;

private:
    css::uno::Reference<css::lang::XComponent> FDocument;
};

// The first sheet of a spreadsheet document.
css::uno::Reference<css::sheet::XSpreadsheet> FirstSheet(const css::uno::Reference<css::lang::XComponent> &document);
// The cell range a sheet uses, from A1 to its last used row and column.
css::table::CellRangeAddress UsedArea(const css::uno::Reference<css::sheet::XSpreadsheet> &sheet);
