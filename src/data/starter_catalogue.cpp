#include "data/starter_catalogue.h"

#include "data/base_files.h"
#include "data/brsrv.h"
#include "data/schema_scripts.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/stored_values.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_script.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "platform/message_dialog.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <array>
#include <functional>

Q_LOGGING_CATEGORY(lcStarter, "brelmox.starter", QtInfoMsg)

namespace {

// A mark is a generator: it is made with the database and goes with the
// starter rows' commit.
QString PendingMark(int CID)
{
    switch (CID) {
    case dbCatalogue:
        return QStringLiteral("STARTER_CATALOGUE");
    case dbOrders:
        return QStringLiteral("STARTER_ORDERS");
    default:
        throw EDatabaseError(QStringLiteral("{Неверный код базы данных: %s}"), {QString::number(CID)});
    }
}

// Whether the database on Transaction carries its mark. A marked database
// is filled in a transaction of its own, so only the starter rows are undone
// by a failure.
bool Marked(FbTransaction &Transaction, int CID)
{
    const bool marked =
        FbSelectValue(Transaction, QStringLiteral("select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME = ?"),
                      {PendingMark(CID)})
            .toInt() > 0;
    Transaction.Commit();
    return marked;
}

// Fills the marked database with its starter script and removes the mark.
void FillStarterRows(FbTransaction &Transaction, int CID, const QString &Script)
{
    FbScript(Transaction).Execute(SchemaScript(Script));
    Transaction.ExecuteImmediate(QStringLiteral("DROP GENERATOR ") + PendingMark(CID));
}

// The currency rates of the catalogue's settings, roubles first.
std::array<double, 3> SettingRates(FbTransaction &Catalogue)
{
    std::array<double, 3> rates{};
    for (int k = 0; k < 3; ++k)
        rates[size_t(k)] =
            FbSelectValue(Catalogue, QStringLiteral("select F1 from USERCONFIG where ID = ?"), {1601 + k}).toDouble();
    return rates;
}

// The sample's purchase prices go into the prices database as the catalogue
// editor keeps them: encoded, in three currencies at the settings' rates and
// without a margin of their own, since the price groups' coefficients are
// the dealer's margins. An object saved in the editor then keeps its price.
void WritePurchasePrices(FbTransaction &Catalogue, FbTransaction &Prices)
{
    const std::array<double, 3> rates = SettingRates(Catalogue);
    QVariantList currency{QStringLiteral("Курс")};
    for (int side = 0; side < 2; ++side)
        for (const double rate : rates)
            currency << EncodeStoredValue(rate);
    FbExecute(Prices,
              QStringLiteral("update or insert into CURRENCY (ID, NAME, C1, C2, C3, O1, O2, O3, SORTID) "
                             "values (1, ?, ?, ?, ?, ?, ?, ?, 1) matching (ID)"),
              currency);
    FbExecute(Prices,
              QStringLiteral("update or insert into MARGINS (ID, NAME, ZVALUE, SORTID) values (1, ?, ?, 1) matching (ID)"),
              {QStringLiteral("Без наценки"), EncodeStoredValue(1)});
    FbStatement goods(Catalogue, QStringLiteral("select ID, PRICE_1, PRICE_2, PRICE_3 from GOODS "
                                                "where coalesce(PRICE_1, 0) <> 0 or coalesce(PRICE_2, 0) <> 0 "
                                                "or coalesce(PRICE_3, 0) <> 0"));
    goods.Execute();
    while (goods.Fetch()) {
        QVariantList row{goods.Value(0)};
        double cost = 0;
        for (int k = 0; k < 3; ++k) {
            const double price = goods.Value(k + 1).toDouble();
            row << EncodeStoredValue(price);
            cost += price * rates[size_t(k)];
        }
        row << EncodeStoredValue(cost);
        FbExecute(Prices,
                  QStringLiteral("update or insert into MATPRICES (ID, C_ID, M_ID, P_IN1, P_IN2, P_IN3, P_IN) "
                                 "values (?, 1, 1, ?, ?, ?, ?) matching (ID)"),
                  row);
    }
}

} // namespace

void CreateStarterBase(int CID, const QString &databaseName, const QString &user, const QString &password)
{
    const QString install = InstalledBaseScript(CID);
    const QString mark = PendingMark(CID);
    CreateDatabaseFile(
        databaseName, user, password,
        [&](FbConnection &base) {
            FbScript script(base.DefaultTransaction());
            script.Execute(install);
            script.Execute(QStringLiteral("CREATE GENERATOR ") + mark + QStringLiteral(";\nCOMMIT;"));
        },
        InstalledBaseForcedWrites(CID));
}

bool InstallPendingStarterCatalogue(FbConnection &Catalogue, FbConnection &Prices)
{
    FbTransaction &transaction = Catalogue.DefaultTransaction();
    if (!Marked(transaction, dbCatalogue))
        return false;
    FbTransaction &prices = Prices.DefaultTransaction();
    try {
        FillStarterRows(transaction, dbCatalogue, QStringLiteral("starter_catalogue.sql"));
        WritePurchasePrices(transaction, prices);
        // The prices are written again by a start that finds the mark.
        prices.Commit();
        transaction.Commit();
    } catch (...) {
        prices.Rollback();
        transaction.Rollback();
        throw;
    }
    return true;
}

bool InstallPendingStarterOrders(FbConnection &Orders)
{
    FbTransaction &transaction = Orders.DefaultTransaction();
    if (!Marked(transaction, dbOrders))
        return false;
    try {
        FillStarterRows(transaction, dbOrders, QStringLiteral("starter_orders.sql"));
        transaction.Commit();
    } catch (...) {
        transaction.Rollback();
        throw;
    }
    return true;
}

namespace {

void InstallTelling(const FbConnection &Base, const char *What, const std::function<bool()> &Install)
{
    try {
        if (Install())
            qCInfo(lcStarter).noquote() << Base.DatabaseName() << "received the" << What;
    } catch (const Exception &error) {
        qCWarning(lcStarter).noquote() << "the" << What << "was not installed in" << Base.DatabaseName() << ":"
                                       << error.Message();
        MessageDlg(FillPlaceholders(TranslateText(QStringLiteral("{Начальные данные базы %s не записаны}: %s\r\r"
                                                                 "{Следующий запуск программы запишет их снова}.")),
                                    {QFileInfo(Base.DatabaseName()).fileName(), error.Message()}),
                   TMsgDlgType::mtWarning, mbOK);
    }
}

} // namespace

void InstallStarterCatalogue(FbConnection &Catalogue, FbConnection &Prices)
{
    InstallTelling(Catalogue, "starter catalogue", [&] { return InstallPendingStarterCatalogue(Catalogue, Prices); });
}

void InstallStarterOrders(FbConnection &Orders)
{
    InstallTelling(Orders, "starter client and manager", [&] { return InstallPendingStarterOrders(Orders); });
}
