/*
 * Keeps the process-wide pointer to the installed report host and three shared byte buffers, and
 * supplies the default preview of a pages file.
 */
#include "offers/exchange/offers_report_host.h"

#include "platform/errors.h"

#include <QFile>

namespace {

// Null until SetOffersReport is called; nothing here deletes the host.
OffersReportHost *Installed = nullptr;

} // namespace

void OffersReportHost::ShowPagesFile(const QString &FileName, const QString &)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("{Не удалось открыть файл %s: %s}"), {FileName, file.errorString()});
    ShowPages(file.readAll());
}

OffersReportHost *OffersReport()
{
    return Installed;
}

void SetOffersReport(OffersReportHost *Host)
{
    Installed = Host;
}

QByteArray &WorkStream()
{
    // Created on the first call and kept, so the reference stays valid.
    static QByteArray bytes;
    return bytes;
}

QByteArray &PackStream()
{
    static QByteArray bytes;
    return bytes;
}

QByteArray &PagesStream()
{
    static QByteArray bytes;
    return bytes;
}
