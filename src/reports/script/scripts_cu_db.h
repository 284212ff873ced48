#pragma once

#include "platform/script/script_value.h"

#include <vector>

class ScriptEngine;

// The database functions of scripts: free SQL on the orders (ExecQueryO),
// catalogue (ExecQueryG) and personal (ExecQueryU) databases through the
// main data module's iwqo, iwqg and iwqu, the order list's condition, the
// counters of the main data module's data sets and the views of the
// production material list (OptSpisok). One instance for the run; the
// automation server calls ExecQueryO and ExecQueryG directly and reads the
// rows from the data set.
class TFSDDB {
public:
    static TFSDDB &Instance();

    ScriptValue ExecQueryO(const QString &name, std::vector<ScriptValue> &args);
    ScriptValue ExecQueryG(const QString &name, std::vector<ScriptValue> &args);
    ScriptValue ExecQueryU(const QString &name, std::vector<ScriptValue> &args);
    ScriptValue GetMatRecyclers(const QString &name, std::vector<ScriptValue> &args);
    ScriptValue ClearOffersFilter(const QString &name, std::vector<ScriptValue> &args);
    ScriptValue FilterOfferById(const QString &name, std::vector<ScriptValue> &args);
    ScriptValue RecordCount(const QString &name, std::vector<ScriptValue> &args);
    ScriptValue RecNo(const QString &name, std::vector<ScriptValue> &args);
    ScriptValue GetOptSpisokByGroup(const QString &name, std::vector<ScriptValue> &args);
    ScriptValue GetOptSpisokByGroup1(const QString &name, std::vector<ScriptValue> &args);
    ScriptValue GetOptSpisokByPID(const QString &name, std::vector<ScriptValue> &args);
    ScriptValue SetIndexName(const QString &name, std::vector<ScriptValue> &args);
    ScriptValue GetOptSpisokBySP(const QString &name, std::vector<ScriptValue> &args);

private:
    TFSDDB() = default;
};

// Registers the class "TFSDDB" and its functions, unless the engine knows it.
void RegisterScriptDBFunctions(ScriptEngine &Script);

// Whether a statement reads rows: its text without blanks, tabs and line
// breaks begins with SELECT (a comment before it does not count).
bool IsSelectStatement(const QString &query);
