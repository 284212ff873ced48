#include "data/brsrv.h"
#include "data/brsrv_components.h"

#include "platform/errors.h"
#include "platform/fb/fb_names.h"
#include "platform/fb/fb_statement.h"

#include <limits>

// Every table with generated IDs has a generator named after it with "_ID".
// gen_id steps outside any transaction, so a reserved ID is never handed out
// twice, even when the caller's work is rolled back.
int TBRSRV::Reserve(int CID, const QString &TableName, int Step)
{
    qint64 value = 0;
    try {
        // A run of imports reserves thousands of IDs: each generator's step is prepared once.
        FbTransaction &transaction = Transaction(CID);
        const QString generator = CheckSqlName(TableName + QStringLiteral("_ID"));
        std::unique_ptr<FbGeneratorStep> &step = d->GeneratorSteps[{&transaction, generator, Step}];
        if (!step)
            step = std::make_unique<FbGeneratorStep>(transaction, generator, Step);
        value = step->Next();
    } catch (const Exception &error) {
        throw EDatabaseError(QStringLiteral("{Не удалось получить новый номер записи таблицы %s}\n%s"),
                             {TableName, error.Message()});
    }
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw ERangeError(QStringLiteral("{Счётчик номеров таблицы %s вышел за допустимые пределы}"), {TableName});
    return int(value);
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
