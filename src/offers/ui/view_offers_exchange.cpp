#include "offers/ui/view_offers_f.h"

#include "calc/state/calc_state.h"
#include "calc/stored/recalc_session.h"
#include "data/dm/dm_f.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/dict_u.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/exchange/offer_exchange.h"
#include "offers/exchange/offer_sources.h"
#include "offers/ui/view_offers_messages.h"
#include "offers/view_offers_hooks.h"

#include <QCheckBox>
#include <QDate>
#include <QScopeGuard>

// Offer exchange files: the window's session of the writer and the readers.

namespace {

// The messages of the warning summary's "No-POS: message" lines.
QStringList SummaryMessages(const QString &Summary)
{
    QStringList messages;
    for (const QString &line : Summary.split(QStringLiteral("\r\r"), Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(QStringLiteral(": "));
        messages << (colon < 0 ? line : line.mid(colon + 2));
    }
    return messages;
}

} // namespace

OfferExchange TViewOffersF::WindowExchange()
{
    OfferExchange::Session session;
    if (const auto &margins = OffersHooks().DefaultGroupMargins)
        session.MinMargins = margins();
    session.PickClient = [] {
        QWidget *panel = OffersHooks().ClientsPanel ? OffersHooks().ClientsPanel() : nullptr;
        return ShowDictFrm(nullptr, DM->Clients, false, panel, QStringLiteral("clients"), false,
                           TranslateText(QStringLiteral("{Заказчики}")));
    };
    session.Recalculate = [this] {
        CalcWarnings &warnings = FMessages->Warnings;
        warnings.ClearSummary();
        ScopedRecalcMode silent(&RecalcSession::SilentRecalc);
        ScopedRecalcMode rebuild(&RecalcSession::RecalcMode);
        Recalc().QuietWarnings = true;
        Calc().ShowCalcWarnings = false;
        const auto reset = qScopeGuard([&warnings] {
            Recalc().QuietWarnings = false;
            Calc().ShowCalcWarnings = true;
            warnings.ClearSummary();
        });
        if (OffersHooks().LoadConstructionFromBase)
            OffersHooks().LoadConstructionFromBase(false);
        return SummaryMessages(warnings.Summary());
    };
    session.Log = [this](const QString &Text, int Kind) { FMessages->Log(Text, Kind); };
    session.ShowWarnings = CheckBox1->isChecked();
    session.ProcessSource = [this](const QString &FileName) { ProcOfferFile(FileName); };
    return OfferExchange(*DM, std::move(session));
}

void TViewOffersF::ProcOfferFile(const QString &FileName)
{
    TXMLItem *options = DM->UserConfigDoc().Root()->NamedItem(QStringLiteral("Offers"));
    TXMLItem *folder = options->NamedItem(QStringLiteral("SaveDir"));
    folder->SetText(TrimmedSaveDir(folder->Text()));
    ArchiveOfferFile(FileName, folder->Text(), options->NamedItem(QStringLiteral("DelSources"))->AsBoolean(),
                     QDate::currentDate());
}

void TViewOffersF::SaveCurrOfToBXOFile(const QString &FileName)
{
    WindowExchange().SaveCurrOfToBXOFile(FileName);
}

void TViewOffersF::LoadOfferFromXMLFile(const QString &FileName, int &Answer, int ContractorID, int &ClientID,
                                        bool NewNumber, bool CurrentDate)
{
    WindowExchange().LoadOfferFromXMLFile(FileName, Answer, ContractorID, ClientID, NewNumber, CurrentDate);
}

void TViewOffersF::LoadOfferFromFile(const QString &FileName, int &Answer, int ContractorID, int &ClientID,
                                     bool NewNumber, bool CurrentDate)
{
    WindowExchange().LoadOfferFromFile(FileName, Answer, ContractorID, ClientID, NewNumber, CurrentDate);
}
