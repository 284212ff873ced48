/*
 * Carries out the closing of a calculation: it refreshes discounts and colours, decides whether to
 * save, updates the calculation buffer's piece count, saves the position and keeps the model for
 * the next construction. CalcOnDestroy starts it through CalcClosing::Run, whose order matters
 * because later steps read flags, data set rows and prices set by earlier ones. RecalcSession
 * carries the requests and counters shared with the rest of the program. Failures are raised as
 * exceptions, and their text is also left in the session.
 */
#include "pricing/closing/calc_close.h"

#include "calc/model_file/model_designer.h"
#include "calc/model_file/model_reader.h"
#include "calc/model_file/model_writer.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/state/global_variables.h"
#include "calc/stored/new_calc_setup.h"
#include "calc/stored/recalc_session.h"
#include "data/dm/offers_change_log.h"
#include "data/matlist.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/line_model/line_model.h"
#include "model/line_model/line_model_edits.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "pricing/closing/position_steps.h"
#include "pricing/pricing_panel.h"

#include <QElapsedTimer>
#include <QTime>

#include <cmath>

// Decides from size, fictitious parts and the virtual flag whether a construction stays out of the
// piece count. A fictitious frame alone is enough when FConstrR is 1; below 1 the sash must be
// fictitious too, and above 1 this condition never applies.
bool ConstructionNotCounted(const CountedSize &S)
{
    // The tolerance lets 1.0 × 1.005 pass as a unit size, which the plain W <= 1.0 and H <= 1.0
    // test would miss.
    const auto same = [](double A, double B) { return std::abs(A - B) <= 0.01; };
    return (same(S.W, 1) && same(S.H, 1)) ||
           (S.FictitiousFrame && (S.FConstrR == 1 || (S.FConstrR < 1 && S.FictitiousSash))) ||
           (S.W <= 1.0 && S.H <= 1.0) || S.Virtual;
}

namespace {

int IDOf(const DataSet &Set, const char *Name = "ID")
{
    return Set.FieldByName(QString::fromLatin1(Name))->AsInteger();
}

QString Duration(qint64 Milliseconds)
{
    // 65000 ms gives 00:01:05. QTime wraps at midnight, so 24 hours or more start again from zero.
    return QTime(0, 0).addMSecs(int(Milliseconds)).toString(QStringLiteral("hh:mm:ss"));
}

// One closing of the panel's calculation.
class CalcClosing {
public:
    explicit CalcClosing(PricingPanel &Panel)
        : P(Panel), C(Panel.Calc()), Env(C.Environment()), S(Recalc()), Steps(Panel.OrderSteps())
    {
    }

    void Run()
    {
        P.GetShtapDscName();
        // Discounts are set again before the save decision, so a price recalculated there already
        // uses them.
        if (S.Requests.OfferLoad)
            ReapplyClientDiscounts();
        // The hook is optional; an empty function is skipped.
        if (const auto &keep = CalcClosingHooks().KeepOtherConditions)
            keep(P.State().OfferDSC, P.State().DrawingDSC);
        P.RefreshColorInfo();
        const bool save = DecideSave();
        // Moves the data set to the type chosen in the combo box; the uniformity check in
        // SavePosition reads its ID from that current row.
        Env.Utypes().Locate(QStringLiteral("name"), P.ComboBoxUTypes.Text());
        // The pieces are counted whether or not the user agreed to save.
        CountInBuffer();
        if (S.ConstructionChanged && save)
            SavePosition();
        P.Action(QStringLiteral("SaveRedict")).Execute();
        KeepForNextConstruction();
    }

private:
    PricingPanel &P;
    CalcState &C;
    CalcEnvironment &Env;
    RecalcSession &S;
    PositionSteps &Steps;

    void ReapplyClientDiscounts()
    {
        DataSet &clients = Env.Clients();
        // Without the offer's client the present discounts stay untouched.
        if (!clients.Locate(QStringLiteral("ID"), IDOf(Env.offers(), "ClientID")))
            return;
        P.SetClientRedicts();
        if (IDOf(clients, "CMONT") == 1) {
            for (PanelCheckBox *box : {&P.CheckBox1, &P.CheckBox2, &P.CheckBox3})
                box->SetChecked(false);
        }
        if (IDOf(clients, "CUKompl") == 1) {
            DataSet &lines = Env.curkompl();
            lines.First();
            while (!lines.Eof()) {
                // Rows with KID below -10000 go: -10001 is deleted, -10000 stays. Next is skipped
                // after a deletion because the following row has become current.
                if (IDOf(lines, "KID") < -10000)
                    lines.Delete();
                else
                    lines.Next();
            }
        }
    }

