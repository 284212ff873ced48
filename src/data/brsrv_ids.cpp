#include "data/brsrv.h"

#include "platform/errors.h"
#include "platform/fb/fb_names.h"
#include "platform/fb/fb_statement.h"

#include <functional>
#include <limits>

namespace {

// The generator's value as an ID of the table; a failure names the table.
int CheckedId(const QString &TableName, const std::function<qint64()> &Step)
{
    qint64 value = 0;
    try {
        value = Step();
    } catch (const Exception &error) {
        throw EDatabaseError(QStringLiteral("{Не удалось получить новый номер записи таблицы %s}\n%s"),
                             {TableName, error.Message()});
    }
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw ERangeError(QStringLiteral("{Счётчик номеров таблицы %s вышел за допустимые пределы}"), {TableName});
    return int(value);
}

QString GeneratorOf(const QString &TableName)
{
    return CheckSqlName(TableName + QStringLiteral("_ID"));
}

} // namespace

// Every table with generated IDs has a generator named after it with "_ID".
// gen_id steps outside any transaction, so a reserved ID is never handed out
// twice, even when the caller's work is rolled back.
int TBRSRV::Reserve(int CID, const QString &TableName, int Step)
{
    return CheckedId(TableName, [&] { return FbGenId(Transaction(CID), GeneratorOf(TableName), Step); });
}

int TBRSRV::ReserveOId(const QString &TableName, int NC)
{
    return Reserve(dbOrders, TableName, NC);
}

int TBRSRV::ReserveGID(const QString &TableName)
{
    return Reserve(dbCatalogue, TableName, 1);
}

int TBRSRV::ReserveUId(const QString &TableName)
{
    return Reserve(dbPersonal, TableName, 1);
}

int TBRSRV::ReserveLocalId(const QString &TableName)
{
    return Reserve(dbPersonal, TableName, 1);
}

int TBRSRV::ReservePId(const QString &TableName)
{
    return Reserve(dbPrices, TableName, 1);
}

CatalogueIdRun::CatalogueIdRun(TBRSRV &Module) : FModule(Module) {}

CatalogueIdRun::~CatalogueIdRun() = default;

int CatalogueIdRun::Reserve(const QString &TableName)
{
    return CheckedId(TableName, [&] {
        std::unique_ptr<FbGeneratorStep> &step = FSteps[TableName];
        if (!step)
            step = std::make_unique<FbGeneratorStep>(FModule.Transaction(dbCatalogue), GeneratorOf(TableName), 1);
        return step->Next();
    });
}
