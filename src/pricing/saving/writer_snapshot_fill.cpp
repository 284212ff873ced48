/*
 * Copies what a save needs from the calculation, the offer and the model into a WriterSnapshot, so
 * that the writer works on its own data. Each part is checked against the writer's limits and,
 * where a row can fail on its own, built in a local list that is moved in when complete. The lists
 * of the calculation count from 1 or run to Last, while the snapshot's arrays start at 0.
 * StorePanesForWriter also adds to the save record, which must already be built, because building
 * it clears the document.
 */
#include "pricing/saving/writer_snapshot_fill.h"

#include "calc/model_file/model_file_globals.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "data/results/calc_results_snapshot.h"
#include "foundation/dataset/xml_data_set.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "pricing/offer/offer_results.h"
#include "pricing/saving/line_amount.h"

#include <algorithm>

namespace {

// Raised before the part is touched, so the snapshot never holds more than
// the writer takes.
void CheckCapacity(qsizetype Count, int Capacity, const QString &Message)
{
    // A count equal to the capacity still passes.
    if (Count > Capacity)
        throw ERangeError(Message, {QString::number(Count), QString::number(Capacity)});
}

Field &FieldOf(const DataSet &Set, const char *Name)
{
    // Name must be a field of the set, since the pointer is dereferenced at once.
    return *Set.FieldByName(QString::fromLatin1(Name));
}

// Rows 0..Lines.Last copied whole, the array grown by the lists' rule.
void CopyLines(const MaterialList &Lines, MaterialList &Target)
{
    Target.Reset();
    GrowForIndex(Target.Rows, Lines.Last);
    // The end is exclusive, hence Last + 1: a Last of 4 copies five rows, a Last of -1 none.
    std::copy(Lines.Rows.begin(), Lines.Rows.begin() + (Lines.Last + 1), Target.Rows.begin());
    Target.Last = Lines.Last;
}

// The type of the bar named by a line's first element ID; 0 for no bar.
int BarType(const matlist &Line, const ElementRegistry &Bars)
{
    // Only the first ID counts: "12,15" is looked up as "12".
    const QString element = Line.pid.section(QLatin1Char(','), 0, 0);
    const qsizetype at = Bars.Names.indexOf(element);
    // The empty ID is tested on its own, so that it means no bar even if the registry holds an
    // empty name.
    if (element.isEmpty() || at < 0)
        return 0;
    // Names and Directions belong together by index. An empty type is no integer either and raises
    // below; it is not taken for 0.
    const QString type = Bars.Directions.value(at);
    bool ok = false;
    const int value = type.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("{'%s' не является допустимым целым числом}"), {type});
    return value;
}

void AddCurrentAccessories(std::vector<WriterAccessory> &Rows, DataSet &curkompl)
{
    for (curkompl.First(); !curkompl.Eof(); curkompl.Next()) {
        WriterAccessory row;
        // nok is the record's row number here, while the offer's rows carry their Kind in the same
        // field.
        row.nok = curkompl.RecNo();
        row.kid = FieldOf(curkompl, "KID").AsInteger();
        row.NAME = FieldOf(curkompl, "NAME").AsString();
        row.p1 = FieldOf(curkompl, "p1").AsString();
        row.p2 = FieldOf(curkompl, "p2").AsString();
        row.uprms = FieldOf(curkompl, "UPRMS").AsString();
        row.par1 = FieldOf(curkompl, "PAR1").AsFloat();
        row.par2 = FieldOf(curkompl, "PAR2").AsFloat();
        row.par3 = FieldOf(curkompl, "PAR3").AsFloat();
        row.col = FieldOf(curkompl, "COL").AsInteger();
        row.price = FieldOf(curkompl, "PPrice").AsFloat();
        Rows.push_back(row);
    }
}

void AddOfferRows(std::vector<WriterAccessory> &Rows, const OfferMatTable &Offer)
{
    for (const OfferMatRecord &record : Offer.Records()) {
        WriterAccessory row;
        row.nok = record.Kind;
        row.kid = record.KindID;
        row.NAME = record.Name;
        // Offer rows put their quantity text into p1 and a fixed 1 into col. The fields not set
        // here keep the defaults of WriterAccessory.
        row.p1 = record.QtyText;
        row.col = 1;
        row.price = record.Price;
        Rows.push_back(row);
    }
}

void AddExtraProfiles(std::vector<WriterExtraProfile> &Rows, const std::vector<SegmentProfileRecord> &Records,
                      int ZType)
{
    // Each filled slot gives one row with the end points of its record: a record with three slots,
    // one of them without ARTICUL, gives two rows. A record not Set gives none, whatever its slots
    // hold.
    for (const SegmentProfileRecord &record : Records) {
        if (!record.Set)
            continue;
        for (const SegmentProfileSlot &slot : record.Slots) {
            if (slot.ARTICUL.isEmpty())
                continue;
            Rows.push_back({.x1 = record.X1, .y1 = record.Y1, .x2 = record.X2, .y2 = record.Y2, .l = slot.L,
                            .price = slot.PRICE, .pricem = slot.PRICEM, .name = slot.ARTICUL, .ID = slot.IDS,
                            .ztype = ZType});
        }
    }
}

} // namespace

