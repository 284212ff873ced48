/*
 * Keeps grid layouts as lists of named text values, either in one block of bytes, which can also
 * be written as hex, or in groups of an ini file. Both forms answer the same key and value
 * questions, so LayoutInFieldOrder can test either. A LayoutBytes object is valid as a whole or
 * not at all: unreadable input gives an object without keys, not an error. The functions at the
 * end build the names and keys under which the tabs' layouts are kept.
 */
#include "offers/offer_layouts.h"

#include "foundation/utils/hex_base64.h"
#include "platform/errors.h"

#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <QSettings>

namespace {

// The first bytes of a layout stream and its version.
constexpr quint32 LayoutMagic = 0x4C41594F;
constexpr quint16 LayoutVersion = 1;

QString IniGroup(const QString &key)
{
    // QSettings separates groups with "/", so "Software\Qel\Brelmox" becomes
    // "Software/Qel/Brelmox".
    QString group = key;
    return group.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

LayoutBytes::LayoutBytes(const QByteArray &Bytes)
{
    if (Bytes.isEmpty())
        return;
    QDataStream in(Bytes);
    // Fixed here and in Bytes(), so that the encoding does not depend on the Qt version in use.
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint16 version = 0;
    qint32 count = 0;
    in >> magic >> version >> count;
    if (in.status() != QDataStream::Ok || magic != LayoutMagic || version != LayoutVersion || count < 0)
        return;
    // Collected in a local list and taken over only after the last check, so a stream cut short
    // leaves no partial layout.
    Values values;
    for (qint32 i = 0; i < count; ++i) {
        QString name;
        QString value;
        in >> name >> value;
        if (in.status() != QDataStream::Ok)
            return;
        values.append({name, value});
    }
    // Bytes after the last value mean that this is not a layout as Bytes() writes it.
    if (!in.atEnd())
        return;
    FValues = std::move(values);
    FValid = true;
}

QByteArray LayoutBytes::Bytes() const
{
    if (!FValid)
        return QByteArray();
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << LayoutMagic << LayoutVersion << qint32(FValues.size());
    for (const auto &[name, value] : FValues)
        out << name << value;
    return bytes;
}

LayoutBytes LayoutBytes::FromHex(const QString &Hex)
{
    try {
        return LayoutBytes(HexToStream(Hex));
    } catch (const Exception &) {
        return LayoutBytes();
    }
}

QString LayoutBytes::ToHex() const
{
    return StreamToHex(Bytes());
}

bool LayoutBytes::KeyExists(const QString &key) const
{
    return FValid && key == Key();
}

QString LayoutBytes::Value(const QString &key, const QString &name) const
{
    if (!KeyExists(key))
        return QString();
    for (const auto &[valueName, value] : FValues) {
        if (valueName == name)
            return value;
    }
    return QString();
}

void LayoutBytes::SetValues(const QString &key, const Values &values)
{
    // The block holds a single layout; values for another key are ignored.
    if (key != Key())
        return;
    FValues = values;
    FValid = true;
}

IniLayoutStore::IniLayoutStore(const QString &FileName) : FFileName(FileName) {}

bool IniLayoutStore::KeyExists(const QString &key) const
{
    if (!QFile::exists(FFileName))
        return false;
    QSettings ini(FFileName, QSettings::IniFormat);
    ini.beginGroup(IniGroup(key));
    return !ini.childKeys().isEmpty();
}

QString IniLayoutStore::Value(const QString &key, const QString &name) const
{
    QSettings ini(FFileName, QSettings::IniFormat);
    return ini.value(IniGroup(key) + QLatin1Char('/') + name).toString();
}

void IniLayoutStore::SetValues(const QString &key, const Values &values)
{
    QSettings ini(FFileName, QSettings::IniFormat);
    // Clears the old group first, or names missing from the new values would survive from the
    // earlier layout.
    ini.remove(IniGroup(key));
    ini.beginGroup(IniGroup(key));
    for (const auto &[name, value] : values)
        ini.setValue(name, value);
    ini.endGroup();
    // Forces the write now, while a failure can still be seen in the status and raised.
    ini.sync();
    if (ini.status() != QSettings::NoError)
        throw EFileError(QStringLiteral("{Не удалось записать файл} %s"), {FFileName});
}

bool LayoutInFieldOrder(const LayoutStore &Store, const QString &Key, const QStringList &Fields)
{
    // Fewer than two fields have no order to judge.
    if (Fields.size() < 2 || !Store.KeyExists(Key))
        return false;
    for (int index = 0; index < Fields.size(); ++index) {
        bool number = false;
        // toInt gives 0 for a missing or unreadable text, which would pass for index 0; the flag
        // rules that out.
        if (Store.Value(Key, QStringLiteral("P_") + Fields.at(index)).toInt(&number) != index || !number)
            return false;
    }
    return true;
}

void OfferLayoutStreams::SetAllTabs(const QByteArray &Layout)
{
    // Starts at the first tab's stream; those before it keep their layouts.
    for (int stream = TabStream(0); stream < Count; ++stream)
        FStreams.at(size_t(stream)) = Layout;
}

QString OfferTabLayoutName(int Page)
{
    // Pages count from 0, names from 1: page 0 gives "OfferTabS_1".
    return QStringLiteral("OfferTabS_") + QString::number(Page + 1);
}

QString OfferTabGridKey(int Page)
{
    return OffersRegistryKey() + QStringLiteral("\\OfferTab_") + QString::number(Page + 1);
}

QString OffersRegistryKey()
{
    return QStringLiteral("Software\\Qel\\Brelmox");
}
