#pragma once

#include "platform/message_dialog.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A test with a registry of its own and the messages shown collected and
// answered with Answer.
class OffersTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QTemporaryDir registry;
    QStringList messages;
    int Answer = mrOk;

private:
    MessageDialogHandler FPrevious;
};
