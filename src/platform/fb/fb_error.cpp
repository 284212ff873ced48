/*
 * Constructors of the Firebird errors: the engine's own text goes to the base class as the detail,
 * which FbMessage() reads back, so only codes and table are kept here.
 */
#include "platform/fb/fb_error.h"

EFbError::EFbError(QString message, QStringList arguments, int sqlCode, qint64 gdsCode, QString fbMessage)
    : EDatabaseError(std::move(message), std::move(arguments), std::move(fbMessage))
    , FSqlCode(sqlCode)
    , FGdsCode(gdsCode)
{
}

EFbLockConflict::EFbLockConflict(QString message, QStringList arguments, int sqlCode, qint64 gdsCode,
                                 QString fbMessage, QString table)
    : EFbError(std::move(message), std::move(arguments), sqlCode, gdsCode, std::move(fbMessage))
    , FTable(std::move(table))
{
}
