#pragma once

#include "../data_test_support.h"

#include "data/dmc/dmc.h"
#include "data/settings/settings_values.h"
#include "platform/message_dialog.h"

#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

class DataSet;

// The databases after a first start, the access module on them and a
// catalogue data module made on demand (Create) with the object-price flag
// set. Messages are answered with Answer and kept in Messages; the
// configurator's values are Values.
class DMCTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TDMC &Create();
    // Statements on the catalogue, orders or prices database, committed.
    void Exec(int Code, const QString &Sql, const QVariantList &Params = {});
    // A value as another attachment sees it.
    QVariant Committed(int Code, const QString &Sql, const QVariantList &Params = {});
    // The value of a field of a data set's record with that ID.
    static QVariant ValueOf(DataSet &DS, int ID, const QString &Field);

    DataTestFolder folder;
    std::unique_ptr<TBRSRV> module;
    SettingsValues settings;
    ConfiguratorValues Values;
    QStringList Messages;
    int Answer = mrOk;
    std::unique_ptr<TDMC> dmc;

private:
    MessageDialogHandler FPreviousHandler;
};
