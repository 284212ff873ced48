#include "foundation/utils/keyboard_state.h"

#include <QGuiApplication>

static bool IsDown(Qt::KeyboardModifier modifier)
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(modifier);
}

bool IsShiftDown()
{
    return IsDown(Qt::ShiftModifier);
}

bool IsAltDown()
{
    return IsDown(Qt::AltModifier);
}

bool IsCtrlDown()
{
    return IsDown(Qt::ControlModifier);
}
