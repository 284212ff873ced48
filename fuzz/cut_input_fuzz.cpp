// Feeds arbitrary rows to the optimiser's loader: the input of a run read
// by GetInitialData, then every stock sheet decoded once with a genome of
// the parts in list order, which reads the sheet's defect text. Refused
// only with the system's exceptions; a loaded run counts every piece to lay
// out once, its part list keeps the pieces it was given, and a decoded part
// lies on its sheet.
//
// The bytes: a flags byte (bit 0: use the remnant stock, bit 1: from its
// end, bit 2: ignore the sheet list), the copy's number, then rows, each a
// kind byte and its fields: 0 a sheet (length, width, quantity as 32-bit
// little-endian integers, a byte whose bit 0 marks a remnant); 1 a part
// (length and width in eighths of a millimetre, quantity, all 32-bit, then
// the orientation rule and the priority as signed bytes); 2 a stock sheet
// (length, width, quantity, 32-bit, then a length byte and that many bytes
// of defect text).

#include "platform/errors.h"
#include "production/cut_input.h"
#include "production/gen_model.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class Bytes {
public:
    Bytes(const std::uint8_t *data, std::size_t size) : FData(data), FEnd(data + size) {}

    bool AtEnd() const { return FData == FEnd; }
    std::uint8_t Byte() { return FData < FEnd ? *FData++ : 0; }
    qint32 Int()
    {
        std::uint8_t bytes[4] = {Byte(), Byte(), Byte(), Byte()};
        return qFromLittleEndian<qint32>(bytes);
    }
    QString Text()
    {
        const std::size_t length = std::min<std::size_t>(Byte(), std::size_t(FEnd - FData));
        const QString text = QString::fromLatin1(reinterpret_cast<const char *>(FData), qsizetype(length));
        FData += length;
        return text;
    }

private:
    const std::uint8_t *FData;
    const std::uint8_t *FEnd;
};

const QString Material = QStringLiteral("M");

CutInput ReadInput(Bytes &in, int &copy)
{
    CutInput input;
    const std::uint8_t flags = in.Byte();
    input.UseStock = flags & 1;
    input.StockFromEnd = flags & 2;
    input.IgnoreSheetList = flags & 4;
    input.MaterialText = Material;
    copy = 1 + in.Byte() % 27;
    while (!in.AtEnd()) {
        switch (in.Byte() % 3) {
        case 0: {
            CutSheetRow sheet;
            sheet.X = in.Int();
            sheet.Y = in.Int();
            sheet.ZQTY = in.Int();
            sheet.Rec = in.Byte() & 1;
            input.Sheets.push_back(sheet);
            break;
        }
        case 1: {
            CutPartRow part;
            part.DrawNo = int(input.Parts.size()) + 1;
            part.X = in.Int() / 8.0;
            part.Y = in.Int() / 8.0;
            part.ZQTY = in.Int();
            part.ZOR = qint8(in.Byte());
            part.ZPR = qint8(in.Byte());
            input.Parts.push_back(part);
            break;
        }
        default: {
            CutStockRow stock;
            stock.NAME = Material;
            stock.X = in.Int();
            stock.Y = in.Int();
            stock.ZQTY = in.Int();
            stock.Defect = in.Text();
            input.Stock.push_back(stock);
            break;
        }
        }
    }
    return input;
}

// The loaded part list: parts 1..colcuts have pieces, the rest none, and
// their pieces are those of the rows, counted once.
void CheckLoaded(const TGenModel &model, const CutInput &input)
{
    qint64 given = 0;
    for (const CutPartRow &row : input.Parts) {
        if (std::ceil(row.X) >= 1 && std::ceil(row.Y) >= 1)
            given += std::max(row.ZQTY, 0);
    }
    qint64 listed = 0;
    for (int c = 1; c <= model.FColCuts; ++c) {
        const int pieces = model.Cuts[c].zqty;
        if ((c <= model.colcuts) != (pieces >= 1))
            std::abort();
        listed += std::max(pieces, 0);
    }
    if (given != model.totcolcuts || listed != given || model.CurrQtyOfCuts != model.totcolcuts)
        std::abort();
}

// Each stock sheet decoded with the parts in list order; a placed part lies
// on the sheet.
void DecodeSheets(TGenModel &model)
{
    TGenModel::Genom genome;
    const int genes = std::min(model.colcuts, int(TGenModel::GenomeLength));
    for (int k = 1; k <= genes; ++k)
        genome[k].noi = k;
    model.CurrQtyOfCuts = genes;
    for (int sheet = 1; sheet <= std::min(model.colpanes, 8); ++sheet) {
        const TGenModel::Pane &pane = model.Panes[sheet];
        if (pane.x < 1 || pane.y < 1)
            continue;
        TGenModel::Ins placed;
        int crc = 0;
        try {
            model.UseGenom(genome, crc, placed, 1, sheet, false);
        } catch (const EConvertError &) {
            continue; // a defect text it cannot read
        }
        for (int k = 1; k <= genes; ++k) {
            if (!placed[k])
                continue;
            const TGenModel::CutEntry &part = model.Cuts[genome[k].noi];
            const qint64 w = genome[k].oi == 1 ? part.y : part.x, h = genome[k].oi == 1 ? part.x : part.y;
            if (genome[k].xi < 0 || genome[k].yi < 0 || genome[k].xi + w > pane.x || genome[k].yi + h > pane.y)
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Bytes in(data, size);
    int copy = 1;
    const CutInput input = ReadInput(in, copy);
    // One model for every input: its fixed arrays take most of the time of
    // a new one, and a load and a decode start from nothing of the last.
    static TGenModel &model = *new TGenModel;
    model.NoCopy = copy;
    model._RandSeed = quint32(copy * 1000);
    try {
        model.GetInitialData(input);
    } catch (const ERangeError &) {
        return 0; // a size or a count a run cannot hold
    }
    CheckLoaded(model, input);
    try {
        DecodeSheets(model);
    } catch (const ERangeError &) {
        // a layout past the decoder's tables
    }
    return 0;
}
