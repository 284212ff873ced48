// Guarded deletion of an object with its links and its price row.

#include "data/dmc/dmc.h"

#include "data/all_or_nothing.h"
#include "data/brsrv.h"
#include "data/dmc/dmc_support.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/lang/translation.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"

#include <QScopeGuard>

namespace {

// The objects that the calculation itself names; deleting one takes DeleteAll.
const QStringList SystemObjectNames = {
    QStringLiteral("конструкция"), QStringLiteral("конструкция_монтаж"), QStringLiteral("монтаж"),
    QStringLiteral("наценки"),     QStringLiteral("стеклопакет"),        QStringLiteral("гиб арки"),
    QStringLiteral("створкавсборе"), QStringLiteral("рама"),             QStringLiteral("импост"),
    QStringLiteral("вн.импост"),   QStringLiteral("створка"),            QStringLiteral("штульп"),
    QStringLiteral("штапик"),      QStringLiteral("опция 1"),            QStringLiteral("опция 2"),
    QStringLiteral("опция 3"),     QStringLiteral("опция 4"),            QStringLiteral("опция 5")};

// The catalogue records that name an object as their calculation object: a
// kind and a name a row.
const QString ReferenceQuery = QStringLiteral(
    "select 'Профильные системы', PROFNAME from profsys where OR1_ID = :G_ID or OR2_ID = :G_ID "
    "or OR3_ID = :G_ID or OR4_ID = :G_ID or OR5_ID = :G_ID "
    "union all select 'Фурнитура', FURN from furn where OR_ID = :G_ID "
    "union all select 'Основные профили', articul from articuls where OR1_ID = :G_ID or OR2_ID = :G_ID "
    "union all select 'Спец. профили', NAME from pricl where OR_ID = :G_ID "
    "union all select 'Расширители', NAME from rassh where OR_ID = :G_ID "
    "union all select 'Дополнения', NAME from kompl where OR_ID = :G_ID "
    "union all select 'Стеклопакеты', NAME from panetypes where OR_ID = :G_ID "
    "union all select 'Шпроссы', NAME from inners where OR_ID = :G_ID");

// A match takes either a whole name from the list or "_ОЦ_" anywhere in the name. The list is
// compared with the trimmed, lower-cased name, so " Рама " matches "рама", and an entry added in
// capitals would never match. The second test works on the upper-cased name, so "x_оц_1" counts as
// well.
bool IsSystemObject(const QString &Name)
{
    return SystemObjectNames.contains(Name.trimmed().toLower()) || Name.toUpper().contains(QStringLiteral("_ОЦ_"));
}

// The key is translated with its %s still in place and the name is filled in afterwards, so the
// lookup does not depend on the object's name.
QString ObjectMessage(const QString &Key, const QString &Name)
{
    return FillPlaceholders(TranslateText(Key), {Name});
}

} // namespace

// The result 0 covers three cases: no row with this ID, a refusal by the checks, and a delete that
// goods still holds as unapplied. In each of them the price row and the Links data set are left
// alone.
int TDMC::DeleteGood(int ID, int PID, bool &ShowWarnings, bool DeleteAll)
{
    SaveFilterState(*goods, true);
    // Set up before the first early return, so the filter state of goods comes back on every way
    // out, an exception included.
    const auto restore = qScopeGuard([this] { RestoreFilterState(*goods); });
    if (!goods->Locate(QStringLiteral("ID"), ID))
        return 0;
    const QString name = goods->FieldByName(QStringLiteral("MAT_NAME"))->AsString();
    // DeleteAll is tested first, so with it set none of the checks runs and no warning appears.
    if (!DeleteAll && RefusedToDelete(ID, PID, name, ShowWarnings))
        return 0;
    if (!DeleteGoodWithLinks(ID))
        return 0;
    // The price row goes only once the object is gone.
    if (PricesOpen() && MatPrices->Locate(QStringLiteral("ID"), ID)) {
        MatPrices->Delete();
        MatPrices->ApplyUpdates(-1);
    }
    // The links were deleted by statements sent straight to the database, which an open Links data
    // set does not notice by itself. Its own pending changes are applied before the refresh
    // rereads the rows.
    if (Links->Active()) {
        if (Links->ChangeCount() > 0)
            Links->ApplyUpdates(-1);
        Links->Refresh();
    }
    return 1;
}

