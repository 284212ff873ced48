/*
 * Splits each selected order by the values its positions have for the chosen criteria. SplitOrder
 * reads every position's values, lets SplitDoc group them, renames the source order for the first
 * group and appends a copy of the order for each further group, into which MovePosition then
 * carries the positions. FinishOrders runs last, when every position has its final order. The
 * steps share the current record of the orders data set, so code that appends or locates an order
 * must put the cursor back before positions are looked up.
 */
#include "offers/offer_split.h"

#include "calc/model_file/model_reader.h"
#include "calc/stored/construction_check.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/utils/crc32.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/offer_command_host.h"
#include "offers/offer_updates.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"

#include <QScopeGuard>
#include <QSet>
#include <QVariantMap>

namespace {

// The installation whose orders are split into numbered pairs.
constexpr int PairedClientID = 250;

QString TextOf(const DataSet &Set, const QString &Name)
{
    return Set.FieldByName(Name)->AsString();
}

int IntegerOf(const DataSet &Set, const char *Name)
{
    return Set.FieldByName(QLatin1String(Name))->AsInteger();
}

// A catalogue data set walked without its filter, which comes back after.
class UnfilteredLookup {
public:
    // Copying is deleted because a second destructor would restore the same filter state twice.
    explicit UnfilteredLookup(DataSet &Set)
        : FSet(Set)
    {
        SaveFilterState(FSet, false);
    }
    ~UnfilteredLookup() { RestoreFilterState(FSet); }
    UnfilteredLookup(const UnfilteredLookup &) = delete;
    UnfilteredLookup &operator=(const UnfilteredLookup &) = delete;

private:
    DataSet &FSet;
};

// The catalogue row of a position's reference; a missing one stops the split.
const DataSet &Row(DataSet &Catalogue, int ID, const char *Missing)
{
    // The result is the data set itself, standing on the found row, so its fields have to be read
    // before the next Locate on the same catalogue.
    if (!Catalogue.Locate(QStringLiteral("ID"), ID))
        throw Exception(QString::fromUtf8(Missing));
    return Catalogue;
}

} // namespace

void SplitDoc::AddPosition(int ID, const QStringList &Values)
{
    FEntries.append({ID, Values});
}

// Groups in one pass and builds the suffixes in a second, since whether a criterion differs is
// known only after the last position. Values {A,X}, {A,Y}, {A,X} of positions 1, 2, 3 give group
// {A,X} with 1 and 3 and group {A,Y} with 2; the first criterion has one value throughout, so the
// suffixes are "X" and "Y".
QList<SplitDoc::Group> SplitDoc::Groups() const
{
    QList<Group> groups;
    QList<QSet<QString>> distinct;
    for (const Entry &entry : FEntries) {
        // One set per criterion, grown to the longest value list seen and never shrunk, so the
        // index k below stays in range.
        distinct.resize(std::max(distinct.size(), entry.Values.size()));
        for (int k = 0; k < entry.Values.size(); ++k)
            distinct[k].insert(entry.Values[k]);
        auto group = std::find_if(groups.begin(), groups.end(), [&](const Group &G) { return G.Values == entry.Values; });
        if (group == groups.end()) {
            groups.append({entry.Values, {}, {}});
            group = groups.end() - 1;
        }
        group->Positions.append(entry.ID);
    }
    for (Group &group : groups) {
        for (int k = 0; k < group.Values.size(); ++k) {
            // A value that all positions share tells the resulting orders apart no better than no
            // text, so it is left out.
            if (distinct[k].size() > 1)
                group.Suffix += group.Values[k];
        }
    }
    return groups;
}

OfferSplit::OfferSplit(TDM &DM, OfferCommandHost &Host)
    : FDM(DM)
    , FHost(Host)
{
}

