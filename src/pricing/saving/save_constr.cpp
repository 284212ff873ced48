/*
 * Saves the calculated construction: SaveCurrdataToConstr gathers the selections, offer results
 * and calculation state into the current constructions row, posts it, and hands the material
 * details to a writer thread. Selections are checked before fields are filled, blobs are written
 * before their check sums are copied into the model document, and the writer's snapshot is filled
 * after the row is posted. The save record belongs to DM and is shared with the writer, so a
 * previous writer has to end before the record is rebuilt.
 */
#include "pricing/pricing_panel.h"

#include "calc/matlist/form4.h"
#include "calc/model_file/model_designer.h"
#include "calc/model_file/model_file_globals.h"
#include "calc/model_file/model_writer.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/state/global_variables.h"
#include "calc/stored/new_calc_setup.h"
#include "data/all_or_nothing.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/writer_threads.h"
#include "data/matlist.h"
#include "data/results/calc_results_snapshot.h"
#include "data/results/sc_thread.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/crc32.h"
#include "foundation/utils/picture_helpers.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_number_text.h"
#include "platform/ansi_code_page.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "pricing/saving/position_apply.h"
#include "pricing/saving/save_record.h"
#include "pricing/saving/writer_snapshot_fill.h"

#include <QRandomGenerator>

#include <algorithm>
#include <optional>

