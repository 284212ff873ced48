/*
 * Fills the order database before the session starts, points the globals DM and BRSRV at the
 * session's modules and only then builds the window. Teardown destroys the window first, while
 * those globals are still set, and clears them before the base fixture shuts down.
 */
#include "offers_window_support.h"

#include "offers/view_offers_hooks.h"

#include <QDateTime>

void OffersWindowTest::SetUp()
{
    DMTest::SetUp();
    const QString order = QStringLiteral("insert into offers (id, ztype, clientid, actdate, notext, guid) "
                                         "values (?, ?, ?, ?, ?, ?)");
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    Exec(Orders, QStringLiteral("insert into clients (id, name) values (17, 'Иванов')"));
    Exec(Orders, QStringLiteral("insert into clients (id, name) values (18, 'O''Brien')"));
    // An empty QVariant is stored as null: orders 2, 3 and 5 have no client, and order 4 has no
    // number.
    const struct {
        int ID;
        int Kind;
        QVariant Client;
        QVariant Number;
    } documents[] = {{1, 0, 17, QStringLiteral("N1")}, {2, 0, QVariant(), QStringLiteral("A-7")},
                     {3, 1, QVariant(), QStringLiteral("N3")}, {4, 0, 18, QVariant()},
                     {5, 3, QVariant(), QStringLiteral("N5")}};
    for (const auto &document : documents)
        Exec(Orders, order,
             {document.ID, document.Kind, document.Client, today, document.Number,
              QStringLiteral("{G%1}").arg(document.ID)});
    Start();
    DM = dm.get();
    BRSRV = module.get();
    OffersHooks() = {};
    FWindow = std::make_unique<TViewOffersF>();
}

void OffersWindowTest::TearDown()
{
    FWindow.reset();
    OffersHooks() = {};
    DM = nullptr;
    BRSRV = nullptr;
    DMTest::TearDown();
}

void OffersWindowTest::ReopenWindow(const std::function<void()> &Between)
{
    FWindow.reset();
    // The default argument is an empty std::function, and calling that would throw.
    if (Between)
        Between();
    FWindow = std::make_unique<TViewOffersF>();
}
