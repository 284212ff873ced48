#pragma once

#include <QStringList>

// The names of the fifteen lists of the dispatch sheet, list 1 first; a list
// without a name is empty. Report scripts receive them as "CLNames".
inline QStringList DispatchListNames()
{
    QStringList names(15);
    names[0] = QStringLiteral("Спец. профиля");
    names[1] = QStringLiteral("Дополнения");
    names[2] = QStringLiteral("Москитные сетки");
    names[10] = QStringLiteral("Прочее");
    return names;
}
