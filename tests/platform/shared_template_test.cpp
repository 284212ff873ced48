/*
 * Checks how SharedTemplateIn keeps built templates in a folder: a new key replaces the earlier
 * version of the same owner, and a repeated key builds nothing. Version passes a builder that
 * creates an empty file and counts its calls. Versions then lists what is left on disk, so the
 * tests can compare both the files and the number of builds.
 */
#include "common/shared_template.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds the template "base" with the key in the folder and counts the builds.
QString Version(const QString &root, const QString &key, int &builds)
{
    return SharedTemplateIn(root, QStringLiteral("base"), key, [&builds](const QString &path) {
        ++builds;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    });
}

QStringList Versions(const QString &root)
{
    // Names with a dot are dropped, so only files named like a bare key count as versions. The
    // list is sorted by name, and the expected lists must be too.
    return QDir(root + QStringLiteral("/base")).entryList({QStringLiteral("*")}, QDir::Files, QDir::Name)
        .filter(QRegularExpression(QStringLiteral("^[^.]*$")));
}

} // namespace

TEST(SharedTemplateTest, ANewVersionReplacesOnlyTheVersionsOfItsOwner)
{
    struct Case {
        const char *first;
        const char *second;
        QStringList kept;
    };
    // The part before the dash is the owner: test_a-222 removes test_a-111 but leaves test_b's
    // file alone. Keys without a dash form a group of their own, so 222 removes 111 while
    // test_a-222 keeps it.
    const Case cases[] = {
        {"test_a-111", "test_a-222", {"test_a-222"}},
        {"test_a-111", "test_b-222", {"test_a-111", "test_b-222"}},
        {"111", "222", {"222"}},
        {"111", "test_a-222", {"111", "test_a-222"}},
    };
    for (const Case &c : cases) {
        QTemporaryDir root;
        int builds = 0;
        Version(root.path(), QString::fromLatin1(c.first), builds);
        const QString second = Version(root.path(), QString::fromLatin1(c.second), builds);
        EXPECT_EQ(Versions(root.path()), c.kept) << c.first << " then " << c.second;
        EXPECT_TRUE(QFile::exists(second));
        EXPECT_EQ(builds, 2);
    }
}

TEST(SharedTemplateTest, TheSameKeyReusesTheVersionBuilt)
{
    QTemporaryDir root;
    int builds = 0;
    const QString first = Version(root.path(), QStringLiteral("test_a-111"), builds);
    EXPECT_EQ(Version(root.path(), QStringLiteral("test_a-111"), builds), first);
    EXPECT_EQ(builds, 1);
}
