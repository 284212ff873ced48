#pragma once

#include "../data_test_support.h"

#include "data/dm/dm_f.h"
#include "platform/message_dialog.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

// The main data module of a working session on a copy of the session
// template: the registry lives in a folder of the test, messages are
// collected and answered with OK, the hooks are reset afterwards.
class DMTest : public ::testing::Test {
protected:
    void SetUp() override;
    // The databases the test starts on: a copy of the session template.
    virtual void PrepareDatabases() { folder.SessionStarted(); }
    void TearDown() override;

    // Logs in (when not yet) and creates the main data module.
    void Start();
    // Frees the main data module and waits for its clean-up run.
    void Stop();

    // A statement on one of the folder's databases through an attachment of
    // its own, committed.
    void Exec(const QString &fileName, const QString &sql, const QVariantList &params = {});
    QVariant Committed(const QString &fileName, const QString &sql, const QVariantList &params = {});

    static inline const QString Catalogue = QStringLiteral("BRGLOBAL.FDB");
    static inline const QString Orders = QStringLiteral("BROFFERS.FDB");
    static inline const QString Personal = QStringLiteral("BR_TESTER.FDB");

    DataTestFolder folder;
    QTemporaryDir registry;
    std::unique_ptr<TBRSRV> module;
    std::unique_ptr<TDM> dm;
    QStringList messages;

private:
    MessageDialogHandler FPrevious;
};
