#include "pricing/saving/position_apply.h"

#include "platform/dataset/data_set.h"
#include "platform/errors.h"

void ApplyPosition(DataSet &Positions)
{
    try {
        if (Positions.ChangeCount() > 0)
            Positions.ApplyUpdates(-1);
    } catch (const EUpdateRefused &refusal) {
        throw EDatabaseError(QStringLiteral("{Позиция не сохранена в заказе}!\r\r%s"), {refusal.Message()});
    }
    try {
        Positions.RefreshRecord();
    } catch (const Exception &) {
        // The row is stored; a refresh that fails changes nothing of it.
    }
}
