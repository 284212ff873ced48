// The batch window's options in the registry, per user and orders-window page.

#include "production/batch_options.h"

#include "foundation/utils/registry.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Keeps the settings of each test in a temporary folder of its own, so a test starts without any
// key and leaves the user's settings alone.
class BatchOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must run before the first settings object is made, because QSettings::setPath does not
        // affect existing ones.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.filePath(QStringLiteral("user")));
    }
    void Set(const QString &Key, const char *Name, const char *Value)
    {
        SaveStringToRegistry(RegistryCurrentUser, Key, QLatin1String(Name), QString::fromUtf8(Value));
    }

    QTemporaryDir folder;
    // page is built from base, so base has to be declared first.
    const QString base = BatchOptionsKey(4);
    const QString page = base + QStringLiteral("_PartsTab");
};

TEST_F(BatchOptionsTest, NoKeyReadsNothingAndAnEmptyKeyChecksEverySplitBox)
{
    BatchOptions options;
    LoadBatchOptions(base, options);
    EXPECT_EQ(options.Split, SplitSwitches{});
    EXPECT_EQ(options.CellCount, 25);

    // An unrelated value is enough to make the key exist. From then on a missing split value
    // counts as checked, while the other options keep their defaults.
    Set(base, "Other", "x");
    LoadBatchOptions(base, options);
    EXPECT_EQ(options.Split, AllSplitValues);
    EXPECT_EQ(options.CellCount, 25);
    EXPECT_EQ(options.DeltaStock, 100);
    EXPECT_EQ(options.OptProfile, 0);
    EXPECT_FALSE(options.Tender);
}

TEST_F(BatchOptionsTest, ThePageKeyOverridesTheBaseKeyAndBadValuesKeepTheDefault)
{
    Set(base, "CellCount", "30");
    Set(base, "Tender", "1");
    Set(base, "OptProfile", "7");
    Set(page, "CellCount", "40");
    Set(page, "Tender", "0");
    Set(page, "OptProfile", "x7"); // no integer: the value read before stays
    Set(page, "DeltaStock", "");
    // Split values are stored inverted: "1" unchecks a box. "0", the unknown text "yes" and a
    // missing value leave it checked, so just the first of the six switches ends up false.
    Set(page, "RP_PS", "1");
    Set(page, "RP_CT", "0");
    Set(page, "RP_MN", "yes");
    BatchOptions options;
    // The same object goes through both loads, so the later key wins: CellCount goes from 25 to 30
    // to 40. OptProfile stays at the 7 from the base key.
    LoadBatchOptions(base, options);
    LoadBatchOptions(page, options);
    EXPECT_EQ(options.CellCount, 40);
    EXPECT_FALSE(options.Tender);
    EXPECT_EQ(options.OptProfile, 7);
    EXPECT_EQ(options.DeltaStock, 100);
    EXPECT_EQ(options.Split, (SplitSwitches{false, true, true, true, true, true}));
}

TEST_F(BatchOptionsTest, SavedOptionsReadBackWithSplitValuesInverted)
{
    BatchOptions saved;
    saved.CellCount = 12;
    saved.MarkOffers = true;
    saved.OptProfile = -2;
    saved.Split = {true, false, true, false, false, false};
    SaveBatchOptions(page, saved);
    // A checked box is written as "0" and an unchecked one as "1".
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, page, QStringLiteral("RP_PS")), QStringLiteral("0"));
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, page, QStringLiteral("RP_CT")), QStringLiteral("1"));
    BatchOptions read;
    LoadBatchOptions(page, read);
    EXPECT_EQ(read.CellCount, 12);
    EXPECT_TRUE(read.MarkOffers);
    EXPECT_EQ(read.OptProfile, -2);
    EXPECT_EQ(read.Split, saved.Split);

    SaveBatchWorkshop(base, QStringLiteral("цех"));
    // A workshop that is no integer is not written at all: even the key is not created, and
    // nothing earlier in this test has touched base.
    EXPECT_FALSE(RegistryKeyExists(RegistryCurrentUser, base));
    SaveBatchWorkshop(base, QStringLiteral("3"));
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, base, QStringLiteral("OptManID")), QStringLiteral("3"));
}

} // namespace
