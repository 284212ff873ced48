/*
 * Reads a buffered position straight from its table by ID and turns its stored model into a new
 * position of the current order. Both reading methods go through the data module's one query, held
 * open by SourceRow for as long as the row is needed. CheckAndAppend comes first; LoadAppended
 * names no position and works on the current one, so it must follow directly, before the cursor
 * moves.
 */
#include "offers/offer_buffer_paste.h"

#include "calc/model_file/model_reader.h"
#include "calc/state/calc_state.h"
#include "calc/state/scoped_mode.h"
#include "calc/stored/recalc_session.h"
#include "data/dm/dm_f.h"
#include "foundation/xml/ecxml_parser.h"
#include "offers/new_positions.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "pricing/closing/position_steps.h"

namespace {

const QString SourceSql = QStringLiteral("select * from constructions where id = :ID");

// The source row in the query data set, closed again when done.
class SourceRow {
public:
    // Reopens the shared query for one ID. A second SourceRow on the same query would replace the
    // first one's row, so only one may live at a time.
    SourceRow(DataSet &Query, int PositionID)
        : FQuery(Query)
    {
        FQuery.Close();
        FQuery.SetCommandText(SourceSql);
        FQuery.ClearParams();
        FQuery.SetParam(QStringLiteral("ID"), PositionID);
        FQuery.Open();
    }
    ~SourceRow() { FQuery.Close(); }
    SourceRow(const SourceRow &) = delete;
    SourceRow &operator=(const SourceRow &) = delete;

    bool Exists() const { return !FQuery.IsEmpty(); }
    const Field &operator[](const char *Name) const { return *FQuery.FieldByName(QLatin1String(Name)); }

private:
    DataSet &FQuery;
};

} // namespace

OfferBufferPaste::OfferBufferPaste(TDM &DM, PositionSteps &Steps)
    : FDM(DM)
    , FSteps(Steps)
{
}

QByteArray OfferBufferPaste::Drawing(int PositionID)
{
    SourceRow source(*FDM.iwqo, PositionID);
    // A missing row and a null drawing both give the empty array.
    return source.Exists() && !source["Constr"].IsNull() ? source["Constr"].AsBytes() : QByteArray();
}

void OfferBufferPaste::CheckAndAppend(int PositionID)
{
    const int orderID = FDM.offers->FieldByName(QStringLiteral("ID"))->AsInteger();
    SourceRow source(*FDM.iwqo, PositionID);
    if (!source.Exists())
        throw EDatabaseError(QStringLiteral("{Конструкция не найдена}: %d"), {QString::number(PositionID)});
    // The order ID is the target's, everything else is the source's: the check compares the two.
    UniformityValues values;
    values.OfferID = orderID;
    values.ProfSysID = source["PSID"].AsInteger();
    values.UTypeID = source["UTypeID"].AsInteger();
    values.U90 = source["U90"].AsInteger();
    values.PS_D_ID = source["PS_D_ID"].AsInteger();
    values.ColorName = source["ColorName"].AsString();
    values.CTID = source["CTID"].AsInteger();
    values.FurnID = source["FSID"].AsInteger();
    // Must stay ahead of the append: an exception here leaves the order untouched.
    FSteps.CheckUniform(values);
    TECXMLParser model;
    ReadModelDocument(source["MODEL"].AsBytes(), model);
    AppendModelPosition(FDM, orderID, model);
}

void OfferBufferPaste::LoadAppended()
{
    // Both modes last for the loader call only and are reset when it throws, too.
    ScopedMode<RecalcSession, Recalc> paste(&RecalcSession::BufferPaste);
    ScopedMode<CalcState, Calc> stored(&CalcState::StoredRecalculation);
    LoadCurrentPosition();
}
