#pragma once

#include <QString>
#include <QStringList>

class DataSet;

// What the glass-cutting options dialog hands back.
struct PaneCutChoice {
    int MaxC = 0;     // cells per trolley
    int FC = 1;       // first trolley
    int FN = 1;       // first cell
    QString s;        // the chosen line
    bool DG = false;  // keep positions together
};

// A file dialog as scripts ask for it: one filter entry Name|Ext, a starting
// folder and a proposed name.
struct ScriptFileDialog {
    QString Ext;
    QString Name;
    QString Folder;
    QString FileName;
};

// What the script libraries ask the user and the desktop. The user
// interface installs the widgets' answers; tests install their own. Without
// one, dialogs are cancelled and the rest does nothing.
class ScriptsPrompt {
public:
    virtual ~ScriptsPrompt() = default;
    // The glass-cutting options dialog over the lines; true on "Ok". The
    // choice is filled whatever the user pressed.
    virtual bool ShowPaneCutOptions(const QStringList &Lines, bool b1, bool b2, bool b3, PaneCutChoice &Choice) = 0;
    // The chosen files (several when Many), empty when cancelled.
    virtual QStringList OpenFileNames(const ScriptFileDialog &Dialog, bool Many) = 0;
    virtual QString SaveFileName(const ScriptFileDialog &Dialog) = 0;
    virtual QString Directory(const QString &Start) = 0;
    virtual void CopyToClipboard(const QString &Text) = 0;
    virtual void PlaySound(const QString &Alias) = 0;
    // The rows in the dictionary picker.
    virtual void ShowDataSet(DataSet &Data) = 0;
};

// Installs the answerer; returns the one it replaces (null: none).
ScriptsPrompt *SetScriptsPrompt(ScriptsPrompt *Prompt);
// Null when none is installed.
ScriptsPrompt *CurrentScriptsPrompt();
