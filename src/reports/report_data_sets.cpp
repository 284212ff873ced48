/*
 * Gives report templates their data under the names they use. ReportDataSets wraps the data
 * module's sets, the logo table and the scratch tables as sources that follow those sets' cursors
 * and hide money fields where needed. ReportSelections adds sources whose rows are computed:
 * moving to a row puts the module's own cursors on the selected order, position or batch, so the
 * other sources then show that record. Reset has to run at the start of a report, because
 * positions are collected when their first record is asked for and kept until the next Reset.
 * AddReportDataSets hands both groups to a report.
 */
#include "reports/report_data_sets.h"

#include "calc/datamodule/dmr.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "foundation/money_right.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"
#include "platform/report/report.h"

namespace {

// Holds a pointer to a member of TDM, not a data set, so the table can be a compile-time constant
// and is resolved against the module given to ReportDataSets. A set may stand under more than one
// name, as parts does with ds_parts and parts_table.
struct NamedSet {
    const char *UserName;
    DataSet *TDM::*Set;
};

// The main data module's data sets by the names templates give them.
constexpr NamedSet ModuleSets[] = {
    {"ds_first", &TDM::frst},
    {"ds_sec", &TDM::scnd},
    {"ds_grouprep", &TDM::grouprep},
    {"ds_grouprep_r", &TDM::grouprep},
    {"ds_profsys", &TDM::profsys},
    {"profsys_table", &TDM::profsys},
    {"ds_furnsys", &TDM::furn},
    {"furnsys_table", &TDM::furn},
    {"ds_offers", &TDM::offers},
    {"ds_constructions", &TDM::constructions},
    {"ds_constructions_l", &TDM::constructions},
    {"constructions_table", &TDM::constructions},
    {"ds_parts", &TDM::parts},
    {"parts_table", &TDM::parts},
    {"ds_r_stvorki", &TDM::r_stvorki},
    {"ds_clients", &TDM::Clients},
    {"clients_table", &TDM::Clients},
    {"ds_dpanes", &TDM::DPanes},
    {"ds_dstvorki", &TDM::DStvorki},
    {"ds_ddata", &TDM::DDATA},
    {"ds_dkompl", &TDM::DKOMPL},
    {"ds_utypes", &TDM::Utypes},
    {"utypes_table", &TDM::Utypes},
    {"ds_curkompl", &TDM::curkompl},
    {"curkompl_table", &TDM::curkompl},
    {"ds_lamtypes", &TDM::LamTypes},
    {"ds_dm_panetypes", &TDM::panetypes},
    {"panetypes_table", &TDM::panetypes},
    {"panes_list", &TDM::r_panes},
    {"panes_stock", &TDM::Ostpanes},
    {"profiles_table", &TDM::profiles},
    {"constructions_calculationU", &TDM::constructions_calculationU},
    {"constructions_info", &TDM::r_construction},
    {"constructions_panes", &TDM::constructions_panes},
    {"constructions_stvorki", &TDM::constructions_stvorki},
    {"panes_table", &TDM::panes},
    {"spanels_table", &TDM::spanels},
    {"nopanes_table", &TDM::nopanes},
    {"kompl_table", &TDM::kompl},
    {"stockprofiles_table", &TDM::ostprofiles},
    {"constrtypes_table", &TDM::constrtypes},
    {"nhistory_table", &TDM::NHistory},
    {"nperrors_table", &TDM::NPErrors},
    {"iwqo_table", &TDM::iwqo},
    {"constructions_calculation", &TDM::constructions_calculation},
    {"constructions_calculationU_opt", &TDM::calculationU_buffer},
    {"calculationU_buffer", &TDM::calculationU_buffer},
    {"calculation_buffer", &TDM::calculation_buffer},
    {"curkompl_buffer", &TDM::CurKompl_Buffer},
    {"NRacks_Table", &TDM::NRacks},
    {"nconfig_table", &TDM::NConfig},
    {"panes_images_table", &TDM::panes_images},
    {"stock1dim_table", &TDM::Stock1Dim},
    {"panetypes_copy_table", &TDM::panetypes_copy},
    {"nvpos_table", &TDM::nvpos},
    {"pays_table", &TDM::Pays},
    {"constructions_spanels", &TDM::constructions_spanels},
    {"constructions_nopanes", &TDM::constructions_nopanes},
    {"constructions_arc", &TDM::constructions_arc},
    {"constructions_stock", &TDM::OstConstructions},
    {"iwqg_table", &TDM::iwqg},
    {"mans_table", &TDM::mans},
    {"directions_table", &TDM::Directions},
    {"users_table", &TDM::users},
    {"managers_table", &TDM::managers},
    {"offertype_table", &TDM::offertype},
    {"clientsfrom_table", &TDM::ClientsFrom},
    {"panes_images_buffer", &TDM::panes_images_buffer},
    {"panesU_table", &TDM::panesU},
    {"spanelsU_table", &TDM::spanelsU},
    {"nopanesU_table", &TDM::noPanesU},
    {"constructions_arc_buffer", &TDM::constructions_arc_buffer},
    {"nusers_table", &TDM::nusers},
    {"statusnp_table", &TDM::statusnp},
    {"regions_table", &TDM::Regions},
    {"reports_table", &TDM::Reports},
};

// A data set whose money fields read as nothing (0, an empty text) while
// the logged-in user is barred from prices.
class PriceGuardedSource : public DataSetSource {
public:
    using DataSetSource::DataSetSource;
    // The value is read first and then passed with its field name to ShownValue, so that the
    // decision to blank it rests on the field and is made at each read.
    QVariant Value(const QString &Field) const override
    {
        return ShownValue(Field, DataSetSource::Value(Field));
    }
};

// A walk over the orders that shows itself on the progress bar.
class ProgressDataSetSource : public PriceGuardedSource {
public:
    ProgressDataSetSource(DataSet &Set, QString UserName, ReportProgress Progress)
        : PriceGuardedSource(Set, std::move(UserName))
        , FProgress(std::move(Progress))
    {
    }
    void First() override
    {
        // The move comes before the report of it, since Moved reads the record number from the
        // set's cursor; the other way round the bar would lag one record behind.
        PriceGuardedSource::First();
        Moved();
    }
    void Next() override
    {
        PriceGuardedSource::Next();
        Moved();
    }
    void Prior() override
    {
        PriceGuardedSource::Prior();
        Moved();
    }

private:
    void Moved()
    {
        // An empty callback is allowed and means a walk without a progress bar.
        if (FProgress)
            FProgress(Data().RecNo(), Data().RecordCount());
    }
    ReportProgress FProgress;
};

const QString NotFound = QStringLiteral("{Не обнаружена выделенная запись в наборе данных}! {Повторите выделение данных}!");

} // namespace

