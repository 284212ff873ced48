/*
 * Adds the calculated construction to the current order as a new position and then asks for the
 * panel to be closed. Rights and order IDs are checked before a row is appended; calculation,
 * uniformity check, save and apply follow inside one try block that undoes the row on failure.
 * Once the positions are applied, the writer, the session flags and the change log follow, and a
 * writer failure is only reported. Database work goes through PositionSteps, which StepsOverride
 * can replace.
 */
#include "pricing/pricing_panel.h"

#include "calc/model_file/model_designer.h"
#include "calc/model_file/model_reader.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/state/global_variables.h"
#include "calc/stored/recalc_session.h"
#include "data/dm/offers_change_log.h"
#include "data/matlist.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "pricing/closing/position_steps.h"

namespace {

int IDOf(const DataSet &Set, const char *Name = "ID")
{
    return Set.FieldByName(QString::fromLatin1(Name))->AsInteger();
}

// The uniformity values of the new row as the save is going to store them.
UniformityValues NewRowValues(PricingPanel &Panel, int OrderID, int ID)
{
    CalcState &calc = Panel.Calc();
    const CalcEnvironment &environment = calc.Environment();
    UniformityValues values;
    values.OfferID = OrderID;
    values.ConstrID = ID;
    values.ProfSysID = IDOf(environment.profsys());
    values.FurnID = IDOf(environment.furn());
    values.CTID = IDOf(environment.constrtypes());
    values.ColorName = Panel.State().LamColorName;
    values.PS_D_ID = IDOf(environment.profsys(), "D_ID");
    // A value that is no integer is not stored: the new row keeps its 0.
    if (const int found = FindGlobal(calc, QStringLiteral("НЕСТАНДАРТ")); found >= 0) {
        // Text such as "1.5" or an empty string fails the conversion and gives 0, while " 3 " is
        // trimmed and gives 3.
        bool ok = false;
        const int value = calc.GlobalVarValues[found].trimmed().toInt(&ok);
        values.U90 = ok ? value : 0;
    }
    values.UTypeID = IDOf(environment.Utypes());
    return values;
}

} // namespace

PositionSteps &PricingPanel::OrderSteps() const
{
    // One shared instance serves all panels and is created on the first call.
    static DatabasePositionSteps database;
    return StepsOverride ? *StepsOverride : database;
}

void PricingPanel::ConnectClosingActions()
{
    Action(QStringLiteral("AddToOfferA")).OnExecute = [this](PanelControl *Sender) { AddToOfferAExecute(Sender); };
}

void PricingPanel::AddToOfferAExecute(PanelControl *)
{
    if (MessageDlg(TranslateText(QStringLiteral("{Добавить изделие в заказ?}")), TMsgDlgType::mtConfirmation,
                   mbYes | mbCancel) != mrYes)
        return;
    PositionSteps &steps = OrderSteps();
    RecalcSession &session = Recalc();

    steps.CheckAddRights();
    const int orderID = steps.OrderID();
    const int calcOrderID = ModelLoad().LoadedModelOrderID;
    // An ID of 0 or less means there is nothing to compare. A model loaded with order 12 cannot be
    // added to order 15.
    if (calcOrderID > 0 && calcOrderID != orderID)
        throw Exception(TranslateText(QStringLiteral("{Несовпадение ID заказа и данных XML}!")));

    // Both are declared outside the try block because the handler needs them to know how much to
    // undo.
    int id = 0;
    bool saved = false;
    try {
        id = steps.AppendPosition(orderID);
        // Marks the earlier calculation as stale before the offer is computed for the new row.
        FCalc.CalcValid = false;
        Action(QStringLiteral("KomPred")).Execute();
        // The price before a failed final formula is not the position's price.
        if (Offer.FinalFormula.Failed)
            throw Exception(Offer.FinalFormula.Message);
        MoveDSToIDS();
        // Checked before the save writes anything, with what it will store.
        steps.CheckUniform(NewRowValues(*this, orderID, id));
        steps.SavePosition(*this, true);
        // Set directly after the save: a later failure must also discard the writer and remove the
        // details stored under id, while an earlier one only cancels the row.
        saved = true;
        MoveDSToIDS();
        steps.ApplyPositions();
    } catch (...) {
        steps.CancelPositions();
        if (saved) {
            steps.DiscardWriter();
            steps.RemoveDetails(id);
        }
        throw;
    }

    // This stands outside the try block because the position is already applied; a failure comes
    // back as text and undoes nothing.
    const QString writerFailure = steps.RunWriter();
    // The position is in the order whatever the writer or the log do: it is
    // marked added first, so closing the designer cannot add it again.
    session.AddedToOrder = true;
    session.ConstructionChanged = false;
    // The record is emptied before V2 is stored and logged, as clearing it later would drop V2.
    // The 1 passed to LogChange is the value calc_close.cpp uses for a position saved as new.
    OffersChangeDoc().Clear();
    StoreConstrParams(QStringLiteral("V2"), Offer.PositionTotal);
    steps.LogChange(orderID, id, 1);
    FinishAdding(writerFailure);
}

void PricingPanel::FinishAdding(const QString &WriterFailure)
{
    if (!WriterFailure.isEmpty()) {
        MessageDlg(WriterFailure, TMsgDlgType::mtError, mbOK);
    } else {
        QString message = TranslateText(QStringLiteral("{Операция выполнена}."));
        TMsgDlgType kind = TMsgDlgType::mtInformation;
        const MaterialList &lines = FCalc.CalcSpisok;
        // Last is the index of the last row, hence the inclusive bound.
        for (int i = 0; i <= lines.Last; ++i) {
            if (NamesProfileOffcuts(lines.Rows[size_t(i)])) {
                message += QStringLiteral("\r\r") +
                           TranslateText(QStringLiteral("{В заказ необходимо добавить обрезки профиля}!"));
                kind = TMsgDlgType::mtWarning;
                // One offcut line is enough, so the notice appears once however many there are.
                break;
            }
        }
        MessageDlg(message, kind, mbOK);
    }

    // The close is requested after a writer failure too, since the position is in the order either
    // way.
    FCloseRequested = true;
    if (OnClosePanel)
        OnClosePanel();
    FCalc.Designer().ShowModelPage();
}
