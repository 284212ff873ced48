/*
 * Reports whether a modifier key is down, taking the answer from an override when one is set and
 * otherwise asking the window system anew on each call.
 */
#include "foundation/utils/keyboard_state.h"

#include <QGuiApplication>

static std::optional<Qt::KeyboardModifiers> &ModifiersForTests()
{
    static std::optional<Qt::KeyboardModifiers> modifiers;
    return modifiers;
}

static bool IsDown(Qt::KeyboardModifier modifier)
{
    const std::optional<Qt::KeyboardModifiers> &forTests = ModifiersForTests();
    // An override holding no modifiers still counts as set and reports every key as up; only
    // nullopt leads to the query.
    return (forTests ? *forTests : QGuiApplication::queryKeyboardModifiers()).testFlag(modifier);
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

void SetKeyboardModifiersForTests(std::optional<Qt::KeyboardModifiers> modifiers)
{
    ModifiersForTests() = modifiers;
}