ReportDataSets::ReportDataSets(TDM &DM, TDMr *DMr, DataSet *LogoCD, const std::array<DataSet *, 15> &VT,
                               ReportProgress Progress)
{
    // A set that is null gets no source, so a template naming it finds nothing under that name.
    // The logo table, the parts module and the scratch tables may therefore be absent.
    const auto add = [this](DataSet *Set, const QString &UserName) {
        if (Set)
            FSources.push_back(std::make_unique<PriceGuardedSource>(*Set, UserName));
    };
    add(LogoCD, QStringLiteral("ds_logo"));
    add(LogoCD, QStringLiteral("globalparams_table"));
    for (const NamedSet &named : ModuleSets)
        add(DM.*named.Set, QLatin1String(named.UserName));
    // The same set is also listed as ds_offers, but a walk under that name leaves the progress bar
    // alone. DM.offers must exist here, as it is dereferenced without the null check that add
    // makes.
    FSources.push_back(std::make_unique<ProgressDataSetSource>(*DM.offers, QStringLiteral("offers_table"),
                                                               std::move(Progress)));
    add(DMr ? DMr->t_parts : nullptr, QStringLiteral("goods_table"));
    for (int i = 1; i <= 9; ++i)
        add(VT[size_t(i - 1)], QStringLiteral("VT%1_Table").arg(i));
    // The last six tables take names from 90 on: table 10 sits at index 9 and is called
    // VT90_Table, table 15 sits at index 14 and is called VT95_Table.
    for (int i = 10; i <= 15; ++i)
        add(VT[size_t(i - 1)], QStringLiteral("VT%1_Table").arg(80 + i));
}

ReportDataSets::~ReportDataSets() = default;