void StoreCalcRowsForWriter(WriterSnapshot &Snapshot, int ConstructionID, const MaterialList &Lines,
                            DataSet &constructions)
{
    // Checked before the first assignment, so a refused list leaves the snapshot as it was.
    CheckLineAmounts(Lines);
    for (int i = 0; i < WriterSnapshot::DiscountCount; ++i)
        Snapshot.WriterDiscounts[size_t(i)] =
            constructions.FieldByName(QLatin1Char('R') + QString::number(i + 1))->AsFloat();
    Snapshot.WriterConstructionID = ConstructionID;
    CopyLines(Lines, Snapshot.CalcRowsSnapshot);
}

void StoreGroupSumsForWriter(WriterSnapshot &Snapshot, const OfferStatsTable &Stats)
{
    // The table counts rows and columns from 1 and the snapshot from 0: At(1, 1) goes to [0][0].
    for (int r = 1; r <= WriterSnapshot::GroupSumRows; ++r)
        for (int c = 1; c <= WriterSnapshot::GroupSumColumns; ++c)
            Snapshot.GroupSumsSnapshot[size_t(r - 1)][size_t(c - 1)] = Stats.At(r, c);
}

void CopySpisokToSaveBuffer(WriterSnapshot &Snapshot, int Buffer, MaterialList &Lines, CalcState &Calc)
{
    if (Buffer < 0 || Buffer >= WriterSnapshot::SpecBufferCount)
        throw ERangeError(QStringLiteral("{Индекс вне диапазона}: SpecBuffers %d"), {QString::number(Buffer)});
    MaterialList &buffer = Snapshot.SpecBuffers[size_t(Buffer)];
    // Emptied before anything below can raise, so a failed fill leaves an empty buffer and not the
    // rows of an earlier one.
    buffer.Reset();
    CheckLineAmounts(Lines);
    // The hook works on the caller's list and must run before the copy, or the copy would keep the
    // old frame numbers. It may be unset.
    if (Calc.Hooks.RecalRSPK)
        Calc.Hooks.RecalRSPK(Lines.Rows, Lines.Last);
    // tn1 is set in a local copy: the calculation's own lines stay unchanged, and a bar type that
    // raises halfway leaves no partly filled buffer.
    MaterialList copy;
    CopyLines(Lines, copy);
    for (int i = 0; i <= copy.Last; ++i) {
        matlist &line = copy.Rows[size_t(i)];
        line.tn1 = BarType(line, Calc.CalcElements);
    }
    buffer = std::move(copy);
}

void StorePanesForWriter(WriterSnapshot &Snapshot, CalcState &Calc, TECXMLParser &SaveRecord)
{
    CheckCapacity(Calc.PaneCount, WriterSnapshot::MaxPanes,
                  QStringLiteral("{Слишком много стекол для записи: %s, не более %s}"));
    const PaneTable &table = Calc.CalcPanes;
    std::vector<WriterPane> panes;
    for (int i = 1; i <= Calc.PaneCount; ++i) {
        const TPaneSize &pane = table[i];
        panes.push_back({.Flag = quint8(Calc.LineModel.PaneActive(i) ? 1 : 0), .name = pane.name,
                         .shpros = pane.shpros, .w = pane.w, .h = pane.h, .qtyp = pane.qtyp, .u90 = pane.u90});
    }
    Snapshot.PaneSnapshot = std::move(panes);
    TXMLItem *images = SaveRecord.Root()->NamedItem(QStringLiteral("panes_images"));
    // NamedItem returns the element of an earlier call if there is one, whose rows would otherwise
    // remain.
    images->Clear();
    LoadFromDataSet(*images, Calc.Environment().panes_images());
}

void StoreAccessoriesForWriter(WriterSnapshot &Snapshot, CalcState &Calc, const OfferMatTable &Offer,
                               const ModelFileGlobals &Model)
{
    DataSet &curkompl = Calc.Environment().curkompl();
    // Both sources end up in one list, so their sum is held against the capacity.
    CheckCapacity(curkompl.RecordCount() + Offer.Count(), WriterSnapshot::MaxAccessories,
                  QStringLiteral("{Слишком много комплектующих для записи: %s, не более %s}"));
    CheckCapacity(Calc.ConstrCount, WriterSnapshot::MaxFrames,
                  QStringLiteral("{Слишком много рам для записи: %s, не более %s}"));
    // Collected before the check because unset records and empty slots do not count; only the
    // finished list tells the number.
    std::vector<WriterExtraProfile> profiles;
    AddExtraProfiles(profiles, Model.SProfile, 1);
    AddExtraProfiles(profiles, Model.AProfile, 2);
    CheckCapacity(qsizetype(profiles.size()), WriterSnapshot::MaxExtraProfiles,
                  QStringLiteral("{Слишком много доборных профилей для записи: %s, не более %s}"));

    std::vector<WriterAccessory> accessories;
    AddCurrentAccessories(accessories, curkompl);
    AddOfferRows(accessories, Offer);
    // The capacity checks are done by now, so the parts are replaced together or not at all when
    // one of them is too large.
    Snapshot.AccessorySnapshot = std::move(accessories);
    Snapshot.FrameSnapshot.clear();
    for (int n = 1; n <= Calc.ConstrCount; ++n) {
        const ConstrRecord &frame = Calc.ConstrTable[n];
        Snapshot.FrameSnapshot.push_back({.NOR = frame.NOR, .H = frame.H, .W = frame.W, .CA = 0, .CU = frame.ArcCount});
    }

    Snapshot.ModelScale = Calc.LineModel.DrawScale();
    Snapshot.ExtraProfileSnapshot = std::move(profiles);
}
