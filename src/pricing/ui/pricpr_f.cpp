/*
 * Adds nothing to TEdgeProfileForm but PricprF(), two texts and an object name.
 */
#include "pricing/ui/pricpr_f.h"

TPricprF::TPricprF(QWidget *Parent)
    : TEdgeProfileForm(PricprF(), QStringLiteral("{Спец.профиль}"), QStringLiteral("{Установить спец.профиль?}"),
                       Parent)
{
    setObjectName(QStringLiteral("PricprF"));
}
