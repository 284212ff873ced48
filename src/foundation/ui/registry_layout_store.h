#pragma once

#include "platform/ui/layout_store.h"

// The current user's registry as the store of grid layouts. Values that
// cannot be written are skipped: a layout that is not kept leaves the
// designed one next time.
class RegistryLayoutStore : public LayoutStore {
public:
    bool KeyExists(const QString &key) const override;
    QString Value(const QString &key, const QString &name) const override;
    void SetValues(const QString &key, const Values &values) override;
};

// The program file's name (with its extension, if any), under which the
// layouts and positions of its windows are kept.
QString ProgramFileName();
