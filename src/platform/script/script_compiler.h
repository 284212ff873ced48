#pragma once

#include "platform/script/script_tree.h"

struct ScriptHost;

struct ScriptCompileInput {
    QString text;
    std::shared_ptr<ScriptGlobals> globals;              // the host's variables already in it
    std::vector<std::shared_ptr<ScriptGlobals>> parents; // the nearest parent first
    std::vector<std::shared_ptr<const ScriptProgram>> parentPrograms; // routines the script may call
    const ScriptHost *host = nullptr;                    // classes and functions
};

// Compiles the whole script; raises EScriptError at the first error.
std::unique_ptr<ScriptProgram> ScriptCompile(const ScriptCompileInput &input);
