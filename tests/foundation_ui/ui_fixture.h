#pragma once

#include "platform_ui/data_set_fixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Each test gets its own registry (both hives) and current folder.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QTemporaryDir folder;
    QString previousFolder;
};

// Folders ID, PID, NAME: (1, 0), (2, 1), (3, 0), named "Папка <ID>".
std::unique_ptr<DataSet> MakeFolders();
