/*
 * Gives TEdgeProfileForm RasprF() and the extender texts, and adds only an object name.
 */
#include "pricing/ui/raspr_f.h"

TRasprF::TRasprF(QWidget *Parent)
    : TEdgeProfileForm(RasprF(), QStringLiteral("{Расширительный профиль}"),
                       QStringLiteral("{Установить расширительный профиль?}"), Parent)
{
    setObjectName(QStringLiteral("RasprF"));
}
