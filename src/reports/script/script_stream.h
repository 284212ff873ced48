#pragma once

class QIODevice;
class ScriptValue;

// The device behind a script's TStream argument (a QBuffer or a QFile);
// anything else raises EScriptError.
QIODevice &ScriptStreamOf(const ScriptValue &value);
// Empties a memory or file stream and puts its position at 0.
void EmptyScriptStream(QIODevice &stream);
