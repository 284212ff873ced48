#pragma once

#include "platform/errors.h"

#include <QList>
#include <QString>

#include <utility>

// Per-user and machine-wide settings under the keys the system has always
// used ("Software\Qel\Brelmox", "Software\Qel\Grids\..."), kept in QSettings
// files of the organisation "Qel": the user's in the user's configuration
// folder, the machine's in the system-wide one (QSettings::setPath moves
// either, for tests). As in the registry, key paths take "\" and neither key
// nor value names heed case: "Lang" and "LANG" are one value.

// Registry roots: 1 is the current user; any other number the machine.
constexpr int RegistryCurrentUser = 1;
constexpr int RegistryLocalMachine = 2;

// A value that could not be written.
BRELMOX_DECLARE_EXCEPTION(ERegistryException, Exception)

// The string value, or an empty text when the key or value is missing or
// cannot be read; never raises.
QString LoadStringFromRegistry(int Root, const QString &Key, const QString &Name);
// Writes the value, creating the key; raises ERegistryException when the
// settings cannot be stored.
void SaveStringToRegistry(int Root, const QString &Key, const QString &Name, const QString &Value);
// Writes several values under one key at once, creating it; raises as
// SaveStringToRegistry.
void SaveStringsToRegistry(int Root, const QString &Key, const QList<std::pair<QString, QString>> &Values);
// Removes the key with its values and sub-keys; a missing key is no error.
void DeleteRegistryKey(int Root, const QString &Key);
// Whether the key exists (has a value or a sub-key); never raises.
bool RegistryKeyExists(int Root, const QString &Key);
// The value read as a decimal integer, or Default when it is not one (an
// empty text included).
int LoadIntegerFromRegistry(int Root, const QString &Key, const QString &Name, int Default);