// The checks run in a fixed order and the first that hits ends the method, so one object gives at
// most one warning. The answer to the warning changes ShowWarnings, not the result: the object
// stays refused either way.
bool TDMC::RefusedToDelete(int ID, int PID, const QString &Name, bool &ShowWarnings)
{
    FbTransaction &catalogue = FModule.IBTransactionG();
    // Counts the links under parents other than PID. With PID 3, an object linked under 3 and 5
    // gives 1 and is refused, while one linked only under 3 gives 0 and passes on to the next
    // check.
    const int elsewhere = FbSelectValue(catalogue,
                                        QStringLiteral("select count(*) from links where g_id = ? and g_pid <> ?"),
                                        {ID, PID})
                              .toInt();
    if (elsewhere > 0) {
        WarningAnswered(ObjectMessage(QStringLiteral("{Объект \"%s\" находится в содержимом других объектов!}"), Name),
                        ShowWarnings);
        return true;
    }
    bool referenced = false;
    try {
        FbStatement references(catalogue, ReferenceQuery);
        references.SetParam(QStringLiteral("G_ID"), ID);
        references.Execute();
        // One row is enough to refuse; the kind and name it carries are not read.
        referenced = references.Fetch();
        references.Close();
    } catch (const Exception &error) {
        qCWarning(lcDMC).noquote() << "references of object" << ID << "not read:" << error.Message();
    }
    if (referenced) {
        WarningAnswered(ObjectMessage(QStringLiteral("{Объект \"%s\" является объектом расчета!}"), Name), ShowWarnings);
        return true;
    }
    if (IsSystemObject(Name)) {
        WarningAnswered(ObjectMessage(QStringLiteral("{Объект \"%s\" является системным объектом расчета!}"), Name) +
                            QStringLiteral("\r\n\r\n") +
                            TranslateText(QStringLiteral(
                                "{Для удаления объекта и всех ссылок на него зажмите Shift перед выбором функции!}")),
                        ShowWarnings);
        return true;
    }
    return false;
}

// Deletes the current record of goods, while ID serves the link statements and the log, so goods
// must already stand on that object. DeleteGood sees to this with its Locate.
bool TDMC::DeleteGoodWithLinks(int ID)
{
    // The links and the object go together: a refused delete of the object
    // leaves its links as they were.
    FbTransaction &catalogue = FModule.IBTransactionG();
    const QString savepoint = QStringLiteral("BRELMOX_DELETE_GOOD");
    // A savepoint can only be set inside a running transaction. Undoing to it takes back this
    // deletion alone and keeps earlier uncommitted work in the same transaction.
    catalogue.EnsureActive();
    catalogue.SetSavepoint(savepoint);
    const auto undo = [&] {
        // Gone with a commit of the apply: what failed came after it.
        if (!UndoToSavepoint(catalogue, savepoint))
            qCWarning(lcDMC).noquote() << "delete of object" << ID << "not undone";
        // The database is only half of the undo: goods still carries the delete in its change log.
        // Cancelling brings the record back, along with any other pending change of goods.
        if (goods->ChangeCount() > 0)
            goods->CancelUpdates();
    };
    try {
        // The object can stand on both sides of a link. For object 7 this removes the row that
        // puts 7 under parent 3, and the next statement removes the row that puts 12 under 7;
        // object 12 itself stays.
        FbExecute(catalogue, QStringLiteral("delete from links where g_id = ?"), {ID});
        FbExecute(catalogue, QStringLiteral("delete from links where g_pid = ?"), {ID});
        goods->Delete();
        goods->ApplyUpdates(0);
        // A change still counted after the apply means that the delete did not reach the database,
        // so the links are restored too. An exception takes the other way out: the same undo, then
        // it is passed on to the caller.
        if (goods->ChangeCount() > 0) {
            undo();
            return false;
        }
    } catch (...) {
        undo();
        throw;
    }
    // Reached only when both link statements and the object's delete went through. DeleteGood
    // touches the price row after this commit.
    TBRSRV::CommitTransaction(catalogue);
    return true;
}
