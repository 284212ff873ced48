#pragma once

#include "platform/script/script_value.h"

#include <optional>
#include <vector>

enum class ScriptParamMode : quint8 { Value, Const, Var };

// One routine as a host registers it by its declaration text, e.g.
// "function GetFileNameForOpen(ext,name:string;dn:string=''):string;".
struct ScriptSignature {
    struct Param {
        QString name;
        ScriptParamMode mode = ScriptParamMode::Value;
        QString typeName;                       // as written; empty when none is given
        std::optional<ScriptValue> defaultValue;
    };

    QString name;                               // as written
    bool isFunction = false;                    // the keyword; a procedure may still name a result
    std::vector<Param> params;
    QString resultType;                         // empty for none

    bool HasResult() const { return !resultType.isEmpty(); }
    int RequiredCount() const;
};

// Reads a declaration text; raises EScriptError "{Неверное описание функции}: %s"
// naming the text when it cannot.
ScriptSignature ParseScriptSignature(const QString &text);
