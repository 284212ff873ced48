/*
 * Splits a script and runs its statements in order on the caller's transaction, which is held by
 * reference and so must outlive this object.
 */
#include "platform/fb/fb_script.h"

#include "platform/fb/fb_sql_text.h"
#include "platform/fb/fb_transaction.h"

#include <QRegularExpression>

FbScript::FbScript(FbTransaction &transaction)
    : FTransaction(transaction)
{
}

void FbScript::Execute(const QString &script)
{
    // The anchors demand the whole statement: "COMMIT WORK" ends the transaction here, while
    // "commit retain" matches neither pattern and goes to ExecuteImmediate.
    static const QRegularExpression commit(QStringLiteral(R"(^commit(\s+work)?$)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rollback(QStringLiteral(R"(^rollback(\s+work)?$)"),
                                             QRegularExpression::CaseInsensitiveOption);
    for (const QString &statement : SplitSqlScript(script)) {
        if (commit.match(statement).hasMatch())
            FTransaction.Commit();
        else if (rollback.match(statement).hasMatch())
            FTransaction.Rollback();
        else
            FTransaction.ExecuteImmediate(statement);
    }
}
