#pragma once

#include <QString>

#include <functional>

// The save question of the reports' script function GETFILENAMEFORSAVE: a
// file mask ("*.png"), its description ("PNG Files") and a proposed name.
// The user interface installs a handler that shows the save dialog; tests
// install one that answers. The chosen file name, "" when the user cancelled
// or no handler is installed.
using SaveFileNameHandler =
    std::function<QString(const QString &Mask, const QString &Description, const QString &FileName)>;
QString GetFileNameForSave(const QString &Mask, const QString &Description, const QString &FileName = {});
// Installs the handler; returns the previous one so tests can restore it.
SaveFileNameHandler SetSaveFileNameHandler(SaveFileNameHandler Handler);
