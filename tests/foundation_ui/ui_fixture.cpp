/*
 * Points INI-format settings and the working directory into the test's temporary folder, restores
 * the directory afterwards, and builds a three-row folder set in which folder 2 lies under folder
 * 1.
 */
#include "ui_fixture.h"

#include <QDir>
#include <QSettings>

void UiTest::SetUp()
{
    ASSERT_TRUE(folder.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, folder.filePath(QStringLiteral("machine")));
    previousFolder = QDir::currentPath();
    QDir::setCurrent(folder.path());
}

void UiTest::TearDown()
{
    QDir::setCurrent(previousFolder);
}

std::unique_ptr<DataSet> MakeFolders()
{
    return MakeItems({{1, QStringLiteral("Папка 1"), {}, 0}, {2, QStringLiteral("Папка 2"), {}, 1}, {3, QStringLiteral("Папка 3"), {}, 0}},
                     QStringLiteral("FOLDERS"));
}
