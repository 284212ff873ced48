/*
 * Builds product documents for the calculation tests from one drawn window file. The drawing's
 * frames and lines are copied once per construction, each copy shifted along X by a fixed step,
 * and then the sash codes, the fixture's configuration and the level are set on the new image. A
 * separate helper appends a plain rectangular contour to a given list.
 */
#include "fixture_products.h"

#include "calc_fixture.h"
#include "fixture_tables.h"

#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"

#include <initializer_list>
#include <utility>

namespace {

// The gap between two constructions of a product.
constexpr double ConstructionStep = 1300;

// Adds the shift to the stored value in place, so it must run once per copy: a second call would
// move the item again.
void ShiftX(TXMLItem *Item, std::initializer_list<const char *> Names, double Shift)
{
    for (const char *name : Names) {
        TXMLItem *x = Item->NamedItem(QString::fromLatin1(name));
        x->SetAsFloat(x->AsFloat() + Shift);
    }
}

} // namespace

std::unique_ptr<TZkImage> SideBySideProduct(const CalcFixture &Fixture, int Constructions, const char *Model,
                                            int Fields)
{
    const FixtureFile file(QStringLiteral("models/") + QString::fromLatin1(Model) + QStringLiteral(".xml"));
    TXMLItem &drawn = file.Root();
    TXMLItem *drawnFrames = drawn.NamedItem(QStringLiteral("0"))->NamedItem(QStringLiteral("Conturs"));
    TXMLItem *drawnLines = drawn.NamedItem(QStringLiteral("1"))->NamedItem(QStringLiteral("Lines"));
    auto image = std::make_unique<TZkImage>();
    TXMLItem *frames = image->LevelItem(0)->NamedItem(QStringLiteral("Conturs"));
    TXMLItem *lines = image->LevelItem(1)->NamedItem(QStringLiteral("Lines"));
    for (int c = 0; c < Constructions; ++c) {
        // The first construction keeps the drawn coordinates; three constructions get the shifts
        // 0, 1300 and 2600.
        const double shift = c * ConstructionStep;
        for (int f = 0; f < drawnFrames->Count(); ++f) {
            TXMLItem *frame = frames->New(QStringLiteral("Item"));
            frame->CopyFrom(drawnFrames->SubItems(f));
            for (int v = 0; v < frame->Count(); ++v)
                ShiftX(frame->SubItems(v), {"X"}, shift);
        }
        for (int l = 0; l < drawnLines->Count(); ++l) {
            TXMLItem *line = lines->New(QStringLiteral("Item"));
            line->CopyFrom(drawnLines->SubItems(l));
            // A line holds its coordinates itself, while a frame holds them in its vertices, so
            // the shift is applied one level higher here.
            ShiftX(line, {"X1", "X2", "XN", "XK"}, shift);
        }
    }
    TXMLItem *codes = image->LevelItem(2)->NamedItem(QStringLiteral("SashCodes"));
    // Codes are numbered from zero through the whole product: two constructions of two fields give
    // S0 to S3.
    for (int s = 0; s < Fields * Constructions; ++s)
        codes->NamedItem(QLatin1Char('S') + QString::number(s))->SetAsInteger(1);
    image->Root()->NamedItem(QStringLiteral("Config"))->CopyFrom(&Fixture.Config());
    image->SetLevel(9);
    return image;
}

void AddRectangleFrame(TXMLItem *Conturs, double Left, double Right, double Top, double Bottom)
{
    TXMLItem *frame = Conturs->New(QStringLiteral("Item"));
    // Naming std::pair in the first entry fixes the element type for the bare braces after it. The
    // first vertex is not repeated at the end.
    for (const auto &[x, y] : {std::pair{Left, Bottom}, {Right, Bottom}, {Right, Top}, {Left, Top}}) {
        TXMLItem *vertex = frame->New(QStringLiteral("Item"));
        vertex->NamedItem(QStringLiteral("X"))->SetAsFloat(x);
        vertex->NamedItem(QStringLiteral("Y"))->SetAsFloat(y);
        vertex->NamedItem(QStringLiteral("R"))->SetAsFloat(0);
    }
}
