// The design check on the calculation fixture's embedded databases, through
// the session's own loader, designer form and calculation panel: the impost
// window calculated in the graphic editor and added to order 1, and beside it
// the same window as the classic builder keeps it, stored with the results
// of its calculation.

#include "stored_position_road.h"

#include "common/test_support.h"

#include "calc/model_file/model_reader.h"
#include "calc/stages/position_check_hook.h"
#include "calc/stored/recalc_session.h"
#include "data/dm/dm_f.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/crc32.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/design_check.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int ClassicPosition = 101;

// The road's order with, beside the graphic position 100, position 101 (K2)
// holding the same window as the classic builder keeps it.
class DesignCheckRoad : public StoredPositionRoad {
protected:
    DesignCheckRoad() { StoreClassicPosition(); }

    // The same window as the classic builder keeps it (models/classic_window.xml
    // in place of the graphic model), with the graphic position's results.
    void StoreClassicPosition()
    {
        TECXMLParser model;
        ReadModelDocument(Road->Stored(QStringLiteral("select MODEL from constructions where id = ?"), {GraphicPosition})
                              .toByteArray(),
                          model);
        model.Root()->NamedItem(QStringLiteral("CRC"))->Clear();
        TECXMLParser classic;
        classic.LoadFromFile(FixturePath(QStringLiteral("calc/models/classic_window.xml")));
        TXMLItem *image = model.Root()->NamedItem(QStringLiteral("ImgParam"));
        const TXMLItem *classicImage = classic.Root()->NamedItem(QStringLiteral("ImgParam"));
        for (int i = 0; i < classicImage->Count(); ++i) {
            const TXMLItem *part = classicImage->SubItems(i);
            image->NamedItem(part->Name())->CopyFrom(part);
        }
        image->Delete(QStringLiteral("ModelParam"));
        const QByteArray bytes = model.SaveToBytesCompressed(0, 0, 0);
        Exec(QStringLiteral("insert into constructions (id, pid, pos, mt, model, crcmodel) values (?, 1, 'K2', 0, ?, ?)"),
             {ClassicPosition, bytes, qint32(CRC32OfBuffer(bytes))});
        QStringList copied;
        for (const char *column : {"Q", "QQ", "OFFER", "CRCOffer", "INFO"})
            copied << QStringLiteral("%1 = (select %1 from constructions where id = %2)")
                          .arg(QLatin1String(column))
                          .arg(GraphicPosition);
        Exec(QStringLiteral("update constructions set %1 where id = ?").arg(copied.join(QStringLiteral(", "))),
             {ClassicPosition});
        ReopenOrder();
    }
    // The classic position's stored results with their first material row
    // changed.
    void StoreChangedRow(const QByteArray &Info, const std::function<void(TXMLItem &Row)> &Change)
    {
        TECXMLParser info;
        info.LoadFromBytesCompressed(Info, 0, 0, 0);
        TXMLItem *rows = info.Root()->NamedItem(QStringLiteral("CALCU"));
        ASSERT_GT(rows->SubItemCount(), 0);
        Change(*rows->SubItems(0));
        Exec(QStringLiteral("update constructions set INFO = ? where id = ?"),
             {info.SaveToBytesCompressed(0, 0, 0), ClassicPosition});
        ReopenOrder();
    }

    void RunCheck()
    {
        SelectOrder();
        DesignCheck(*Road->Dm, Host).CheckNewDesignAExecute();
    }
    QString Named(const char *Message) const
    {
        const QString no = Road->Dm->offers->FieldByName(QStringLiteral("No"))->AsString();
        return FillPlaceholders(TranslateText(QString::fromUtf8(Message)), {no + QStringLiteral("-K2")});
    }
};

TEST_F(DesignCheckRoad, AClassicPositionEqualAfterConversionGivesNoMessageAndNothingStoredChanges)
{
    const QStringList before = StoredRows(Orders());
    RunCheck();
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join(u'\n').toStdString();
    EXPECT_TRUE(Logged.isEmpty()) << Logged.join(u'\n').toStdString();
    // The graphic-editor position is not loaded; the classic one twice.
    EXPECT_EQ(Loaded, (QList<int>{ClassicPosition, ClassicPosition}));
    EXPECT_EQ(StoredRows(Orders()), before);
    EXPECT_FALSE(Recalc().ConvertDesignerMode);
    EXPECT_FALSE(Recalc().StrictCalc);
    EXPECT_FALSE(ClassicStoredResults());
}

TEST_F(DesignCheckRoad, AChangedMaterialRowOfTheStoredResultsNamesThePositionAndTheDifference)
{
    const auto changed = [](const char *Name, double By) {
        return [Name, By](TXMLItem &Row) {
            TXMLItem *value = Row.NamedItem(QString::fromLatin1(Name));
            value->SetAsFloat(value->AsFloat() + By);
        };
    };
    const struct {
        const char *What;
        std::function<void(TXMLItem &)> Change;
        const char *Message;
    } cases[] = {
        // the price agrees to a tenth, the row does not
        {"a length a hundredth longer", changed("VALUE", 0.01), "{Конструкция \"%s\" отличается по спецификации}!"},
        {"a dearer row", changed("PRICE", 10), "{Конструкция \"%s\" не совпадает по ценам}!"},
    };
    const QByteArray info =
        Road->Stored(QStringLiteral("select INFO from constructions where id = ?"), {ClassicPosition}).toByteArray();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        StoreChangedRow(info, c.Change);
        const QStringList before = StoredRows(Orders());
        RunCheck();
        EXPECT_EQ(Shown, QStringList{Named(c.Message)});
        EXPECT_EQ(Loaded, (QList<int>{ClassicPosition, ClassicPosition}));
        EXPECT_EQ(StoredRows(Orders()), before);
    }
}

TEST_F(DesignCheckRoad, AClassicPositionStoredWithoutResultsStopsTheCheckWithTheCalculationsRefusal)
{
    Exec(QStringLiteral("update constructions set INFO = null where id = ?"), {ClassicPosition});
    ReopenOrder();
    const QStringList before = StoredRows(Orders());
    try {
        RunCheck();
        ADD_FAILURE() << "the check went on";
    } catch (const Exception &error) {
        EXPECT_EQ(error.RawMessage(), QStringLiteral("32 сборка рассчитывает только конструкции в НГР!"));
    }
    EXPECT_EQ(Loaded, QList<int>{ClassicPosition});
    EXPECT_EQ(Host.Locks, Host.Unlocks);
    EXPECT_FALSE(Recalc().StrictCalc);
    EXPECT_FALSE(ClassicStoredResults());
    EXPECT_EQ(StoredRows(Orders()), before);
}

} // namespace
