/*
 * Turns one calculation warning either into an exception or into a set of records. The strict case
 * logs and throws before anything else is written; the other path logs the text, adds it to the
 * order change document, extends the summary and hands it to the calculation's own list.
 */
#include "offers/calc_warnings.h"

#include "calc/state/calc_state.h"
#include "calc/stored/recalc_session.h"
#include "data/dm/offers_change_log.h"
#include "foundation/lang/translation.h"
#include "foundation/process_flags.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/message_list.h"
#include "platform/message_dialog.h"

CalcWarnings::CalcWarnings(LogFunction Log, PositionFunction Position)
    : FLog(std::move(Log))
    , FPosition(std::move(Position))
{
}

void CalcWarnings::AddCalcWarning(const QString &Message)
{
    const QString translated = TranslateText(Message);
    if (!Flags().ServiceMode) {
        const RecalcSession &recalc = Recalc();
        if (Calc().ConstrSessionActive && Calc().StoredRecalculation && recalc.LoadingConstructionFromBase
            && recalc.StrictCalc) {
            FLog(translated, MessageList::Error);
            throw ECalcWarning(translated);
        }
        if (!recalc.QuietWarnings)
            MessageDlg(translated, TMsgDlgType::mtWarning, mbOK);
    }
    FLog(translated, MessageList::Warning);

    TXMLItem *root = OffersChangeDoc().Root();
    TXMLItem *warnings = root->NamedItem(QStringLiteral("Warnings"));
    warnings->New(QString::number(root->Count()))->NamedItem(QStringLiteral("V2"))->SetText(translated);

    if (!FSummary.isEmpty())
        FSummary += QStringLiteral("\r\r");
    // The summary and the calculation's list take the untranslated message; the log, the box and
    // the document take the translated one.
    FSummary += FPosition() + QStringLiteral(": ") + Message;

    Calc().AddCalcMessage(Message);
}
