#include "offers/exchange/offers_report_host.h"

namespace {

OffersReportHost *Installed = nullptr;

} // namespace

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
