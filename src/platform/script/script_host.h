#pragma once

// What a host registered into one engine: classes and functions. Internal to
// the engine; hosts use ScriptEngine's methods.

#include "platform/script/script_class.h"
#include "platform/script/script_engine.h"

struct ScriptHostFunction {
    ScriptSignature signature;
    ScriptFunctionInfo info;
    QString name;                  // upper-case
    ScriptFunctionHandler handler;
};

struct ScriptHost {
    ScriptHost();

    // Upper-case names.
    QHash<QString, std::shared_ptr<ScriptClass>> classes;
    QHash<QString, std::shared_ptr<const ScriptHostFunction>> functions;
    std::vector<std::shared_ptr<const ScriptHostFunction>> functionOrder;

    ScriptClass *Find(const QString &upperName) const;
    ScriptClass &Add(const QString &name, const QString &parentName);
};
