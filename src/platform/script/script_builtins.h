#pragma once

#include "platform/script/script_tree.h"

#include <optional>

// The routines and constants every script knows; names upper-case.
const ScriptBuiltin *ScriptFindBuiltin(const QString &name);
std::optional<ScriptValue> ScriptFindConstant(const QString &name);

// Delphi's Format over a variant array of arguments.
QString ScriptFormat(const QString &format, const ScriptValue &arguments, const ScriptFormatSettings &settings);
