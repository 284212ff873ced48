/*
 * Gives script functions their Qt widgets: file and folder dialogs, clipboard, beep and data set
 * view. InstallScriptLibrary registers the prompt object and the function library. AskFileName
 * goes the other way, calling a library function by its name, so the save handler and the offers
 * window's hooks get their file names through the same functions that scripts use.
 */
#include "reports/ui/script_dialogs.h"

#include "foundation/ui/zk_dict_form_f.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/view_offers_hooks.h"
#include "platform/save_file_name.h"
#include "reports/script/script_functions.h"
#include "reports/ui/chpane_f.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// One filter entry: the purpose's name over the pattern.
QString FilterOf(const ScriptFileDialog &Dialog)
{
    return Dialog.Name + QStringLiteral(" (") + Dialog.Ext + QLatin1Char(')');
}

// An absolute file name wins over the folder, and a relative one is joined to it: "C:/out" and
// "a.pdf" start at "C:/out/a.pdf". Without a file name the dialog starts in the folder.
QString StartOf(const ScriptFileDialog &Dialog)
{
    if (Dialog.FileName.isEmpty())
        return Dialog.Folder;
    if (Dialog.Folder.isEmpty() || QFileInfo(Dialog.FileName).isAbsolute())
        return Dialog.FileName;
    return QDir(Dialog.Folder).filePath(Dialog.FileName);
}

QString AskFileName(const QString &UpperName, const QString &Ext, const QString &Name, const QString &FileName = {})
{
    // The pattern comes before its description here, the reverse of the order FilterOf displays
    // them in.
    std::vector<ScriptValue> args{Ext, Name, FileName};
    return TFunctions::Instance().UserFunc(UpperName, args).ToString();
}

} // namespace

bool WidgetScriptsPrompt::ShowPaneCutOptions(const QStringList &Lines, bool b1, bool b2, bool b3, PaneCutChoice &Choice)
{
    return ShowPaneExpD2(Lines, b1, b2, b3, Choice);
}

QStringList WidgetScriptsPrompt::OpenFileNames(const ScriptFileDialog &Dialog, bool Many)
{
    QWidget *parent = QApplication::activeWindow();
    if (Many)
        return QFileDialog::getOpenFileNames(parent, QString(), StartOf(Dialog), FilterOf(Dialog));
    const QString chosen = QFileDialog::getOpenFileName(parent, QString(), StartOf(Dialog), FilterOf(Dialog));
    // Cancelling yields an empty string, which must become an empty list, or the caller would
    // count one file with no name.
    return chosen.isEmpty() ? QStringList() : QStringList{chosen};
}

QString WidgetScriptsPrompt::SaveFileName(const ScriptFileDialog &Dialog)
{
    QFileDialog dialog(QApplication::activeWindow(), QString(), StartOf(Dialog), FilterOf(Dialog));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // An existing file is accepted without a question, so the returned name may belong to a file
    // already there.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    QString suffix = Dialog.Ext;
    // "*.pdf" leaves "pdf" as the default suffix and "*.*" leaves nothing, so no extension is
    // added. "*.bmp;*.jpg" leaves "bmp;jpg", which the test below keeps from becoming a suffix.
    suffix.remove(QStringLiteral("*.")).remove(QLatin1Char('*'));
    if (!suffix.contains(QLatin1Char(';')))
        dialog.setDefaultSuffix(suffix);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString WidgetScriptsPrompt::Directory(const QString &Start)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), QString(), Start);
}

void WidgetScriptsPrompt::CopyToClipboard(const QString &Text)
{
    QApplication::clipboard()->setText(Text);
}

void WidgetScriptsPrompt::PlaySound(const QString &)
{
    QApplication::beep();
}

void WidgetScriptsPrompt::ShowDataSet(DataSet &Data)
{
    TECXMLParser params;
    params.Root()->NamedItem(QStringLiteral("ShowColumnsOrNames"))->SetAsBoolean(true);
    params.Root()->NamedItem(QStringLiteral("ShowAllColumns"))->SetAsBoolean(true);
    ShowDictionary(nullptr, &Data, &params);
}

void InstallScriptLibrary()
{
    // Static because its address is handed over and must stay valid after this function returns.
    static WidgetScriptsPrompt prompt;
    SetScriptsPrompt(&prompt);
    // The static initialiser runs on the first call only, so calling again does not add the
    // functions twice.
    static const bool once = [] {
        GlobalModules().Add(&TFunctions::Instance());
        return true;
    }();
    Q_UNUSED(once);
    SetSaveFileNameHandler([](const QString &Mask, const QString &Description, const QString &FileName) {
        return AskFileName(QStringLiteral("GETFILENAMEFORSAVE"), Mask, Description, FileName);
    });
}

void FillScriptFileDialogs(ViewOffersHooks &hooks)
{
    // These hooks carry no proposed file name, so AskFileName passes its empty default.
    hooks.GetFileNameForSave = [](const QString &Filter, const QString &Title) {
        return AskFileName(QStringLiteral("GETFILENAMEFORSAVE"), Filter, Title);
    };
    hooks.GetFileNameForOpen = [](const QString &Filter, const QString &Title) {
        return AskFileName(QStringLiteral("GETFILENAMEFOROPEN"), Filter, Title);
    };
}
