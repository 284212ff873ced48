/*
 * Writes the cutting input as a flat list of lines without field names, so position alone gives a
 * value its meaning. GldFileText runs the blocks in a fixed order through one GldLines, which
 * collects them as strings and encodes them once at the end. The settings block starts with its
 * value count; the sheet, part and stock blocks start with a row count and a column count. Those
 * counts must stay in step with the values written after them.
 */
#include "production/gld_file.h"

#include "platform/ansi_code_page.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QStringList>

#include <cmath>

namespace {

class GldLines {
public:
    void Add(const QString &text) { FLines << text; }
    void Add(qint64 number) { FLines << QString::number(number); }
    // Up to 15 significant digits with a decimal point whatever the locale; trailing zeros are
    // dropped, so 2.50 gives 2.5.
    void Add(double number) { FLines << QString::number(number, 'g', 15); }
    QByteArray Text() const { return TextToAnsi(FLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")); }

private:
    QStringList FLines;
};

void AddSettings(GldLines &lines, const CutSettings &s)
{
    // TrimX, TrimY, EdgeZoneX, EdgeZoneY, SawWidth, MinGap, MaxPieceX, PairMode,
    // PickSheetMode, 0, CutDirMode, four spare settings, 0, MinRemnantX,
    // MinRemnantY, SpareFlag, MaxCuts, RemnantStep: the ones this system never
    // sets stay 0.
    const qint64 values[] = {s.TrimX, 0, 0, 0, s.SawWidth, 0, 0, s.PairMode ? 1 : 0, s.PickSheetMode ? 1 : 0, 0, 0, 0,
        0, 0, 0, 0, s.MinRemnantX, s.MinRemnantY, 0, 0, s.RemnantStep};
    // The count comes from the array, 21 at present, so it follows when a value is added.
    lines.Add(qint64(std::size(values)));
    for (const qint64 value : values)
        lines.Add(value);
}

void AddStock(GldLines &lines, DataSet &store)
{
    const bool filtered = store.Filtered();
    // Must come before RecordCount, so that the count written first covers the same rows as the
    // loop below.
    store.SetFiltered(false);
    lines.Add(qint64(store.RecordCount()));
    lines.Add(qint64(6));
    for (store.First(); !store.Eof(); store.Next()) {
        for (const char *name : {"ID", "X", "Y", "ZQTY", "NAME", "ZREM"}) {
            const Field *field = store.FindField(QLatin1String(name));
            // A field the store lacks still takes an empty line, otherwise the later values of the
            // row would move up.
            lines.Add(field ? field->AsString() : QString());
        }
    }
    store.SetFiltered(filtered);
}

} // namespace

QByteArray GldFileText(const CutInput &input, const CutSettings &settings, DataSet *store)
{
    GldLines lines;
    AddSettings(lines, settings);
    lines.Add(qint64(input.Sheets.size()));
    lines.Add(qint64(4));
    for (const CutSheetRow &sheet : input.Sheets) {
        for (const qint64 value : {sheet.ID, sheet.X, sheet.Y, sheet.ZQTY})
            lines.Add(value);
    }
    lines.Add(qint64(input.Parts.size()));
    // Must equal the number of Add calls in the loop. The casts there pick the integer overload,
    // as a plain int would be ambiguous between qint64 and double.
    lines.Add(qint64(13));
    for (const CutPartRow &part : input.Parts) {
        lines.Add(qint64(part.ID));
        lines.Add(part.X);
        lines.Add(part.Y);
        lines.Add(qint64(part.ZQTY));
        lines.Add(qint64(part.ZOR));
        lines.Add(part.ZNO);
        lines.Add(part.ZPOS);
        lines.Add(qint64(part.ZFIG));
        lines.Add(part.ZREM);
        lines.Add(part.ZREM1);
        lines.Add(part.ZCT);
        lines.Add(part.ZCC);
        lines.Add(qint64(part.ZQTYI));
    }
    lines.Add(input.Params.MAT);
    if (store && store->Active()) {
        AddStock(lines, *store);
    } else {
        // Zero rows and zero columns keep the block's two leading lines.
        lines.Add(qint64(0));
        lines.Add(qint64(0));
    }
    return lines.Text();
}
