/*
 * Confirms with the user, reads a date in the short display format and has the data module store
 * it as ZReadyD.
 */
#include "offers/ready_date.h"

#include "data/dm/dm_f.h"
#include "foundation/format_settings.h"
#include "foundation/lang/translation.h"
#include "platform/message_dialog.h"

#include <QDate>

void ChangeReadyDate(TDM &DM)
{
    if (MessageDlg(TranslateText(QStringLiteral("{Изменить дату готовности?}")), TMsgDlgType::mtWarning,
                   mbYes | mbCancel) != mrYes)
        return;
    QString text = QDate::currentDate().toString(ShortDateFormat());
    if (!InputQuery(TranslateText(QStringLiteral("{Ввод даты}")), TranslateText(QStringLiteral("{Введите дату}")), text))
        return;
    // The text must fit the same short format that produced the proposal; spaces at either end are
    // dropped first.
    const QDate date = QDate::fromString(text.trimmed(), ShortDateFormat());
    if (!date.isValid()) {
        MessageDlg(TranslateText(QStringLiteral("{Неверно введена дата}!")), TMsgDlgType::mtError, mbOK);
        return;
    }
    DM.SetOfferValue(QStringLiteral("ZReadyD"), date.toString(ShortDateFormat()));
}
