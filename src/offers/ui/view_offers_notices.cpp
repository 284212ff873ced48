#include "offers/ui/view_offers_f.h"

#include "platform/errors.h"

// The notices of the information tab, the colour and reserve marks and the
// load chart's day filter.

void TViewOffersF::ShowNotice(bool) {}
void TViewOffersF::ScrollBoxNoticeResize() {}
void TViewOffersF::ImageNoticeClick() {}
void TViewOffersF::NoticePanelCaptionClick() {}
void TViewOffersF::BitBtnNoticeNextClick() {}
void TViewOffersF::BitBtnNoticePriorClick() {}
void TViewOffersF::BitBtnNoticeHideClick() {}
void TViewOffersF::NoticeAExecute() {}

void TViewOffersF::ChColorsClick(QAction *)
{
    throw Exception(QStringLiteral("not built yet"));
}

void TViewOffersF::ChColorsClickParts(QAction *)
{
    throw Exception(QStringLiteral("not built yet"));
}

void TViewOffersF::PR0Click(QAction *)
{
    throw Exception(QStringLiteral("not built yet"));
}

void TViewOffersF::ChartManClickSeries(int) {}
