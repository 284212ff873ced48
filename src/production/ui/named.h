#pragma once

#include <QLatin1String>

#include <utility>

// A new widget or action with the object name by which tests, styles and
// the saved layouts find it.
template <class T, class... Args>
T *Named(const char *Name, Args &&...args)
{
    auto *object = new T(std::forward<Args>(args)...);
    object->setObjectName(QLatin1String(Name));
    return object;
}
