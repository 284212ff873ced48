#include "foundation/office/uno_support.h"

rtl::OUString ToOUString(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return rtl::OUString::fromUtf8(rtl::OString(utf8.constData(), utf8.size()));
}

QString ToQString(const rtl::OUString &text)
{
    const rtl::OString utf8 = rtl::OUStringToOString(text, RTL_TEXTENCODING_UTF8);
    return QString::fromUtf8(utf8.getStr(), utf8.getLength());
}

void RaiseOfficeError(const css::uno::Exception &failure)
{
    throw EOfficeError(QStringLiteral("{Ошибка офисного приложения}\n%s"), {ToQString(failure.Message)});
}
