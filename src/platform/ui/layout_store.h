#pragma once

#include <QList>
#include <QString>

#include <utility>

// Where a grid keeps its layout between runs: named text values under a key.
// The grid's caller hands it a store and names the key; the per-user
// registry lives above the platform and implements this.
class LayoutStore {
public:
    using Values = QList<std::pair<QString, QString>>;

    virtual ~LayoutStore() = default;
    virtual bool KeyExists(const QString &key) const = 0;
    // The value, or an empty text when it is missing or cannot be read.
    virtual QString Value(const QString &key, const QString &name) const = 0;
    // Writes the values, creating the key.
    virtual void SetValues(const QString &key, const Values &values) = 0;
};