// Reads the current position. Each chosen criterion adds exactly one value, in a fixed order,
// which is what lets SplitDoc compare the lists by index.
QStringList OfferSplit::PositionValues(const SplitCriteria &Criteria)
{
    const DataSet &position = *FDM.constructions;
    const QString devName = QStringLiteral("DevName");
    QStringList values;
    if (Criteria.ProfSys)
        values << TextOf(Row(*FDM.profsys, IntegerOf(position, "PSID"), "{Ошибка отбора профильной системы}!"), devName);
    if (Criteria.ConstrTypes)
        values << TextOf(Row(*FDM.constrtypes, IntegerOf(position, "CTID"), "{Ошибка отбора типа конструкций}!"), devName);
    if (Criteria.Lamination) {
        const int lamination = IntegerOf(position, "LTID");
        if (lamination < 1) {
            // An LTID below 1 refers to no catalogue row, so a fixed text takes the place of the
            // lookup that would otherwise stop the run.
            values << QStringLiteral("-бел");
        } else {
            const DataSet &row = Row(*FDM.LamTypes, lamination, "{Ошибка отбора ламинации}!");
            const int kind = IntegerOf(position, "CT");
            QString value = TextOf(row, devName);
            // Kinds 0 to 3 add the fields DevName1 to DevName4, so kind 2 gives DevName followed
            // by DevName3; any other kind leaves DevName alone.
            if (kind >= 0 && kind <= 3)
                value += TextOf(row, devName + QString::number(kind + 1));
            values << value;
        }
    }
    if (Criteria.ObjectKinds)
        values << TextOf(position, devName);
    return values;
}

// Inserts one order from the field values saved by SplitOrder and returns its reserved ID. The
// orders cursor is left on the new record, which the caller has to undo.
int OfferSplit::AppendOrder(const QVariantMap &Source, const QString &NoText, int Parts)
{
    DataSet &offers = *FDM.offers;
    const int id = FDM.Module().ReserveOId(QStringLiteral("offers"), 1);
    FDM.AllowOfferInsert = true;
    // Inserting stays allowed until the function returns, so the apply is covered too, and is
    // forbidden again when anything raises.
    const auto forbid = qScopeGuard([this] { FDM.AllowOfferInsert = false; });
    AppendRecord(offers, [&] {
        offers.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        offers.FieldByName(QStringLiteral("GRoup_ID"))->SetAsInteger(FDM.Module()._UserGroup);
        offers.FieldByName(QStringLiteral("NoText"))->SetAsString(NoText);
        if (FDM.GetClientID() == PairedClientID)
            offers.FieldByName(QStringLiteral("ZRES12"))->SetAsString(QStringLiteral("пара") + QString::number(Parts));
        for (const auto &field : offers.Fields()) {
            const QVariant stored = Source.value(field->FieldName());
            // Only fields still empty are filled, so the ID, group and number text set above, and
            // whatever the insert itself put in, win over the source's values.
            if (field->Kind() != FieldKind::Data || !field->AsString().isEmpty() || stored.toString().isEmpty())
                continue;
            try {
                field->SetValue(stored);
            } catch (const Exception &) {
                // a field the new order cannot take stays as the insert left it
            }
        }
        // The copy loop can bring over the source's GUID, and two orders must not share one.
        if (Field *guid = offers.FindField(QStringLiteral("GUID")))
            guid->Clear();
        // where numbers are unique a part cannot keep its source's
        if (FDM.Numbering().UniqueNumbers)
            FDM.GetNewOfNo();
    });
    ApplyOrRaise(FDM, offers);
    return id;
}

// Gives a stored position to another order by rewriting the order ID and checksums inside its
// model document, then the row. The position must be among those the data set currently holds.
void OfferSplit::MovePosition(int PositionID, int OrderID)
{
    DataSet &positions = *FDM.constructions;
    if (!positions.Locate(QStringLiteral("ID"), PositionID))
        throw EDatabaseError(QStringLiteral("{Конструкция не найдена}: %d"), {QString::number(PositionID)});
    // The stored checksums are checked before they are replaced; afterwards a mismatch would be
    // covered by fresh values.
    CheckConstructionCRC(false);
    TECXMLParser model;
    ReadModelDocument(positions.FieldByName(QStringLiteral("MODEL"))->AsBytes(), model);
    TXMLItem *crc = model.Root()->NamedItem(QStringLiteral("CRC"));
    crc->NamedItem(QStringLiteral("OID"))->SetAsInteger(OrderID);
    const auto blobCRC = [&positions](const char *Name) {
        return QString::number(CRC32OfBuffer(positions.FieldByName(QLatin1String(Name))->AsBytes()));
    };
    crc->NamedItem(QStringLiteral("OFFER"))->SetText(blobCRC("OFFER"));
    crc->NamedItem(QStringLiteral("INFO"))->SetText(blobCRC("INFO"));
    crc->NamedItem(QStringLiteral("DRAWING"))->SetText(blobCRC("Constr"));
    const QByteArray stored = model.SaveToBytesCompressed(0, 0, 0);
    // model, its check value and the order in one statement: a position
    // never names one order in its row and another in its model
    FbTransaction &transaction = FDM.Module().IBTransactionO();
    FbStatement move(transaction, QStringLiteral("update constructions set model = ?, crcmodel = ?, pid = ? where id = ?"));
    move.SetParam(0, stored);
    // The check value is taken over the compressed bytes exactly as they are stored, so it has to
    // follow the last change to the model.
    move.SetParam(1, int(CRC32OfBuffer(stored)));
    move.SetParam(2, OrderID);
    move.SetParam(3, PositionID);
    move.Execute();
    TBRSRV::CommitTransaction(transaction);
}