    bool DecideSave()
    {
        // A silent recalculation saves without asking. For an unchanged construction the value
        // returned has no effect, as Run also requires ConstructionChanged.
        bool save = S.SilentRecalc;
        if (!S.ConstructionChanged)
            return save;
        if (!S.SilentRecalc)
            save = MessageDlg(TranslateText(QStringLiteral("{Сохранить изменения в заказе?}")),
                              TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes;
        if (save) {
            P.CorrectMVls();
            // Both flags are cleared so the price action does not find the values from before
            // CorrectMVls still marked valid.
            C.CalcValid = false;
            C.PriceValid = false;
            P.Action(QStringLiteral("PrizeCC")).Execute();
        }
        return save;
    }

    CountedSize Size() const
    {
        const CalcPanelState &state = P.State();
        // For model type 7 the opening sash is looked up in the designer's own model if there is
        // one, otherwise in the line model.
        const bool opening = C.Designer().ModelTip() == 7 && C.Designer().DesignerModel()
                                 ? HasOpeningSash(*C.Designer().DesignerModel())
                                 : HasOpeningSash(C.LineModel);
        const FictitiousFlags fictitious = RefreshF(state.FBox1, state.FBox2, state.FBox3, opening);
        CountedSize size;
        const double scale = C.LineModel.DrawScale();
        // XG and YG are in model units; the scale turns them into the real size that
        // ConstructionNotCounted compares with 1.
        size.W = C.XG * scale;
        size.H = C.YG * scale;
        size.FictitiousFrame = fictitious.FR;
        size.FictitiousSash = fictitious.FST;
        size.FConstrR = Env.GlobalConfigDoc().Root()->NamedItem(QStringLiteral("FConstrR"))->AsInteger();
        size.Virtual = state.CheckBoxVirtual;
        return size;
    }

    // Adds the pieces first and takes them back if the construction does not count. With 2
    // products of 3 constructions and a buffer at 10, the total becomes 16 and LastAddedQty 6; if
    // not counted, they end at 10 and 0.
    void CountInBuffer()
    {
        const int qty = P.State().ProductQty;
        const int pieces = qty * C.ConstrCount;
        const int before = S.CalcBufferQty;
        S.CalcBufferQty += pieces;
        S.LastQty = qty;
        S.LastAddedQty = S.CalcBufferQty - before;
        if (!ConstructionNotCounted(Size()))
            return;
        S.CalcBufferQty -= pieces;
        // While the batch preparation is open, LastQty keeps the product quantity even for an
        // uncounted construction.
        if (!S.BatchPrepOpen)
            S.LastQty = 0;
        S.LastAddedQty = 0;
        C.CalcXML.Root()->NamedItem(QStringLiteral("OE"))->SetAsFloat(0);
    }

    // Tells whether the run only gathers results; SavePosition then stops after computing the
    // offer and writes nothing to the order.
    bool Collecting() const
    {
        return S.BatchLoad || S.Requests.ReportData || S.Requests.ExternalOffer || S.Requests.CalcExtract ||
               S.RecalcMode;
    }

    // НЕСТАНДАРТ as an integer; missing or no integer raises the conversion error.
    int NonStandard() const
    {
        const int found = FindGlobal(C, QStringLiteral("НЕСТАНДАРТ"));
        const QString text = found >= 0 ? C.GlobalVarValues[found] : QString();
        bool ok = false;
        // An absent variable leaves the text empty, which fails here like any other non-number.
        const int value = text.trimmed().toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%s' is not a valid integer value"), {text});
        return value;
    }

    void CheckIDs() const
    {
        // IDs of 0 or less are not compared, so a model that carries none passes.
        const ModelLoadState &load = ModelLoad();
        if (load.LoadedModelOrderID > 0 && load.LoadedModelOrderID != Steps.OrderID())
            throw Exception(TranslateText(QStringLiteral("{Несовпадение ID заказа и данных XML}!")));
        if (load.LoadedModelConstructionID > 0 && load.LoadedModelConstructionID != Steps.PositionID())
            throw Exception(TranslateText(QStringLiteral("{Несовпадение ID конструкции и данных XML}!")));
    }

    void SavePosition()
    {
        // The row must be current before the offer is computed and the position ID compared.
        if (S.LoadingConstructionFromBase)
            Steps.LocatePosition(S.LoadedConstructionID);
        QElapsedTimer clock;
        clock.start();
        P.Action(QStringLiteral("KomPred")).Execute();
        // restart returns the time of the offer calculation and starts the clock again, so the
        // later reading covers the checks and the save.
        const qint64 offerTime = clock.restart();
        // The merge comes before the return below because an extract request itself counts as
        // collecting.
        if (S.Requests.CalcExtract)
            S.CalcBufferList.Merge(C.FullSpisok);
        if (Collecting())
            return;

        // Nothing is posted, applied or logged before both IDs agree, nor
        // stored at the price before a failed final formula.
        CheckIDs();
        if (P.Offer.FinalFormula.Failed)
            throw Exception(P.Offer.FinalFormula.Message);
        // Silent recalculations skip this check unless they come from an offer file. NonStandard
        // is evaluated only here, so its conversion error comes before anything is posted.
        if (!S.SilentRecalc || S.Requests.OfferFile)
            Steps.CheckUniform({Steps.OrderID(), Steps.PositionID(), IDOf(Env.profsys()), IDOf(Env.furn()),
                                IDOf(Env.constrtypes()), P.State().LamColorName, IDOf(Env.profsys(), "D_ID"),
                                NonStandard(), IDOf(Env.Utypes())});
        try {
            Steps.PostPosition();
            Steps.SavePosition(P, false);
            // Logged once the position is saved, and before the order's post,
            // which starts a change record of its own.
            LogChange();
            if (!S.Requests.OfferLoad)
                Steps.PostOrder();
        } catch (...) {
            // The pending position is cancelled and the error passed on; Run then ends, so neither
            // SaveRedict nor the copy for the next construction follows.
            Steps.CancelPositions();
            throw;
        }
        const qint64 saveTime = clock.elapsed();
        // The hook is looked up when the callback runs, so a log function set or removed in the
        // meantime is respected. The second argument is 1 for a failure and 2 for the success
        // message below.
        Steps.WatchWriter([](const QString &Failure) {
            if (const auto &log = CalcClosingHooks().Log)
                log(Failure, 1);
        });

        if (!S.SilentRecalc) {
            if (const auto &log = CalcClosingHooks().Log)
                log(TranslateText(QStringLiteral("{Изменения сохранены}! {Позиция} ")) +
                        QString::number(Steps.PositionRecNo()) + QStringLiteral(" / ") + Steps.PositionPOS() +
                        QLatin1Char(' ') + Duration(saveTime) + QLatin1Char(' ') + Duration(offerTime),
                    2);
        }
    }

    // The change of the position: the version opened (V1, stored by the
    // load) against the one saved; a position saved as a new one (pasted,
    // from an offer file, a part of a split) keeps only the calculation's
    // warnings of the record.
    void LogChange()
    {
        const bool asNew = S.BufferPaste || S.Requests.OfferFile || S.NewPositionMode;
        // This must come before V2 is stored, because clearing the record afterwards would remove
        // V2 as well.
        KeepOnlyWarnings(asNew);
        P.StoreConstrParams(QStringLiteral("V2"), P.Offer.PositionTotal);
        Steps.LogChange(Steps.OrderID(), Steps.PositionID(), asNew ? 1 : 2);
    }

    static void KeepOnlyWarnings(bool AsNew)
    {
        if (!AsNew)
            return;
        TECXMLParser &record = OffersChangeDoc();
        // The warnings wait in a separate document while the record is cleared, since they are
        // part of what Clear removes.
        TECXMLParser kept;
        kept.Root()->CopyFrom(record.Root()->NamedItem(QStringLiteral("Warnings")));
        record.Clear();
        record.Root()->NamedItem(QStringLiteral("Warnings"))->CopyFrom(kept.Root());
    }

    // The next construction repeats this one's choices, saved or not. One
    // whose model the checks refuse (a discount above 100 %) is none to
    // repeat: the last one kept stays and the closing goes on; a refused
    // save has raised before.
    void KeepForNextConstruction()
    {
        // The model is built in a temporary document, so a refusal halfway leaves
        // LastConstructionDoc unchanged.
        TECXMLParser model;
        try {
            SaveModelToXML(P, C.Designer(), model);
        } catch (const Exception &) {
            return;
        }
        LastConstructionDoc().Root()->CopyFrom(model.Root());
    }
};

} // namespace

void PricingPanel::CalcOnDestroy()
{
    RecalcSession &session = Recalc();
    // Cleared before the open check, so a call with no open calculation does not leave an old
    // error behind.
    session.CalcCloseError.clear();
    if (!session.CalcOpen)
        return;
    try {
        CalcClosing(*this).Run();
    } catch (const Exception &error) {
        // The text is kept for code that looks at the session later, while the rethrow still
        // informs the direct caller.
        session.CalcCloseError = error.Message();
        throw;
    }
}
