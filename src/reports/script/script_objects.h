#pragma once

#include <cstddef>
#include <vector>

class QIODevice;
class QString;
class ScriptClass;
class ScriptValue;

// Host objects as script arguments.

// The text of an argument; empty when it is missing or unassigned (a
// default the caller did not give).
QString ScriptTextArg(const std::vector<ScriptValue> &args, std::size_t index);
// Whether the class is the named one or below it.
bool ScriptClassIs(const ScriptClass *scriptClass, const char *name);
// The instance of an object argument of the class (or below it); anything
// else raises EScriptError.
void *ScriptObjectArg(const std::vector<ScriptValue> &args, std::size_t index, const char *className);
// The device behind a script's TStream argument (a QBuffer or a QFile).
QIODevice &ScriptStreamOf(const ScriptValue &value);
// Empties a memory or file stream and puts its position at 0.
void EmptyScriptStream(QIODevice &stream);