namespace {

// Names pass through fromLatin1, so this suits Latin column names; the Cyrillic item names below
// go through fromUtf8 or QStringLiteral instead.
Field &F(DataSet &Row, const char *Name)
{
    return *Row.FieldByName(QString::fromLatin1(Name));
}

const Field &F(const DataSet &Row, const char *Name)
{
    return *Row.FieldByName(QString::fromLatin1(Name));
}

// The number a cell of the offer table holds; none when it is empty or no number.
std::optional<double> CellNumber(const QString &Text)
{
    if (Text.trimmed().isEmpty())
        return std::nullopt;
    // A failed conversion is turned into "no number" here, so one odd cell leaves its field alone
    // instead of ending the whole save.
    try {
        return XMLTextToFloat(Text);
    } catch (const Exception &) {
        return std::nullopt;
    }
}

// The integer a text holds; none when it holds anything else.
std::optional<int> CellInteger(const QString &Text)
{
    bool ok = false;
    // The whole trimmed text has to be a decimal integer: " 12 " gives 12, while "12.0" and an
    // empty text give none.
    const int value = Text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The integer value of a global calculation variable; none when it is
// missing or no integer.
std::optional<int> GlobalInteger(const CalcState &Calc, const QString &Name)
{
    const int at = FindGlobal(Calc, Name);
    // The index is tested against the value list as well, so a name that has no value beside it
    // counts as missing.
    if (at < 0 || at >= Calc.GlobalVarValues.size())
        return std::nullopt;
    return CellInteger(Calc.GlobalVarValues[at]);
}

// Names joined by "*", empty ones left out.
void AppendDevName(QString &Full, const QString &Name)
{
    if (Name.isEmpty())
        return;
    if (!Full.isEmpty())
        Full += QLatin1Char('*');
    // "A", "" and "B" added in turn give "A*B", with no doubled or leading star.
    Full += Name;
}

// The calculation's partial material lists as the writer's spec buffers
// number them.
MaterialList &PartialList(CalcState &Calc, int Buffer)
{
    // The position in this array is the buffer number, 0 to 7, so reordering it would send lists
    // to the wrong buffers. Buffer is not range-checked; the caller's loop keeps it within 0 to 7.
    MaterialList *const lists[] = {&Calc.ProductList,    &Calc.GlassList,      &Calc.SashList,
                                   &Calc.AdditionsList,  &Calc.LineModelListA, &Calc.LineModelListB,
                                   &Calc.LineModelListC, &Calc.InstallationList};
    return *lists[Buffer];
}

// Columns 0 to 8 of the offer table, each as lines of the 8-bit code page
// ending in CR LF, compressed at the highest level.
void StoreOfferBlobs(DataSet &Row, OfferResults &Offer, TECXMLParser &CalcXML)
{
    for (int column = 0; column < OfferTextTable::RowCells; ++column) {
        QByteArray text;
        // The last line gets its CR LF too, so a column of two lines holds two terminators.
        for (const QString &line : Offer.TextTable.Column(column))
            text += TextToAnsi(line) + "\r\n";
        Row.FieldByName(QStringLiteral("c") + QString::number(column))->SetAsBytes(CompressBytes(text));
    }
    SaveToBlob(Offer.ConstrOfferDoc, F(Row, "OFFER"), 0, 0, 0);
    // The sum covers the bytes as stored in the field, not the XML text, so it has to be taken
    // after SaveToBlob has filled OFFER.
    F(Row, "CRCOffer").SetAsInteger(int(CRC32OfBuffer(F(Row, "OFFER").AsBytes())));
    SaveToBlob(CalcXML, F(Row, "INFO"), 0, 0, 0);
}

// The construction's offcut profiles of one code, as a check sum the loader
// compares with its order's.
void StoreProfileFingerprint(DataSet &Row, const MaterialList &Lines, int Code)
{
    Field &field = *Row.FieldByName(QStringLiteral("is%1profile").arg(Code));
    // Zero stands for "no such profiles" and is set first, so a row saved before does not keep an
    // old sum once its last matching line is gone.
    field.SetAsInteger(0);
    QStringList entries;
    const QString code = QString::number(Code);
    for (int i = 0; i <= Lines.Last; ++i) {
        const matlist &line = Lines.Rows[size_t(i)];
        // OptNPS is a comma-separated list compared entry by entry: "97, 99" matches 97, but "197"
        // does not.
        const QStringList codes = line.OptNPS.split(QLatin1Char(','), Qt::SkipEmptyParts);
        const bool listed = std::any_of(codes.cbegin(), codes.cend(), [&](const QString &C) { return C.trimmed() == code; });
        if (listed || line.uOptProfile == Code)
            entries << QStringLiteral("%1,%2,%3,%4")
                           .arg(line.id)
                           .arg(line.color_art)
                           .arg(XMLFloatToText(line.znach))
                           .arg(line.qty);
    }
    if (entries.isEmpty())
        return;
    // Sorting makes the sum independent of the order of the material lines. Equal lines stay in as
    // separate entries, so their number still counts.
    entries.sort();
    field.SetAsInteger(int(CRC32OfString(entries.join(QLatin1Char(';')))));
}

// The construction's bar parameters, rewritten in the orders database; with
// switch 6 off the old rows are deleted and none inserted.
void SaveBarsParams(int ID, const std::vector<BarRecord> &Bars, bool Insert)
{
    FbTransaction &transaction = BRSRV->IBTransactionO();
    transaction.EnsureActive();
    FbStatement remove(transaction, QStringLiteral("delete from barsparams where pid = ?"));
    remove.SetParam(0, ID);
    if (!Insert) {
        remove.Execute();
        return;
    }
    QString prefix;
    IntToBase36(1, prefix, ID);
    // One statement serves all bars; each pass sets all five parameters again before executing it.
    FbStatement insert(transaction, QStringLiteral("insert into barsparams (pid, bid, nor, nos, cq) values (?, ?, ?, ?, ?)"));
    // the old rows go only with all of the new ones in their place
    CommitAllOrNothing(transaction, [&] {
        remove.Execute();
        for (const BarRecord &bar : Bars) {
            // A leading underscore is a placeholder for the construction's own prefix, built from
            // ID above: "_5" becomes the prefix followed by "5". Other identifiers are stored as
            // they are.
            const QString bid = bar.bid.startsWith(QLatin1Char('_')) ? prefix + bar.bid.mid(1) : bar.bid;
            insert.SetParam(0, ID);
            insert.SetParam(1, bid);
            insert.SetParam(2, bar.nor);
            insert.SetParam(3, bar.nos);
            insert.SetParam(4, bar.cq);
            insert.Execute();
        }
    });
}

} // namespace

// Once the user's UserMont section is enabled, its DistinctWork value decides even when it is
// false; setting 3 counts only while that section is disabled.
bool PricingPanel::SeparateMounting() const
{
    TXMLItem *mounting = FCalc.Environment().UserConfigDoc().Root()->NamedItem(QStringLiteral("UserMont"));
    if (mounting->NamedItem(QStringLiteral("Enable"))->AsBoolean())
        return mounting->NamedItem(QStringLiteral("DistinctWork"))->AsBoolean();
    return FCalc.Environment().Settings().Flag(3);
}

// Raises on the first selector LocateSelections returns that is not exempt. The save reads IDs
// from the current catalogue rows, so a selection without its record would otherwise store the ID
// of some other row.
void PricingPanel::CheckSavedSelections()
{
    for (const PanelComboBox *selector : LocateSelections()) {
        // The trim colour is not stored; no lamination or seal chosen stores none.
        if (selector == &ComboBoxFDecors || (selector == &LamTypesCBX && LamTypesCBX.ItemIndex() < 1) ||
            (selector == &ComboBoxUTypes && selector->Text().isEmpty()))
            continue;
        throw Exception(TranslateText(QStringLiteral("{Запись каталога не найдена}: %s \"%s\"")),
                        {selector->Name(), selector->Text()});
    }
}

// Fills, posts and hands over the current position. With Suspended set, the row is posted but not
// applied here, and the writer is created but not started.
void PricingPanel::SaveCurrdataToConstr(bool Suspended)
{
    CalcEnvironment &environment = FCalc.Environment();
    DataSet &row = environment.constructions();
    const DataSet &systems = environment.profsys();
    const DataSet &fittings = environment.furn();
    const DataSet &types = environment.constrtypes();
    const int qty = FState.ProductQty;

    // Runs before the first field is set, so a refused selection leaves the row's fields as they
    // were.
    CheckSavedSelections();

    // These bytes are kept to the end because their sum is needed twice: in CRCDrawing and in the
    // model document.
    QByteArray drawing;
    BitmapToStream(Offer.Picture, drawing);
    F(row, "Constr").SetAsBytes(drawing);
    F(row, "CRCDrawing").SetAsInteger(int(CRC32OfBuffer(drawing)));

    // Index 0 and -1 both mean no lamination, the same limit CheckSavedSelections uses; LTID is
    // then 0.
    const bool laminated = LamTypesCBX.ItemIndex() >= 1;
    F(row, "ProfSysName").SetAsString(F(systems, "PROFNAME").AsString());
    F(row, "PSID").SetAsInteger(F(systems, "ID").AsInteger());
    F(row, "PS_D_ID").SetAsInteger(F(systems, "D_ID").AsInteger());
    F(row, "FSID").SetAsInteger(F(fittings, "ID").AsInteger());
    F(row, "LTID").SetAsInteger(laminated ? F(environment.LamTypes(), "ID").AsInteger() : 0);
    F(row, "CTID").SetAsInteger(F(types, "ID").AsInteger());
    F(row, "MT").SetAsInteger(FCalc.Designer().ModelTip());
    const int side = GetSideIndex(LamTypesType.Text());
    F(row, "CT").SetAsInteger(side);
    F(row, "PaneTypeID").SetAsInteger(F(environment.panetypes(), "ID").AsInteger());
    // No seal chosen leaves the seal data set anywhere; it stores none.
    const bool sealed = !ComboBoxUTypes.Text().isEmpty();
    F(row, "UTypeID").SetAsInteger(sealed ? F(environment.Utypes(), "ID").AsInteger() : 0);

    // Has to come before the model document is built, which copies the sums of OFFER and INFO.
    StoreOfferBlobs(row, Offer, FCalc.CalcXML);

    TXMLItem *offer = Offer.ConstrOfferDoc.Root();
    F(row, "RPOS").SetAsString(FState.ManDSC);
    F(row, "X").SetAsFloat(FCalc.XG);
    F(row, "Y").SetAsFloat(FCalc.YG);
    const int counted = offer->NamedItem(QStringLiteral("QTY"))->AsInteger();
    F(row, "QQ").SetAsInteger(counted);
    F(row, "Q").SetAsInteger(offer->NamedItem(QStringLiteral("COUNT"))->AsInteger());
    // Sashes of all pieces: 2 sashes and a quantity of 3 store 6, but a counted quantity of 0
    // stores 0.
    F(row, "QS").SetAsInteger(counted == 0 ? 0 : FCalc.SashCount * qty);

    // Each value read from the table alone: a cell that is missing or no
    // number keeps the field's value.
    const OfferTextTable &table = Offer.TextTable;
    const int rows = table.RowCount();
    // Set before ZSUM and ZSumI, which both read it back from the row. With 200 in column 7 and
    // 1000 in column 4, ZSUM becomes 1200.
    F(row, "ZSUMM").SetAsFloat(table.ColumnSum(7));
    // Column 8 is not added up as columns 4 and 7 are; its total is read from the last row.
    if (const auto total = CellNumber(table.Cell(8, rows - 1)))
        F(row, "ZSUMB").SetAsFloat(*total);
    F(row, "ZSUM").SetAsFloat(table.ColumnSum(4) + F(row, "ZSUMM").AsFloat());
    if (const auto type = CellInteger(table.TrailerCell(20)))
        F(row, "ZType").SetAsInteger(*type);
    if (const auto area = CellNumber(table.TrailerCell(0)))
        F(row, "S").SetAsFloat(*area);

    // Starts from ZSUMM and adds column 3 of the statistics, whose rows count from 1: 200 with
    // rows of 300 and 400 gives 900.
    double cost = F(row, "ZSUMM").AsFloat();
    for (int r = 1; r <= OfferStatsTable::Rows; ++r)
        cost += Offer.OfferStats.At(r, 3);
    F(row, "ZSumI").SetAsFloat(cost);

    TXMLItem *info = FCalc.CalcXML.Root();
    F(row, "OE").SetAsFloat(info->NamedItem(QStringLiteral("OE"))->AsFloat());
    F(row, "Weight").SetAsFloat(FCalc.MatWeightSum);
    F(row, "DevName").SetAsString(info->NamedItem(QStringLiteral("DevName"))->Text());
    F(row, "DevPriority").SetAsInteger(info->NamedItem(QStringLiteral("DevPriority"))->AsInteger());

    // The order is profile system, construction type, lamination or "-бел", then the calculation's
    // own name: "A", "B", no lamination and "C" give "A*B*-бел*C".
    QString devices;
    AppendDevName(devices, F(systems, "DevName").AsString());
    AppendDevName(devices, F(types, "DevName").AsString());
    if (F(row, "LTID").AsInteger() > 0) {
        // Sides 0 to 3 map to the columns DevName1 to DevName4, so side 2 reads DevName3; a side
        // outside that range adds no name.
        if (side >= 0 && side <= 3)
            AppendDevName(devices,
                          environment.LamTypes().FieldByName(QStringLiteral("DevName%1").arg(side + 1))->AsString());
    } else {
        AppendDevName(devices, QStringLiteral("-бел"));
    }
    AppendDevName(devices, F(row, "DevName").AsString());
    F(row, "DevNameFull").SetAsString(devices);

    F(row, "ProfName").SetAsString(F(systems, "PROFNAME").AsString());
    F(row, "FurnName").SetAsString(F(fittings, "FURN").AsString());
    F(row, "ColorName").SetAsString(FState.LamColorName);
    F(row, "CTNAME").SetAsString(ComboBoxCTypes.Text());
    // A variable that is missing or not an integer leaves the field with the value it had.
    if (const auto nonStandard = GlobalInteger(FCalc, QStringLiteral("НЕСТАНДАРТ")))
        F(row, "U90").SetAsInteger(*nonStandard);
    if (const auto arched = GlobalInteger(FCalc, QStringLiteral("АРКА")))
        F(row, "ARKA").SetAsInteger(*arched);

    // The calculation's counts are per piece and are multiplied by the quantity: 1 impost in the
    // frame and 2 in the sash, for 3 pieces, give 9.
    int imposts = 0, panes = 0, sandwiches = 0;
    TXMLItem *constructions = info->NamedItem(QStringLiteral("ConstrParams"));
    for (int i = 0; i < constructions->Count(); ++i) {
        TXMLItem *c = constructions->SubItems(i);
        const auto count = [c](const char *Name) { return c->NamedItem(QString::fromUtf8(Name))->AsInteger(); };
        imposts += (count("КвоИмпостов") + count("КвоИмпостовВСтворке")) * qty;
        panes += count("КвоСтеклопакетов") * qty;
        sandwiches += count("КвоСендвичей") * qty;
    }
    F(row, "QIMP").SetAsInteger(imposts);
    F(row, "QPANES").SetAsInteger(panes);
    F(row, "QSPANES").SetAsInteger(sandwiches);
    TXMLItem *params = info->NamedItem(QStringLiteral("Params"));
    const auto flag = [params](const char *Name) {
        return params->NamedItem(QString::fromUtf8(Name))->NamedItem(QStringLiteral("Value"))->AsInteger();
    };
    F(row, "FR").SetAsInteger(flag("ФР"));
    F(row, "FS").SetAsInteger(flag("ФС"));
    F(row, "FSH").SetAsInteger(flag("ФШ"));

    // Adds up amount divided by mat_type for groups 1 to 5, stored in F1 to F5. A line of 2 pieces
    // at 3 with mat_type 6 adds 1. Lines with mat_type 0 are left out, which avoids a division by
    // zero, as are those whose amount is not positive.
    std::array<double, 5> groups{};
    const MaterialList &lines = FCalc.CalcSpisok;
    for (int i = 0; i <= lines.Last; ++i) {
        const matlist &line = lines.Rows[size_t(i)];
        if (line.qty * line.znach > 0 && line.FieldFF >= 1 && line.FieldFF <= 5 && line.mat_type != 0)
            groups[size_t(line.FieldFF - 1)] += line.qty * line.znach / line.mat_type;
    }
    for (int g = 0; g < 5; ++g)
        row.FieldByName(QStringLiteral("F%1").arg(g + 1))->SetAsFloat(groups[size_t(g)]);

    // Called before the copy below, so R1 onwards receive whatever it changes in CurRedicts.
    CorrectRedicts();
    for (int group = 1; group <= CalcState::PriceGroups; ++group)
        row.FieldByName(QStringLiteral("R%1").arg(group))->SetAsFloat(CurRedicts[size_t(group)]);
    for (int option = 0; option < 5; ++option) {
        const bool chosen = FState.OrderOptions[size_t(option)];
        row.FieldByName(QStringLiteral("O%1").arg(option + 1))->SetAsInteger(chosen ? 1 : 0);
    }
    const bool separate = SeparateMounting();
    // Which box counts depends on the mounting mode: CheckBox2 when it is separate, CheckBox1
    // otherwise. DMV can be 1 only in separate mode.
    F(row, "MV").SetAsInteger((separate ? CheckBox2.Checked() : CheckBox1.Checked()) ? 1 : 0);
    F(row, "DMV").SetAsInteger(separate && CheckBox3.Checked() ? 1 : 0);
    // A random number from 0 to 99999 that goes both into the row and into the save record, so the
    // two carry the same mark.
    const int check = int(QRandomGenerator::global()->bounded(100000));
    F(row, "CRCE1").SetAsInteger(check);

    // The previous writer reads the hand-over until it ends.
    JoinWriter(WriterThread::Save);
    const int id = F(row, "ID").AsInteger();
    // Read once and used for the record, the bar parameters and the writer, so all three follow
    // the same switches.
    const TableSwitches switches = DM->WriterTableSwitches();
    TECXMLParser &record = DM->SaveRecordDoc();
    BuildConstrSaveRecord(id, check, record, {FCalc, *DM->nvpos, qty, switches});
    StoreProfileFingerprint(row, lines, 97);
    StoreProfileFingerprint(row, lines, 99);

    TECXMLParser model;
    SaveModelToXML(*this, FCalc.Designer(), model);
    // The model carries the sums of its sibling blobs, so they go in before it is stored. Its own
    // sum can only be taken afterwards and is kept in the row alone.
    TXMLItem *sums = model.Root()->NamedItem(QStringLiteral("CRC"));
    // The field holds the sum as a signed integer; the cast restores the unsigned value, so a
    // stored -1 is written as 4294967295, in line with the two sums below.
    sums->NamedItem(QStringLiteral("OFFER"))->SetText(QString::number(quint32(F(row, "CRCOffer").AsInteger())));
    sums->NamedItem(QStringLiteral("INFO"))->SetText(QString::number(CRC32OfBuffer(F(row, "INFO").AsBytes())));
    sums->NamedItem(QStringLiteral("DRAWING"))->SetText(QString::number(CRC32OfBuffer(drawing)));
    SaveToBlob(model, F(row, "MODEL"), 0, 0, 0);
    F(row, "CRCModel").SetAsInteger(int(CRC32OfBuffer(F(row, "MODEL").AsBytes())));
    F(row, "UnCheckCRC").SetAsInteger(0);
    // Comes after the last field is set and before ApplyPosition, which sends only changes already
    // pending.
    row.Post();

    // Committed before the writer starts: its no-wait transaction then meets
    // no lock on the row. A refused row ends the save before its details.
    if (!Suspended)
        ApplyPosition(row);
    DM->SaveCurrNonStandartToBase();

    WriterSnapshot snapshot;
    StoreCalcRowsForWriter(snapshot, id, FCalc.FullSpisok, row);
    StoreGroupSumsForWriter(snapshot, Offer.OfferStats);
    // Sized to the element count before SaveBarsToBuf receives it; SaveBarsParams then inserts one
    // row per entry.
    std::vector<BarRecord> bars(size_t(FCalc.CalcElements.Count()));
    SaveBarsToBuf(bars);
    SaveBarsParams(id, bars, switches[TableSwitches::BarParams]);
    // Covers exactly the eight lists PartialList knows, and the two have to change together.
    for (int buffer = 0; buffer < 8; ++buffer)
        CopySpisokToSaveBuffer(snapshot, buffer, PartialList(FCalc, buffer), FCalc);
    StorePanesForWriter(snapshot, FCalc, record);
    StoreAccessoriesForWriter(snapshot, FCalc, Offer.MatTable, ModelFile());

    // The snapshot is moved into the writer, so it has to be complete by now and must not be used
    // afterwards.
    TSCThread &writer = CreateSCThread(*BRSRV, *record.Root(), std::move(snapshot), switches);
    if (!Suspended)
        writer.start();
}
