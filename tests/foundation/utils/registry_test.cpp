#include "foundation/utils/registry.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Both hives live in a fresh folder of their own.
class Registry : public ::testing::Test {
protected:
    // The paths must be set before the first save or load, because QSettings picks its file when
    // an object is constructed. They are process-wide, so setting them again here also undoes a
    // path that an earlier test changed.
    void SetUp() override
    {
        // An invalid QTemporaryDir gives empty paths, and the hives would then land outside a
        // folder of their own. A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(folder.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.filePath(QStringLiteral("user")));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, folder.filePath(QStringLiteral("machine")));
    }
    // Deletes the folder and both hives when the fixture object is destroyed after the test.
    QTemporaryDir folder;
    const QString brelmox = QStringLiteral("Software\\Qel\\Brelmox");
};

TEST_F(Registry, KeyAndValueNamesIgnoreCase)
{
    SaveStringToRegistry(RegistryCurrentUser, brelmox, QStringLiteral("Lang"), QStringLiteral("de"));
    // The spellings differ in case, in outer backslashes and in the kind of slash, and each is
    // tried with three value names, so twelve loads must find the one saved value.
    for (const char16_t *key : {u"Software\\Qel\\Brelmox", u"SOFTWARE\\QEL\\BRELMOX",
                                u"\\Software\\Qel\\Brelmox\\", u"software/qel/brelmox"})
        for (const char16_t *name : {u"Lang", u"LANG", u"lang"})
            EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, QString::fromUtf16(key),
                                             QString::fromUtf16(name)),
                      QStringLiteral("de"));
    // A save under another spelling must replace the value, not add a second one beside it; the
    // load below uses the first spelling and has to see "en".
    SaveStringToRegistry(RegistryCurrentUser, QStringLiteral("SOFTWARE\\QEL\\BRELMOX"),
                         QStringLiteral("LANG"), QStringLiteral("en"));
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, brelmox, QStringLiteral("Lang")),
              QStringLiteral("en"));
}

TEST_F(Registry, HivesAreSeparate)
{
    SaveStringToRegistry(RegistryCurrentUser, brelmox, QStringLiteral("User"), QStringLiteral("ivan"));
    SaveStringToRegistry(RegistryLocalMachine, QStringLiteral("Software\\Qel\\BMS"), QStringLiteral("User"),
                         QStringLiteral("server"));
    // The User value of this key was saved in the other hive, so the machine hive has nothing to
    // give.
    EXPECT_EQ(LoadStringFromRegistry(RegistryLocalMachine, brelmox, QStringLiteral("User")), QString());
    // A hive of 0 reads the machine hive, hence "server" and not "ivan".
    EXPECT_EQ(LoadStringFromRegistry(0, QStringLiteral("Software\\Qel\\BMS"), QStringLiteral("User")),
              QStringLiteral("server"));
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, QStringLiteral("Software\\Qel\\BMS"),
                                     QStringLiteral("User")),
              QString());
}

TEST_F(Registry, ValuesKeepTheirText)
{
    // The texts hold characters with a meaning in ini files: semicolon, equals sign, quotes,
    // backslash, line break, and the leading @ with which QSettings marks encoded variants.
    const QString texts[] = {QStringLiteral("Файл; с пробелом = и \"кавычками\""), QStringLiteral("@Variant"),
                             QStringLiteral("a\\b/c"), QStringLiteral("line\nbreak"), QString()};
    // The same value is overwritten in turn, so the closing null string must replace
    // "line\nbreak". QString treats null and empty as equal, so either passes.
    for (const QString &text : texts) {
        SaveStringToRegistry(RegistryCurrentUser, QStringLiteral("Software\\Qel\\Inf\\Окно"),
                             QStringLiteral("Значение"), text);
        EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, QStringLiteral("Software\\Qel\\Inf\\окно"),
                                         QStringLiteral("значение")),
                  text);
    }
}

