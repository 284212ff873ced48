/*
 * Gives a grid the common behaviour of the list windows and supplies its default handlers.
 * SetupGridView connects them through lambdas that go to the single CXUTIL object, and fills only
 * the slots left empty, so handlers set beforehand win. The grid needs its object name before the
 * call, because the name is part of the registry key.
 */
#include "foundation/ui/cx_utils.h"

#include "foundation/ui/registry_layout_store.h"

#include <QHeaderView>
#include <QTableView>

TCXUTIL &CXUTIL()
{
    static TCXUTIL instance;
    return instance;
}

void TCXUTIL::cxGridDataSummaryGetText(const DBGrid &grid, const SummaryItem &item, const QVariant &, QString &text) const
{
    if (item.Kind == SummaryKind::Sum)
        text.replace(QLatin1String("SUM"), grid.ColumnCaption(item.FieldName));
}

void TCXUTIL::cxGridOffersDBTableViewOffersCellDblClick(DBGrid &grid) const
{
    grid.View()->edit(grid.View()->currentIndex());
}

QString GridLayoutKey(const DBGrid &View)
{
    return QStringLiteral("Software\\Qel\\Grids\\") + ProgramFileName() + QLatin1Char('\\') + View.objectName();
}

void SetupGridView(DBGrid *View)
{
    View->KeepLayout(std::make_shared<RegistryLayoutStore>(), GridLayoutKey(*View));
    if (!View->OnCellDblClick())
        View->SetOnCellDblClick([](DBGrid &grid) { CXUTIL().cxGridOffersDBTableViewOffersCellDblClick(grid); });
    // Of the view's own triggers only the edit key stays; a double click reaches the editor
    // through the handler above.
    View->View()->setEditTriggers(QAbstractItemView::EditKeyPressed);
    View->SetIncSearch(true);
    View->SetMultiSelect(true);
    View->View()->verticalHeader()->show();
    View->SetFooterVisible(true);
    View->SetSummaryOverSelected(true);
    for (SummaryItem &item : View->Summaries())
        if (!item.OnGetText)
            item.OnGetText = [](const DBGrid &grid, const SummaryItem &summary, const QVariant &value, QString &text) {
                CXUTIL().cxGridDataSummaryGetText(grid, summary, value, text);
            };
    // Run after the loop so that the new text handlers take part.
    View->UpdateSummaries();
    for (int position = 0; position < View->ColumnCount(); ++position) {
        const QString name = View->ColumnField(position)->FieldName();
        if (!View->ColumnVisible(name))
            View->SetColumnCustomizable(name, false);
    }
}
