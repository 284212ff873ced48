#pragma once

#include <vector>

class ScriptEngine;

// A set of classes, functions and variables a host registers into engines.
class ScriptModule {
public:
    virtual ~ScriptModule() = default;
    virtual void Register(ScriptEngine &engine) = 0;
};

// Modules registered into every engine created after they were added.
class ScriptModuleList {
public:
    void Add(ScriptModule *module);
    void Remove(ScriptModule *module);
    const std::vector<ScriptModule *> &Modules() const { return FModules; }

private:
    std::vector<ScriptModule *> FModules;
};

ScriptModuleList &GlobalModules();
