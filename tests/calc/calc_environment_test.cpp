// The seams of the calculation: its environment and the layouts of the main
// data module's in-memory sets.

#include "calc/state/calc_environment.h"
#include "data/dm_memory_sets.h"
#include "foundation/xml/ecxml_parser.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

QString RaisedMessage(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &e) {
        return e.RawMessage() + QLatin1Char(' ') + e.Arguments().join(QLatin1Char(' '));
    }
    return QString();
}

} // namespace

TEST(CalcEnvironment, BindsTheGivenNamesAndNamesWhatIsMissing)
{
    CalcEnvironment environment;
    DataSet profsys;
    TECXMLParser tableCache;
    // Names compare without regard to case.
    environment.BindDataSet(QStringLiteral("PROFSYS"), &profsys);
    environment.BindDocument(QStringLiteral("tablecachedoc"), &tableCache);
    EXPECT_EQ(&environment.profsys(), &profsys);
    EXPECT_EQ(&environment.TableCacheDoc(), &tableCache);

    // What is not bound raises naming it; nothing reads as an empty set.
    EXPECT_FALSE(environment.HasDataSet(QStringLiteral("curkompl")));
    EXPECT_TRUE(RaisedMessage([&] { environment.curkompl(); }).contains(QStringLiteral("curkompl")));
    EXPECT_TRUE(RaisedMessage([&] { environment.GlobalConfigDoc(); }).contains(QStringLiteral("GlobalConfigDoc")));
    EXPECT_THROW(environment.Settings(), EDatabaseError);

    // A name the calculation does not use is refused at binding.
    EXPECT_TRUE(RaisedMessage([&] { environment.BindDataSet(QStringLiteral("goodz"), &profsys); })
                    .contains(QStringLiteral("goodz")));
    EXPECT_THROW(environment.BindDocument(QStringLiteral("ConfigDoc"), &tableCache), EDatabaseError);
}

TEST(CalcEnvironment, EveryInMemorySetItUsesHasALayout)
{
    for (const QString &name : CalcEnvironment::DataSetNames()) {
        if (!IsMemoryDataSet(name))
            continue;
        DataSet set;
        set.FieldDefs() = MemoryDataSetFields(name);
        set.CreateDataSet();
        EXPECT_GT(set.FieldCount(), 0) << name.toStdString();
    }
    // The buffers share the layout of the set they buffer.
    EXPECT_EQ(MemoryDataSetFields(QStringLiteral("calculation_buffer")).Count(),
              MemoryDataSetFields(QStringLiteral("constructions_calculation")).Count());
    EXPECT_GE(MemoryDataSetFields(QStringLiteral("curkompl")).IndexOf(QStringLiteral("kuparams")), 0);
    EXPECT_THROW(MemoryDataSetFields(QStringLiteral("goods")), EDatabaseError);
}
