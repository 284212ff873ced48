/*
 * Checks the conversions between a typed address, its extra fields and map URLs. Compose and
 * TakeField are tested as opposites, FindUrl turns an address into a URL, and PlaceFromUrl reads a
 * browser's URL back into an address with its coordinates in brackets.
 */
#include "offers/map_address.h"

#include <gtest/gtest.h>

namespace {

const QString Base = QStringLiteral("https://maps.example/");

} // namespace

TEST(MapAddressTest, AComposedAddressFallsApartIntoItsFieldsAgain)
{
    const MapAddress address(Base, {QStringLiteral("Подъезд"), QStringLiteral("Этаж")});
    // Values are matched to field names by position.
    const QString composed = address.Compose(QStringLiteral("P [50.45, 30.52]"), {QStringLiteral("2"), QStringLiteral("5")});
    EXPECT_EQ(composed, QStringLiteral("P [50.45, 30.52], Подъезд 2, Этаж 5"));
    QString rest = composed;
    QString floor, entrance;
    // Each call cuts its field, with the comma before it, out of the rest, so after both calls
    // only the place is left.
    ASSERT_TRUE(MapAddress::TakeField(rest, QStringLiteral("Этаж"), floor));
    ASSERT_TRUE(MapAddress::TakeField(rest, QStringLiteral("Подъезд"), entrance));
    EXPECT_EQ(floor, QStringLiteral("5"));
    EXPECT_EQ(entrance, QStringLiteral("2"));
    EXPECT_EQ(rest, QStringLiteral("P [50.45, 30.52]"));
    QString none;
    EXPECT_FALSE(MapAddress::TakeField(rest, QStringLiteral("Кв."), none));
    // Without a place there is no leading comma, and a field with an empty value still writes its
    // name and a space.
    EXPECT_EQ(address.Compose(QString(), {QStringLiteral("2"), QString()}), QStringLiteral("Подъезд 2, Этаж "));
}

TEST(MapAddressTest, OnlyTheFirstFiveFieldsAreUsed)
{
    const MapAddress address(Base, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                                    QStringLiteral("e"), QStringLiteral("f")});
    EXPECT_EQ(address.Fields().size(), 5);
    EXPECT_EQ(address.Fields().last(), QStringLiteral("e"));
}

TEST(MapAddressTest, AddressesWithCoordinatesGoToThePlaceAndOthersToASearch)
{
    const MapAddress address(Base, {});
    // Coordinates count only when "[" comes before "]". The last case has them the wrong way
    // round, so the whole text goes to the search unchanged. In the first, the space between the
    // two numbers is dropped.
    const struct {
        const char *Typed;
        const char *Url;
    } cases[] = {
        {"Kyiv [50.45, 30.52]", "https://maps.example/maps/place/Kyiv/@50.45,30.52"},
        {"Main street 5", "https://maps.example/maps/search/Main street 5"},
        {"odd ] then [", "https://maps.example/maps/search/odd ] then ["},
    };
    for (const auto &c : cases)
        EXPECT_EQ(address.FindUrl(QString::fromUtf8(c.Typed)), QUrl(QString::fromUtf8(c.Url))) << c.Typed;
    EXPECT_EQ(address.StartUrl(), QUrl(QStringLiteral("https://maps.example/maps")));
}

TEST(MapAddressTest, APlaceAddressOfTheBrowserGivesThePlaceAndItsCoordinates)
{
    // A plus becomes a space and percent escapes are read as UTF-8. Of the part after "@" just the
    // first two numbers are kept, so "17z" and the data go. A search URL is refused, as are "%zz",
    // which is not hexadecimal, and "%FF", which is not valid UTF-8.
    const struct {
        const char *Url;
        bool Taken;
        const char *Address;
    } cases[] = {
        {"https://maps.example/maps/place/Main+Street+5/@50.45,30.52,17z/data=x", true, "Main Street 5 [50.45, 30.52]"},
        {"https://maps.example/maps/place/%D0%9A%D0%B8%D0%B5%D0%B2/@50.45,30.52,12z", true, "Киев [50.45, 30.52]"},
        {"https://maps.example/maps/place/Square", true, "Square"},
        {"https://maps.example/maps/search/Main+Street", false, ""},
        {"https://maps.example/maps/place/Bad%zzName/@1,2", false, ""},
        {"https://maps.example/maps/place/Bad%FFName/@1,2", false, ""},
    };
    for (const auto &c : cases) {
        // A marker value, to show that a refused URL leaves the caller's string untouched.
        QString address = QStringLiteral("as it was");
        EXPECT_EQ(MapAddress::PlaceFromUrl(QString::fromUtf8(c.Url), address), c.Taken) << c.Url;
        EXPECT_EQ(address, c.Taken ? QString::fromUtf8(c.Address) : QStringLiteral("as it was")) << c.Url;
    }
}
