#include "pricing/accessories/set_all_kompl.h"

#include "calc/datamodule/dmr.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "data/dm/dm_f.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"
#include "pricing/pricing_panel.h"

#include <QScopeGuard>

SetAllKompl::SetAllKompl(PricingPanel &Panel)
    : FPanel(Panel)
{
}

SetAllKompl::~SetAllKompl() = default;

DataSet &SetAllKompl::Line() const
{
    return FPanel.Calc().Environment().curkompl();
}

DataSet &SetAllKompl::Catalogue() const
{
    return FPanel.Kompl();
}

QString SetAllKompl::Caption() const
{
    return QStringLiteral("{Установка дополнений} - ");
}

void SetAllKompl::Accept()
{
    throw Exception(QStringLiteral("{Не реализовано}"));
}

namespace {

DataSet &Bound(DataSet *Own, DataSet *(*Module)(), const QString &Name)
{
    if (Own)
        return *Own;
    if (DataSet *set = Module())
        return *set;
    throw EDatabaseError(QStringLiteral("{Набор данных %s не открыт}"), {Name});
}

} // namespace

DataSet &PricingPanel::Kompl() const
{
    return Bound(KomplSet, [] { return DM ? DM->kompl : nullptr; }, QStringLiteral("kompl"));
}

DataSet &PricingPanel::Goods() const
{
    return Bound(GoodsSet, [] { return DMr ? DMr->t_parts : nullptr; }, QStringLiteral("t_parts"));
}

DataSet &PricingPanel::GoodsFolders() const
{
    return Bound(GoodsFoldersSet, [] { return DM ? DM->goodcat : nullptr; }, QStringLiteral("goodcat"));
}

void PricingPanel::SetAllKomplAExecute(PanelControl *)
{
    DataSet &line = FCalc.Environment().curkompl();
    auto cancel = qScopeGuard([&line] {
        if (line.State() == DataSetState::Edit || line.State() == DataSetState::Insert)
            line.Cancel();
    });
    SetAllKompl dialog(*this);
    if (ShowSetAllKompl && ShowSetAllKompl(dialog))
        cancel.dismiss();
}
