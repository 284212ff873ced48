#pragma once

#include "platform/ui/layout_store.h"

#include <QByteArray>
#include <QStringList>

#include <array>

// A grid layout held as bytes: the memory stream of a tab, the hex text of
// a registry value. Bytes that are no layout read as no key at all, so a
// damaged stored layout is ignored.
class LayoutBytes : public LayoutStore {
public:
    LayoutBytes() = default;
    explicit LayoutBytes(const QByteArray &Bytes);

    QByteArray Bytes() const;
    // The layout of the hex text; empty when the text is no layout.
    static LayoutBytes FromHex(const QString &Hex);
    QString ToHex() const;

    bool KeyExists(const QString &key) const override;
    QString Value(const QString &key, const QString &name) const override;
    void SetValues(const QString &key, const Values &values) override;

    // The one key the bytes hold.
    static QString Key() { return QStringLiteral("Layout"); }

private:
    bool FValid = false;
    Values FValues;
};

// An INI file as layout store: the layout files the user saves and loads.
class IniLayoutStore : public LayoutStore {
public:
    explicit IniLayoutStore(const QString &FileName);
    bool KeyExists(const QString &key) const override;
    QString Value(const QString &key, const QString &name) const override;
    void SetValues(const QString &key, const Values &values) override;

private:
    QString FFileName;
};

// The window's twelve layout streams: 0 the design-time batch grid, 1 the
// design-time order grid, 2 to 11 the order grid as left on page 0 to 9.
class OfferLayoutStreams {
public:
    static constexpr int PartsDesign = 0;
    static constexpr int OffersDesign = 1;
    static constexpr int Count = 12;
    static int TabStream(int Page) { return Page + 2; }

    QByteArray &operator[](int Index) { return FStreams.at(size_t(Index)); }
    const QByteArray &operator[](int Index) const { return FStreams.at(size_t(Index)); }
    // Every tab stream 2 to 11 holds Layout.
    void SetAllTabs(const QByteArray &Layout);

private:
    std::array<QByteArray, Count> FStreams;
};

// Whether the layout under Key keeps every one of Fields at its own place,
// in the order the fields come: the columns a grid makes of its fields by
// itself, which no user arranged (the window's layouts start from its
// default columns, in an order of their own).
bool LayoutInFieldOrder(const LayoutStore &Store, const QString &Key, const QStringList &Fields);

// The registry names the layouts are kept under.
QString OfferTabLayoutName(int Page); // "OfferTabS_<page + 1>"
QString OfferTabGridKey(int Page);    // "Software\Qel\Brelmox\OfferTab_<page + 1>"
QString OffersRegistryKey();          // "Software\Qel\Brelmox"
