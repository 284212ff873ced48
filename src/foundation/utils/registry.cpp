/*
 * Keeps registry-style settings in INI files through QSettings. Each operation opens the hive for
 * its root anew and maps the key and value name to one lower-case path with SettingsKey, so
 * reading, writing and deleting agree on where a value lies. Writers sync before they return; the
 * single-value calls build on the string functions.
 */
#include "foundation/utils/registry.h"

#include <QSettings>

#include <memory>

namespace {

// The hives are apart: a user's key never shows the machine's value.
std::unique_ptr<QSettings> Hive(int Root)
{
    auto settings = std::make_unique<QSettings>(
        QSettings::IniFormat, Root == RegistryCurrentUser ? QSettings::UserScope : QSettings::SystemScope,
        QStringLiteral("Qel"));
    settings->setFallbacksEnabled(false);
    return settings;
}

// "Software\Qel\Brelmox" + "Lang" -> "software/qel/brelmox/lang". Empty path
// parts are dropped, so leading, trailing and doubled "\" do not matter; an
// empty value name stands for the key's own (default) value.
QString SettingsKey(const QString &Key, const QString &Name)
{
    QString path = Key;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!Name.isEmpty())
        parts.append(Name);
    return parts.join(QLatin1Char('/')).toLower();
}

} // namespace

QString LoadStringFromRegistry(int Root, const QString &Key, const QString &Name)
{
    return Hive(Root)->value(SettingsKey(Key, Name)).toString();
}

void SaveStringToRegistry(int Root, const QString &Key, const QString &Name, const QString &Value)
{
    SaveStringsToRegistry(Root, Key, {{Name, Value}});
}

void SaveStringsToRegistry(int Root, const QString &Key, const QList<std::pair<QString, QString>> &Values)
{
    const std::unique_ptr<QSettings> settings = Hive(Root);
    for (const auto &[name, value] : Values)
        settings->setValue(SettingsKey(Key, name), value);
    // setValue only changes the settings in memory; sync writes them out, so the status is
    // meaningful only after it.
    settings->sync();
    // The message names the full path for a single value, and only the key when several were
    // written together.
    if (settings->status() != QSettings::NoError)
        throw ERegistryException(QStringLiteral("{Не удалось записать параметр %s в реестр}"),
                                 {Values.size() == 1 ? Key + QLatin1Char('\\') + Values.first().first : Key});
}

void DeleteRegistryKey(int Root, const QString &Key)
{
    const QString path = SettingsKey(Key, QString());
    // A key such as "\" also reduces to an empty path, and QSettings::remove with an empty name
    // deletes everything.
    if (path.isEmpty()) // never the whole hive
        return;
    const std::unique_ptr<QSettings> settings = Hive(Root);
    settings->remove(path);
    settings->sync();
}

bool RegistryKeyExists(int Root, const QString &Key)
{
    const std::unique_ptr<QSettings> settings = Hive(Root);
    settings->beginGroup(SettingsKey(Key, QString()));
    // allKeys descends into nested groups, so a key whose values all lie in sub-keys still counts.
    return !settings->allKeys().isEmpty();
}

int LoadIntegerFromRegistry(int Root, const QString &Key, const QString &Name, int Default)
{
    bool ok = false;
    const int value = LoadStringFromRegistry(Root, Key, Name).toInt(&ok);
    // Text such as "12abc" or a number too large for int, like "3000000000", also gives Default.
    return ok ? value : Default;
}
