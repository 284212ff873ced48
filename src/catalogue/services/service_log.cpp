/*
 * Builds the translated log lines that the catalogue services share.
 */
#include "catalogue/services/service_log.h"

#include "foundation/lang/translation.h"
#include "platform/errors.h"

#include <QStringList>

void ServiceLog::WriteNamed(const QString &Key, const QStringList &Names) const
{
    QStringList quoted;
    for (const QString &name : Names)
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    // The key is translated before the names go in, so the names themselves stay as they are.
    Write(FillPlaceholders(TranslateText(Key), quoted));
}

void ServiceLog::Done() const
{
    Write(QString());
    Write(OperationDoneText());
}

QString OperationDoneText()
{
    return TranslateText(QStringLiteral("{Операция выполнена.}"));
}