void OfferSplit::FinishOrders(const QList<int> &OrderIDs)
{
    DataSet &offers = *FDM.offers;
    FbTransaction &transaction = FDM.Module().IBTransactionO();
    // The list starts with the source order, so walking it backwards refreshes that one last.
    for (auto id = OrderIDs.rbegin(); id != OrderIDs.rend(); ++id) {
        FDM.UpdateOffersNonStandart(*id);
        // every position of the order passes the database's position trigger
        FbStatement touch(transaction, QStringLiteral("update constructions set pid = ? where pid = ?"));
        // The same ID goes into both parameters: the update changes no value and serves only to
        // fire the trigger.
        touch.SetParam(0, *id);
        touch.SetParam(1, *id);
        touch.Execute();
        TBRSRV::CommitTransaction(transaction);
        if (offers.Locate(QStringLiteral("ID"), *id))
            FDM.OffersrefreshCurrentRecord(false, false);
    }
}

void OfferSplit::SplitOrder(const SplitCriteria &Criteria)
{
    DataSet &offers = *FDM.offers;
    DataSet &positions = *FDM.constructions;
    SplitDoc doc;
    for (positions.First(); !positions.Eof(); positions.Next())
        doc.AddPosition(IntegerOf(positions, "ID"), PositionValues(Criteria));
    const QList<SplitDoc::Group> groups = doc.Groups();
    // With one combination, or no positions at all, there is nothing to separate and the order
    // keeps its number text.
    if (groups.size() < 2)
        return;

    // Taken before the source is edited and before appending moves the cursor, since the copies
    // must come from the order as it was found.
    QVariantMap source;
    for (const auto &field : offers.Fields()) {
        if (field->Kind() == FieldKind::Data)
            source.insert(field->FieldName(), field->Value());
    }
    const int sourceID = IntegerOf(offers, "ID");
    const QString noText = TextOf(offers, QStringLiteral("NoText"));
    const bool paired = FDM.GetClientID() == PairedClientID;
    const QString pair = QStringLiteral("пара") + QString::number(groups.size());

    FDM.OffersEdit();
    try {
        // Suffixes go onto the number text read beforehand: "100" with suffixes "X" and "Y" gives
        // "100X" here and "100Y" for the copy.
        offers.FieldByName(QStringLiteral("NoText"))->SetAsString(noText + groups.first().Suffix);
        if (paired)
            offers.FieldByName(QStringLiteral("ZRES12"))->SetAsString(pair);
        offers.Post();
    } catch (...) {
        offers.Cancel();
        throw;
    }
    ApplyOrRaise(FDM, offers);

    QList<int> orders{sourceID};
    for (int g = 1; g < groups.size(); ++g) {
        const int id = AppendOrder(source, noText + groups[g].Suffix, int(groups.size()));
        orders << id;
        // Appending left the cursor on the new order; the positions to move are found only while
        // the source order is current.
        if (!offers.Locate(QStringLiteral("ID"), sourceID))
            throw EDatabaseError(QStringLiteral("{Не обнаружена выделенная запись в наборе данных}!"));
        for (int position : groups[g].Positions)
            MovePosition(position, id);
    }
    FinishOrders(orders);
    offers.Locate(QStringLiteral("ID"), sourceID);
    // The moves were written by direct SQL, so the data set still shows the moved positions until
    // it is read again.
    positions.Refresh();
}

void OfferSplit::DevOffers(const SplitCriteria &Criteria)
{
    ControlsLock lock(FHost);
    const UnfilteredLookup types(*FDM.constrtypes);
    const UnfilteredLookup laminations(*FDM.LamTypes);
    // The selection is held as a list of orders, because splitting appends records and moves the
    // cursor during the loop.
    FDM.CollectSelectedOfferIds();
    for (int i = 0; i < FDM.SelectedOffers.size(); ++i) {
        FDM.LocateSelectedOffer(i);
        SplitOrder(Criteria);
    }
}
