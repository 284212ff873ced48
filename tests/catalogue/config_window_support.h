#pragma once

#include "../data/dmc/dmc_test_support.h"

#include "catalogue/ui/config_f.h"
#include "catalogue/ui/temp_config_f.h"

#include <QByteArray>

#include <memory>
#include <vector>

class QAction;

// A small PNG picture: its signature begins with a byte above 0x7F.
QByteArray PngPicture();

// The catalogue editor over the embedded databases of DMCTest, with its
// panel holder; help topics asked for are kept in Topics. Tests put rows in
// with Exec before Open.
class ConfigWindowTest : public DMCTest {
protected:
    void TearDown() override;

    TConfigF &Open();
    // Triggers the window's action of that name (it must be enabled).
    void Trigger(const char *Name);
    DataSet &Data(const char *Source);
    // The value the database holds committed.
    QVariant Stored(const QString &Sql, const QVariantList &Params = {});

    std::unique_ptr<TConfigF> window;
    std::unique_ptr<TTempConfigF> panels;
    // A vector: Qt 6.4 compares an emptied QList<int> with an empty one by
    // passing a null pointer to memcmp.
    std::vector<int> Topics;
};
