/*
 * Keeps module pointers in order of addition, without duplicates and without owning them.
 */
#include "platform/script/script_module.h"

#include <algorithm>

void ScriptModuleList::Add(ScriptModule *module)
{
    if (std::find(FModules.begin(), FModules.end(), module) == FModules.end())
        FModules.push_back(module);
}

void ScriptModuleList::Remove(ScriptModule *module)
{
    FModules.erase(std::remove(FModules.begin(), FModules.end(), module), FModules.end());
}

ScriptModuleList &GlobalModules()
{
    // Created at first use, so static initialisers elsewhere may already call this.
    static ScriptModuleList modules;
    return modules;
}
