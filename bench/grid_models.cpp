/*
 * Builds a window drawing as an XML tree in a TZkImage and returns the tree saved as bytes. The
 * Config node gets the named part settings first, then the levels are filled from n alone: the
 * outline on level 0, dividing lines on level 1, sash codes on level 2 and bars on level 6. Y is 0
 * along the bottom edge and n * Cell along the top one.
 */
#include "grid_models.h"

#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"

namespace {

constexpr double Cell = 600;

// Name is written twice, as the text of the List node and as the tag of the child holding the
// values, so the text tells which child applies.
void AddConfig(TXMLItem *Config, const char *List, const char *Name,
               std::initializer_list<std::pair<const char *, double>> Values)
{
    TXMLItem *list = Config->NamedItem(QString::fromLatin1(List));
    list->SetText(QString::fromLatin1(Name));
    TXMLItem *config = list->NamedItem(QString::fromLatin1(Name));
    for (const auto &[key, value] : Values)
        config->NamedItem(QString::fromLatin1(key))->SetAsFloat(value);
}

void AddVertex(TXMLItem *Contur, double X, double Y, double R = 0)
{
    TXMLItem *vertex = Contur->New(QStringLiteral("Item"));
    vertex->NamedItem(QStringLiteral("X"))->SetAsFloat(X);
    vertex->NamedItem(QStringLiteral("Y"))->SetAsFloat(Y);
    vertex->NamedItem(QStringLiteral("R"))->SetAsFloat(R);
}

void AddLine(TXMLItem *Lines, double X1, double Y1, double X2, double Y2)
{
    TXMLItem *line = Lines->New(QStringLiteral("Item"));
    // Both arrays pair by index: each end is stored under two names, the start as X1/Y1 and XN/YN,
    // the end as X2/Y2 and XK/YK.
    const char *names[] = {"X1", "Y1", "X2", "Y2", "XN", "YN", "XK", "YK"};
    const double values[] = {X1, Y1, X2, Y2, X1, Y1, X2, Y2};
    for (int i = 0; i < 8; ++i)
        line->NamedItem(QString::fromLatin1(names[i]))->SetAsFloat(values[i]);
}

} // namespace

QByteArray GridModel(int n)
{
    TZkImage image;
    TXMLItem *config = image.Root()->NamedItem(QStringLiteral("Config"));
    AddConfig(config, "R1", "Frame", {{"WR", 60}, {"W1", 60}, {"W2", 40}, {"W5", 60}, {"W6", 70}, {"T1", 1}, {"T2", 1}, {"TT", 15}});
    AddConfig(config, "L1", "Impost", {{"W", 40}, {"W1", 40}, {"W2", 20}, {"W5", 40}, {"W6", 50}, {"WR", 40}, {"PTW", 1}});
    AddConfig(config, "R2", "Sash", {{"W3", 70}, {"W4", 70}, {"W5", 70}, {"W6", 80}, {"WF", -8}, {"WR", 70}});
    AddConfig(config, "R5", "Bead", {{"WR", 15}});
    AddConfig(config, "L6", "Bar", {{"W", 10}, {"WR", 10}});

    const double width = n * Cell;
    const double height = n * Cell;
    TXMLItem *frame = image.LevelItem(0)->NamedItem(QStringLiteral("Conturs"))->New(QStringLiteral("Item"));
    AddVertex(frame, 0, height, 2 * width); // a shallow arch over the top
    AddVertex(frame, width, height);
    AddVertex(frame, width, 0);
    AddVertex(frame, 0, 0);
    // Horizontal imposts across, then the vertical ones row by row, each
    // drawn within its row as the editor's division leaves them.
    TXMLItem *imposts = image.LevelItem(1)->NamedItem(QStringLiteral("Lines"));
    // Starting at 1 leaves out the outer edges: n = 3 gives lines at 600 and 1200, n = 1 none.
    for (int k = 1; k < n; ++k)
        AddLine(imposts, 0, k * Cell, width, k * Cell);
    for (int row = 0; row < n; ++row) {
        for (int k = 1; k < n; ++k)
            AddLine(imposts, k * Cell, row * Cell, k * Cell, (row + 1) * Cell);
    }
    TXMLItem *codes = image.LevelItem(2)->NamedItem(QStringLiteral("SashCodes"));
    // Codes alternate by running index, not by row and column: n = 2 gives 9, 16, 9, 16, so an
    // even n repeats one code down each column.
    for (int i = 0; i < n * n; ++i)
        codes->NamedItem(QLatin1Char('S') + QString::number(i))->SetAsInteger(i % 2 == 0 ? 9 : 16);
    // A vertical glazing bar in every glass opening.
    TXMLItem *bars = image.LevelItem(6)->NamedItem(QStringLiteral("Lines"));
    // Bars stop 100 short of the cell lines: the first runs at X 300 from Y 100 to 500.
    for (int row = 0; row < n; ++row) {
        for (int k = 0; k < n; ++k)
            AddLine(bars, k * Cell + Cell / 2, row * Cell + 100, k * Cell + Cell / 2, (row + 1) * Cell - 100);
    }
    return image.Data()->SaveToBytes();
}