// The callbacks set here keep a pointer to this object and run whenever a report moves one of the
// four sources, so a report must not walk them after the object is gone.
ReportSelections::ReportSelections(TDM &DM, ReportProgress Progress)
    : FDM(DM)
    , FProgress(std::move(Progress))
    , FSelection(std::make_unique<TECXMLParser>())
{
    const auto progress = [this](int Row, int Count) {
        if (FProgress)
            FProgress(Row, Count);
    };
    offers_selected.SetOnMove([this, progress](int Row) {
        FDM.LocateSelectedOffer(Row);
        progress(Row, int(FDM.SelectedOffers.size()));
    });
    offers_selof.SetOnMove([this](int Row) {
        try {
            FDM.LocateSelectedOffer(Row);
        } catch (const Exception &) {
            // this walk goes on past an order that moved
        }
    });
    constructions_selected.SetOnMove([this, progress](int Row) {
        // An empty document means that positions are not collected yet. Reset leaves the source
        // one record long, so the walk asks for row 0, lands here, and CollectPositions then puts
        // the true count in place.
        if (FSelection->Root()->SubItemCount() == 0) {
            CollectPositions();
            // Selected orders without positions print none (their offer is
            // still printed and saved); with no order selected the walk fails.
            if (FSelection->Root()->SubItemCount() == 0 && !FDM.SelectedOffers.isEmpty())
                return;
        }
        LocatePosition(Row);
        progress(Row, FSelection->Root()->SubItemCount());
    });
    parts_selected.SetOnMove([this](int Row) { FDM.LocateSelectedPart(Row); });
}

ReportSelections::~ReportSelections() = default;

void ReportSelections::Reset()
{
    // A hook that is not set counts as nothing selected, which makes the walk empty.
    const int offers = TDM::Hooks().SelectedOfferRows ? int(TDM::Hooks().SelectedOfferRows().size()) : 0;
    FDM.CollectSelectedOfferIds();
    offers_selof.SetRecordCount(offers);
    offers_selected.SetRecordCount(offers);
    // One record stands in for a count not known yet. With 0 the walk would have no first record
    // to ask for, and the positions would never be collected.
    constructions_selected.SetRecordCount(1);
    FSelection->Root()->Clear();
    const int parts = TDM::Hooks().SelectedPartRows ? int(TDM::Hooks().SelectedPartRows().size()) : 0;
    FDM.CollectSelectedPartIds();
    parts_selected.SetRecordCount(parts);
}

// Fills the document with one row for each position, order by order as they were selected and by
// ID within an order, then sets the walk's length to the number of rows.
void ReportSelections::CollectPositions()
{
    constructions_selected.SetRecordCount(0);
    FDM.CollectSelectedOfferIds();
    TXMLItem *root = FSelection->Root();
    FbStatement &query = FDM.Module().iwqo();
    query.Prepare(QStringLiteral("select ID from constructions where pid = ? order by ID"));
    for (const QString &order : FDM.SelectedOffers) {
        query.SetParam(0, order.toInt());
        query.Execute();
        while (query.Fetch()) {
            // A positive ReportPositionID narrows the walk to that one position; orders that do
            // not hold it add no row.
            if (FDM.ReportPositionID > 0 && query.Value(0).toInt() != FDM.ReportPositionID)
                continue;
            // The row's number is the count before it is added, so the first is Row0 and the names
            // match the indexes LocatePosition uses.
            TXMLItem *row = root->New(QStringLiteral("Row%1").arg(root->SubItemCount()));
            row->NamedItem(QStringLiteral("OID"))->SetText(order);
            row->NamedItem(QStringLiteral("CID"))->SetText(query.Value(0).toString());
        }
        query.Close();
    }
    constructions_selected.SetRecordCount(root->SubItemCount());
}

void ReportSelections::LocatePosition(int Row)
{
    TXMLItem *root = FSelection->Root();
    // With nothing collected, row 0 already fails here because 0 >= 0; that is how a walk without
    // a selected order ends in an error.
    if (Row >= root->SubItemCount())
        throw EDatabaseError(NotFound);
    TXMLItem *row = root->SubItems(Row);
    const int order = row->NamedItem(QStringLiteral("OID"))->AsInteger();
    const int position = row->NamedItem(QStringLiteral("CID"))->AsInteger();
    // The order is located first and the position only once the order is found, so that both
    // cursors belong together when the report reads them.
    if (!FDM.offers->Locate(QStringLiteral("ID"), order) || !FDM.constructions->Locate(QStringLiteral("ID"), position))
        throw EDatabaseError(NotFound);
}

void AddReportDataSets(Report &Target, const ReportDataSets &Sets, ReportSelections &Selections)
{
    // Finding this very object under its name shows that the report was served before, so a second
    // call adds no duplicates. The report is given plain pointers, hence Sets and Selections must
    // outlive its use of them.
    if (Target.FindDataSource(QStringLiteral("offers_selected")) == &Selections.offers_selected)
        return;
    for (const auto &source : Sets.Sources())
        Target.AddDataSource(source.get());
    for (UserDataSource *source : {&Selections.offers_selected, &Selections.offers_selof,
                                   &Selections.constructions_selected, &Selections.parts_selected})
        Target.AddDataSource(source);
}
