#pragma once

#include "reports/script/scripts_prompt.h"

struct ViewOffersHooks;

// The desktop's answers to the script libraries: the glass-cutting options
// dialog, the file and folder dialogs, the clipboard, the system sound and
// the dictionary picker.
class WidgetScriptsPrompt : public ScriptsPrompt {
public:
    bool ShowPaneCutOptions(const QStringList &Lines, bool b1, bool b2, bool b3, PaneCutChoice &Choice) override;
    QStringList OpenFileNames(const ScriptFileDialog &Dialog, bool Many) override;
    QString SaveFileName(const ScriptFileDialog &Dialog) override;
    QString Directory(const QString &Start) override;
    void CopyToClipboard(const QString &Text) override;
    void PlaySound(const QString &Alias) override;
    void ShowDataSet(DataSet &Data) override;
};

// At start-up: the answers above, the script view module in every engine,
// and the remembered-folder save dialog of the windows that ask through the
// platform. (The report form's custom functions add the function library
// and the database functions to each engine it prepares.)
void InstallScriptLibrary();
// The orders window's file names through the same remembered-folder dialogs.
void FillScriptFileDialogs(ViewOffersHooks &hooks);
