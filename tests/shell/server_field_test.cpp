#include "shell/server_field.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(ServerField, TheFieldNamesAFolderOrAServerWithItsDatabaseNumber)
{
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
        EXPECT_EQ(field.Folder, c.folder) << label;
        EXPECT_EQ(field.BaseNumber, c.number) << label;
    }
    EXPECT_EQ(ServerField::HostOf(QStringLiteral("\\\\srv:3")), QStringLiteral("srv"));
    EXPECT_EQ(ServerField::HostOf(QStringLiteral("srv")), QStringLiteral("srv"));
    EXPECT_EQ(ServerField::LocalFolderText(QStringLiteral("/data")), QStringLiteral("/data/"));
}

TEST(ServerField, ATitleNamesAFolderUnderTheHomeFromATilde)
{
    const QString home = QDir::homePath();
    const struct {
        QString text, title;
    } cases[] = {
        {home + QStringLiteral("/.local/share/Qel/Brelmox/"), QStringLiteral("~/.local/share/Qel/Brelmox/")},
        {home + QStringLiteral("/data"), QStringLiteral("~/data/")},
        {home, QStringLiteral("~/")},
        // A folder beside the home whose name begins as the home's does.
        {home + QStringLiteral("x/data/"), home + QStringLiteral("x/data/")},
        {QStringLiteral("/data/bases/"), QStringLiteral("/data/bases/")},
        {QStringLiteral("srv:3"), QStringLiteral("srv:3")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ServerField::TitleText(c.text), c.title) << c.text.toStdString();
}
