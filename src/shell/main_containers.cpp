/*
 * Sizes the containers that a calculation session shares and keeps one pane array for the whole
 * process. That array is a function-local static outside MainWorkContainers, so its entries remain
 * when a container object is destroyed.
 */
#include "shell/main_containers.h"

#include "foundation/xml/xml_item.h"

MainWorkContainers::MainWorkContainers()
    : ModelStreams(1000)
    , ProfileTypeOrder{QStringLiteral("0"),   QStringLiteral("20"),  QStringLiteral("7"),   QStringLiteral("1"),
                       QStringLiteral("6"),   QStringLiteral("14"),  QStringLiteral("202"), QStringLiteral("203"),
                       QStringLiteral("210"), QStringLiteral("211"), QStringLiteral("5"),   QStringLiteral("50"),
                       QStringLiteral("3"),   QStringLiteral("4"),   QStringLiteral("12"),  QStringLiteral("8"),
                       QStringLiteral("11"),  QStringLiteral("13"),  QStringLiteral("15"),  QStringLiteral("16")}
    , Images{std::vector<QImage>(1002), std::vector<QImage>(1002)}
{
    IDSInfo.Root()->SetName(QStringLiteral("IDSInfo"));
    // With 2001 rows, indexes 0 to 2000 are valid in each table.
    for (std::vector<QStringList> &table : LineModelLists)
        table.resize(2001);
}

std::vector<TPaneSize> &SessionPaneSizes()
{
    static std::vector<TPaneSize> panes;
    return panes;
}

void PrepareSessionPaneSizes()
{
    std::vector<TPaneSize> &panes = SessionPaneSizes();
    // With 11 entries or more the panes already stored are kept.
    if (panes.size() >= 11)
        return;
    panes.resize(101);
    panes.front() = TPaneSize();
}
