/*
 * Checks how the text of the server field is split into a host with a database number or a local
 * folder, and which title is shown for it. Parsing is tried on a table of texts, and the small
 * text helpers are called directly.
 */
#include "shell/server_field.h"

#include <QDir>
#include <QSysInfo>

#include <gtest/gtest.h>

TEST(ServerField, TheFieldNamesAFolderOrAServerWithItsDatabaseNumber)
{
    // The number after the colon wins over the shown one: "srv:3" gives 3. Without a number the
    // shown one is kept, so "localhost" with 7 gives 7. In "srv:x" the ending is no number and
    // stays part of the host. A local folder has number 0 whatever is shown.
    const struct {
        QString text;
        int shown;
        bool local;
        QString kept, host, folder;
        int number;
    } cases[] = {
        {QStringLiteral("srv:3"), 1, false, QStringLiteral("srv"), QStringLiteral("srv"), {}, 3},
        {QStringLiteral("srv:x"), 1, false, QStringLiteral("srv:x"), QStringLiteral("srv:x"), {}, 1},
        {QStringLiteral("srv:12:rest"), 1, false, QStringLiteral("srv"), QStringLiteral("srv"), {}, 12},
        {QStringLiteral("\\\\srv:4"), 0, false, QStringLiteral("srv"), QStringLiteral("srv"), {}, 4},
        {QStringLiteral("localhost"), 7, false, QStringLiteral("localhost"), QStringLiteral("localhost"), {}, 7},
        // A path typed as it is names a folder, whatever colons it holds.
        {QStringLiteral("/data/bases/"), 5, true, QStringLiteral("/data/bases/"), {}, QStringLiteral("/data/bases/"), 0},
        {QStringLiteral("/srv:3/x"), 5, true, QStringLiteral("/srv:3/x"), {}, QStringLiteral("/srv:3/x/"), 0},
        // The older form with a "\" before the folder shows without it.
        {QStringLiteral("\\/data/bases/"), 5, true, QStringLiteral("/data/bases/"), {}, QStringLiteral("/data/bases/"), 0},
        {QStringLiteral("\\/data/bases"), 5, true, QStringLiteral("/data/bases"), {}, QStringLiteral("/data/bases/"), 0},
        {QStringLiteral("\\\\\\/data/"), 2, true, QStringLiteral("/data/"), {}, QStringLiteral("/data/"), 0},
    };
    for (const auto &c : cases) {
        const ServerField field = ServerField::Parse(c.text, c.shown);
        const std::string label = c.text.toStdString();
        EXPECT_EQ(field.LocalFolder, c.local) << label;
        EXPECT_EQ(field.Text, c.kept) << label;
        EXPECT_EQ(field.Host, c.host) << label;
        // The folder ends with a slash even when the kept text does not: "/data/bases" gives
        // "/data/bases/".
        EXPECT_EQ(field.Folder, c.folder) << label;
        EXPECT_EQ(field.BaseNumber, c.number) << label;
    }
    EXPECT_EQ(ServerField::HostOf(QStringLiteral("\\\\srv:3")), QStringLiteral("srv"));
    EXPECT_EQ(ServerField::HostOf(QStringLiteral("srv")), QStringLiteral("srv"));
    EXPECT_EQ(ServerField::LocalFolderText(QStringLiteral("/data")), QStringLiteral("/data/"));
}

// Titles name a local folder's server, this computer, never the folder.
TEST(ServerField, ATitleNamesALocalFolderByThisComputer)
{
    // Asked from the system, so the expected title fits whichever computer runs the test.
    const QString computer = QSysInfo::machineHostName();
    const struct {
        QString text, title;
    } cases[] = {
        {QDir::homePath() + QStringLiteral("/.local/share/Qel/Brelmox/"), computer},
        {QStringLiteral("\\/data/bases/"), computer},
        {QStringLiteral("srv:3"), QStringLiteral("srv:3")},
        {QStringLiteral("srv"), QStringLiteral("srv")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ServerField::TitleText(c.text), c.title) << c.text.toStdString();
}
