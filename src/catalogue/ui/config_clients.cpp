/*
 * Sets up the dealer page and refills its client table from a list fetched over HTTP. The load
 * button runs Button3Click through Guarded; the address is built from the two entries that
 * BuildDealerPage looks up, so the page must be built first. The fetched text is parsed into
 * clients, and each becomes a new record whose region is found by its description.
 */
#include "catalogue/ui/config_f.h"

#include "catalogue/catalogue_hooks.h"
#include "catalogue/clients_list.h"
#include "data/dmc/dmc.h"
#include "foundation/office/calc_data_set.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/ui/data_source.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

void TConfigF::BuildDealerPage()
{
    EditUpdatesURL = findChild<QLineEdit *>(QStringLiteral("EditUpdatesURL"));
    EditUpdatesPSW = findChild<QLineEdit *>(QStringLiteral("EditUpdatesPSW"));
    EditUpdatesPSW->setEchoMode(QLineEdit::Password);
    auto *dealer = findChild<QWidget *>(QStringLiteral("TabSheetDealer"));
    AddAction("ClientsExportA", "{Экспорт}", [] { ExportDataSetToCalc(*DMC->BaseClients, {}, true); });
    AddAction("ClientsImportA", "{Импорт}", [] { ImportCalcSheetToDataSet(*DMC->BaseClients, false); });
    // The list takes its rows from the source named ds_baseclients, which the window makes over
    // the same BaseClients that the export and import actions use.
    const DictionaryPage clients = {"TabSheetBaseClients", "", 0, "ds_baseclients", "", "PanelBaseClients",
                                    "BitBtn170", "BitBtn171", "BitBtn172"};
    QWidget *list = AddDictionaryPage(nullptr, clients, dealer);
    auto *load = new QPushButton(QStringLiteral("{Загрузить список клиентов}"), list);
    load->setObjectName(QStringLiteral("Button3"));
    connect(load, &QPushButton::clicked, this, [this] { Guarded([this] { Button3Click(); }); });
    AddButtons(list, {QStringLiteral("ClientsExportA"), QStringLiteral("ClientsImportA")});
    // The cast relies on the page having a box layout; index 0 puts the load button ahead of the
    // list's other items.
    static_cast<QBoxLayout *>(list->layout())->insertWidget(0, load, 0, Qt::AlignLeft);
}

void TConfigF::Button3Click()
{
    // With no fetch hook installed the click does nothing, and the table keeps its rows.
    const auto &get = CatalogueSessionHooks().HttpGet;
    if (!get)
        return;
    const QList<DealerClient> clients =
        ParseClientsList(get(ClientsListUrl(EditUpdatesURL->text(), EditUpdatesPSW->text())));
    DataSet &list = *DMC->BaseClients;
    DataSet &regions = *DMC->Regions;
    const auto regionOf = [&regions](const QString &Dsc) -> QVariant {
        // Scans from the first region for each client and stops at the first match, ignoring case.
        // This moves the current record of Regions, which stays at the match or at the end.
        for (regions.First(); !regions.Eof(); regions.Next()) {
            if (regions.FieldByName(QStringLiteral("DSC"))->AsString().compare(Dsc, Qt::CaseInsensitive) == 0)
                return regions.FieldByName(QStringLiteral("ID"))->Value();
        }
        return {};
    };
    list.DisableControls();
    const auto enable = qScopeGuard([&list] { list.EnableControls(); });
    // Emptied only after fetching and parsing have succeeded, so an exception from either leaves
    // the old clients in place.
    list.EmptyDataSet();
    for (const DealerClient &client : clients) {
        list.Append();
        list.FieldByName(QStringLiteral("ID"))->SetAsString(client.ID);
        list.FieldByName(QStringLiteral("NAME"))->SetAsString(client.Name);
        const QVariant region = regionOf(client.RegionDsc);
        // An unknown region leaves REGION_ID as Append set it; the client is still added.
        if (region.isValid())
            list.FieldByName(QStringLiteral("REGION_ID"))->SetValue(region);
        list.Post();
    }
}