TEST_F(Registry, DeletedKeyTakesItsSubKeysAndNothingElse)
{
    SaveStringToRegistry(RegistryCurrentUser, brelmox + QStringLiteral("\\Old"), QStringLiteral("A"), QStringLiteral("1"));
    SaveStringToRegistry(RegistryCurrentUser, brelmox + QStringLiteral("\\Old\\Sub"), QStringLiteral("B"), QStringLiteral("2"));
    // Shares the leading text "Old" with the deleted key but is a sibling, so a delete that
    // compared bare prefixes would wrongly take it.
    SaveStringToRegistry(RegistryCurrentUser, brelmox + QStringLiteral("\\Older"), QStringLiteral("A"), QStringLiteral("3"));
    SaveStringToRegistry(RegistryCurrentUser, brelmox, QStringLiteral("Lang"), QStringLiteral("de"));

    DeleteRegistryKey(RegistryCurrentUser, QStringLiteral("SOFTWARE\\Qel\\Brelmox\\OLD"));
    EXPECT_FALSE(RegistryKeyExists(RegistryCurrentUser, brelmox + QStringLiteral("\\Old")));
    // The subkey must be gone as well, not just hidden because its parent no longer exists.
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, brelmox + QStringLiteral("\\Old\\Sub"), QStringLiteral("B")),
              QString());
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, brelmox + QStringLiteral("\\Older"), QStringLiteral("A")),
              QStringLiteral("3"));
    DeleteRegistryKey(RegistryCurrentUser, brelmox + QStringLiteral("\\Old")); // already gone: no error
    for (const char *root : {"", "\\", "/"})
        DeleteRegistryKey(RegistryCurrentUser, QString::fromLatin1(root)); // never the whole hive
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, brelmox, QStringLiteral("Lang")), QStringLiteral("de"));
}

TEST_F(Registry, IntegersFallBackToTheDefault)
{
    SaveStringToRegistry(RegistryCurrentUser, brelmox, QStringLiteral("Width"), QStringLiteral("640"));
    // Text that is no number, an empty value, a missing value and a missing key must each give the
    // caller's default, whatever its sign.
    SaveStringToRegistry(RegistryCurrentUser, brelmox, QStringLiteral("Height"), QStringLiteral("big"));
    SaveStringToRegistry(RegistryCurrentUser, brelmox, QStringLiteral("Empty"), QString());
    EXPECT_EQ(LoadIntegerFromRegistry(RegistryCurrentUser, brelmox, QStringLiteral("width"), 5), 640);
    EXPECT_EQ(LoadIntegerFromRegistry(RegistryCurrentUser, brelmox, QStringLiteral("Height"), 5), 5);
    EXPECT_EQ(LoadIntegerFromRegistry(RegistryCurrentUser, brelmox, QStringLiteral("Empty"), -1), -1);
    EXPECT_EQ(LoadIntegerFromRegistry(RegistryCurrentUser, brelmox, QStringLiteral("Missing"), 7), 7);
    EXPECT_EQ(LoadIntegerFromRegistry(RegistryCurrentUser, QStringLiteral("Software\\None"),
                                      QStringLiteral("Width"), 7),
              7);
}

TEST_F(Registry, UnwritableStoreRaisesOnWriteAndReadsEmpty)
{
    // A plain file where the folder should be stops any user, root included.
    const QString blocker = folder.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The machine store now lies below a plain file, so its folder can't be created. A save has to
    // report that, while a load treats the store as empty.
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, blocker + QStringLiteral("/machine"));
    EXPECT_THROW(SaveStringToRegistry(RegistryLocalMachine, QStringLiteral("Software\\Qel\\BMS"),
                                      QStringLiteral("User"), QStringLiteral("x")),
                 ERegistryException);
    EXPECT_EQ(LoadStringFromRegistry(RegistryLocalMachine, QStringLiteral("Software\\Qel\\BMS"),
                                     QStringLiteral("User")),
              QString());
}

} // namespace
