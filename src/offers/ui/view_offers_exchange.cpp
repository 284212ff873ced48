/*
 * Loads orders from exchange files, saves the selected ones to such files and sends them by mail.
 * WindowExchange gives the readers and the writer a session of callbacks, through which they pick
 * clients, recalculate positions, log and archive source files. LoadOfferFiles settles the
 * questions for the whole batch, lets OfferBatch call back for each kind of file, and then selects
 * the orders listed in LoadedOffersDoc(). Saving and mailing both depend on the current order:
 * LocateSelectedOffer has to move the data module to an order before it is written.
 */
#include "offers/ui/view_offers_f.h"

#include "calc/state/calc_state.h"
#include "calc/stored/recalc_session.h"
#include "data/dm/dm_f.h"
#include "foundation/lang/translation.h"
#include "foundation/money_right.h"
#include "data/settings/settings_values.h"
#include "foundation/ui/dict_u.h"
#include "foundation/mail/mapi_mail.h"
#include "foundation/utils/currency_values.h"
#include "foundation/utils/file_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/exchange/offer_batch.h"
#include "offers/exchange/offer_exchange.h"
#include "offers/exchange/offer_saving.h"
#include "offers/exchange/offers_report_host.h"
#include "offers/exchange/offer_sources.h"
#include "offers/loaded_offers.h"
#include "offers/ui/send_email_f.h"
#include "offers/ui/view_offers_messages.h"
#include "offers/view_offers_hooks.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/ui/db_grid.h"

#include <QCheckBox>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QTabWidget>
#include <QTime>
#include <QScopeGuard>

// Offer exchange files: the window's session of the writer and the readers.

namespace {

// The messages of the warning summary's "No-POS: message" lines.
QStringList SummaryMessages(const QString &Summary)
{
    // Entries are parted by a double carriage return, and the text up to the first colon and space
    // is dropped. "5-1: Width: 20" becomes "Width: 20", while an entry without that mark is kept
    // whole.
    QStringList messages;
    for (const QString &line : Summary.split(QStringLiteral("\r\r"), Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(QStringLiteral(": "));
        messages << (colon < 0 ? line : line.mid(colon + 2));
    }
    return messages;
}

constexpr int LoadDateSetting = 54;
constexpr int LoadNumbersSetting = 55;
constexpr int NeverPickClientSetting = 67;

// A batch-wide choice: the personal setting's 1 is yes, 2 no, 0 asks.
bool Choice(int Setting, const char *Question)
{
    // Any value other than 1 and 2 leads to the question, and any answer other than Yes counts as
    // no.
    switch (DM->Values().Integer(Setting, SettingTable::Personal)) {
    case 1: return true;
    case 2: return false;
    default:
        return MessageDlg(TranslateText(QString::fromUtf8(Question)), TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes;
    }
}

// The description lines of the current order in a letter.
QStringList OrderLines(const DataSet &Offers)
{
    // a user barred from prices passes on no sum
    const auto text = [&Offers](const char *Name) {
        return MoneyWithheld(QLatin1String(Name)) ? QString() : Offers.FieldByName(QLatin1String(Name))->AsString();
    };
    const QString sign = CurrencySignOrDefault(OffersHooks().CurrencySign ? OffersHooks().CurrencySign() : QString());
    // The list has seven entries for each order. A withheld value leaves its text empty but keeps
    // its place, so the lines after it do not move up.
    return {text("No"),
            text("ProfName"),
            text("FurnName"),
            text("ColorName"),
            text("ZSUM") + u' ' + sign,
            text("ZQTY") + QStringLiteral(" шт."),
            text("ZSQR") + QStringLiteral(" м.кв.")};
}

// A file to be mailed. FileName is the name given to it in the letter, RealFileName the temporary
// file that holds the content, and No the order number by which the attachments are sorted.
struct Attachment {
    QString No;
    QString FileName;
    QString RealFileName;
};

} // namespace

// Built anew for each call, so the check box, OrderStoring and the margins are those of the
// moment. The callbacks capture this window, so the exchange must not outlive it; the callers here
// use it as a temporary.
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
        // Emptied first, so that warnings of an earlier position are not returned for this one.
        warnings.ClearSummary();
        // the loaded position is recalculated and saved as a new one of the
        // order, checked against the order's systems, with the client's
        // discounts and without posting the order, which the reader posts
        ScopedRecalcMode silent(&RecalcSession::SilentRecalc);
        ScopedRecalcMode save(&RecalcSession::ConstructionChanged);
        RecalcSession::CloseStepRequests &requests = Recalc().Requests;
        requests.OfferFile = true;
        requests.OfferLoad = true;
        Recalc().QuietWarnings = true;
        Calc().ShowCalcWarnings = false;
        // Puts the flags back even when the recalculation raises. They get fixed values and not
        // the ones found on entry, so a caller that has set them itself must set them again
        // afterwards.
        const auto reset = qScopeGuard([&warnings, &requests] {
            requests.OfferFile = false;
            requests.OfferLoad = false;
            Recalc().QuietWarnings = false;
            Calc().ShowCalcWarnings = true;
            warnings.ClearSummary();
        });
        if (OffersHooks().LoadConstructionFromBase)
            OffersHooks().LoadConstructionFromBase(false);
        // The returned list is built before the guard runs. This order is needed because the guard
        // clears the summary the messages are taken from.
        return SummaryMessages(warnings.Summary());
    };
    session.Log = [this](const QString &Text, int Kind) { FMessages->Log(Text, Kind); };
    session.ShowWarnings = CheckBox1->isChecked();
    session.ProcessSource = [this](const QString &FileName) { ProcOfferFile(FileName); };
    session.OrderStoring = OrderStoring;
    return OfferExchange(*DM, std::move(session));
}

void TViewOffersF::ProcOfferFile(const QString &FileName)
{
    TXMLItem *options = DM->UserConfigDoc().Root()->NamedItem(QStringLiteral("Offers"));
    TXMLItem *folder = options->NamedItem(QStringLiteral("SaveDir"));
    // The trimmed folder is written back to the configuration first, so the archiving below reads
    // the same text that stays stored there.
    folder->SetText(TrimmedSaveDir(folder->Text()));
    const QString failure = ArchiveOfferFile(FileName, folder->Text(),
                                             options->NamedItem(QStringLiteral("DelSources"))->AsBoolean(),
                                             QDate::currentDate());
    // The failure comes back as text, and an empty text means success. It is logged as a warning
    // and not raised, so a file that can't be archived does not stop the load.
    if (!failure.isEmpty())
        FMessages->Log(TranslateText(failure), MessageList::Warning);
}

void TViewOffersF::SaveCurrOfToBXOFile(const QString &FileName)
{
    WindowExchange().SaveCurrOfToBXOFile(FileName);
}

// Answer and ClientID are references passed straight to the reader, so what it writes there
// reaches the caller and can serve for the next file.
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

void TViewOffersF::LoadOfferAExecute()
{
    // The list is empty because FromAction makes LoadOfferFiles ask for the files itself.
    LoadOfferFiles({}, true);
}

void TViewOffersF::LoadOfferAllAExecute()
{
    // no folder chosen yet: an empty name would search the working folder
    const QString folder = DM->UserConfigDoc().Root()->NamedItem(QStringLiteral("LoadOfferDir"))->Text();
    if (folder.isEmpty())
        return;
    QStringList files;
    FindFiles(files, folder, QStringLiteral("*.bxo"), true);
    LoadOfferFiles(files, false);
}

// Loads the given files, or with FromAction those picked in a dialog, which replace the list
// passed in. The tab, the files and the two choices are settled before the controls are locked;
// the finish guard then does the selecting, unlocking and reporting.
void TViewOffersF::LoadOfferFiles(QStringList Files, bool FromAction)
{
    TXMLItem *config = DM->UserConfigDoc().Root();
    const int tab = config->NamedItem(QStringLiteral("LoadOffersTab"))->AsInteger();
    // The setting counts tabs from 1 and 0 means stay on the current one, so 3 opens the tab with
    // index 2.
    if (tab > 0 && PageControl1->currentIndex() != tab - 1)
        PageControl1->setCurrentIndex(tab - 1);
    if (FromAction) {
        Files = QFileDialog::getOpenFileNames(this, LoadOfferA->text(), config->NamedItem(QStringLiteral("LoadOfferDir"))->Text(),
                                              TranslateText(QStringLiteral("{Файлы Brelmox}")) + QStringLiteral(" (*.bxo *.bro *.brm)"));
        if (Files.isEmpty())
            return;
        // The folder of the first file is remembered for the next dialog. It is saved before
        // loading starts, so a failed load does not lose it.
        const QString folder = QFileInfo(Files.first()).absolutePath();
        config->NamedItem(QStringLiteral("LoadOfferDir"))->SetText(folder);
        ShowLoadFolder(folder);
        DM->SaveUserConfig(false, true, false);
    }
    // Asked once here and not in the reader, so one answer holds for all files of the batch.
    const bool currentDate = Choice(LoadDateSetting, "{Установить текущую дату для загруженных документов?}");
    const TDM::NumberingSettings &numbering = DM->Numbering();
    const bool autoNumbers = numbering.ByMaximum || numbering.ByGenerator || numbering.PerClient || numbering.PerClientAndFtpID;
    // The question comes only when the current kind is not 1 and some automatic numbering is on.
    // Otherwise the result is false and nobody is asked.
    const bool newNumbers = DM->CurrentOfferKind != 1 && autoNumbers
                            && Choice(LoadNumbersSetting, "{Установить новые номера для документов?}");

    // SelectLoadedOffers reads this document after the run, so orders of an earlier batch have to
    // be gone before it starts.
    LoadedOffersDoc().Clear();
    QElapsedTimer timer;
    timer.start();
    bool completed = false;
    const auto finish = qScopeGuard([&] {
        // This runs in the guard's destructor, from which no exception may escape. Catching it
        // here also makes sure that the controls are unlocked below.
        try {
            SelectLoadedOffers();
        } catch (const Exception &error) {
            ShowError(error);
        }
        FMessages->UnlockControls();
        // A reader that raised has told its error: the load is not done.
        if (!completed)
            return;
        // The elapsed milliseconds are added to midnight to get a clock text: 65000 ms gives
        // 00:01:05.
        QString done = TranslateText(QStringLiteral("{Операция выполнена}. "))
                       + QTime(0, 0).addMSecs(int(timer.elapsed())).toString(QStringLiteral("hh:mm:ss"));
        if (FromAction)
            done += QStringLiteral("\r\r") + TranslateText(QStringLiteral(
                        "{Загрузку заказов можно выполнять перетаскиванием файлов из папки или почтового клиента.}"));
        FMessages->Log(done, MessageList::Information);
    });
    // Undone by UnlockControls in the finish guard, which runs on success and on an exception
    // alike.
    FMessages->LockControls();
    OfferBatch batch;
    // The batch owns Answer and ClientID and hands them on by reference. The contractor is passed
    // as 0, and the two batch-wide choices go to every file.
    batch.Exchange = [&](const QString &File, int &Answer, int &ClientID) {
        LoadOfferFromXMLFile(File, Answer, 0, ClientID, newNumbers, currentDate);
    };
    batch.Older = [&](const QString &File, int &Answer, int &ClientID) {
        LoadOfferFromFile(File, Answer, 0, ClientID, newNumbers, currentDate);
    };
    batch.Model = [](const QString &File) { LoadModelFile(File); };
    batch.Folder = [](const QString &Folder) {
        if (OffersReport())
            OffersReport()->SetExportFolder(Folder);
    };
    // A file that is not an order only leaves a warning with its name in place of %s.
    batch.Skipped = [this](const QString &File) {
        FMessages->Log(FillPlaceholders(TranslateText(QStringLiteral("{Файл \"%s\" не является файлом заказа}")), {File}),
                       MessageList::Warning);
    };
    batch.Run(Files, DM->Values().Flag(NeverPickClientSetting, SettingTable::Personal));
    // Reached only when Run did not raise; the guard reads it to decide whether to report
    // completion.
    completed = true;
}

// Selects in the grid the orders noted in LoadedOffersDoc() and then starts the configured report.
// The last order found is left as the current record.
void TViewOffersF::SelectLoadedOffers()
{
    TXMLItem *loaded = LoadedOffersDoc().Root();
    // With nothing loaded the user's selection is kept and no report starts.
    if (loaded->Count() == 0)
        return;
    cxGridOffers->ClearSelectedRows();
    for (int i = 0; i < loaded->Count(); ++i) {
        TXMLItem *order = loaded->SubItems(i);
        // An order that is not in the open dataset can't be selected. It is named in a warning,
        // and the loop goes on with the rest.
        if (DM->offers->Locate(QStringLiteral("ID"), order->NamedItem(QStringLiteral("ID"))->AsInteger()))
            cxGridOffers->SelectBookmark(DM->offers->GetBookmark(), true);
        else
            MessageDlg(FillPlaceholders(TranslateText(QStringLiteral("{Заказ \"%s\" не найден}!")),
                                        {order->NamedItem(QStringLiteral("NO"))->Text()}),
                       TMsgDlgType::mtWarning, mbOK);
    }
    const int report = DM->UserConfigDoc()
                           .Root()
                           ->NamedItem(QStringLiteral("Offers"))
                           ->NamedItem(QStringLiteral("ReportAfterLoad"))
                           ->AsInteger();
    // A ReportAfterLoad of 0 or less means no report. A positive number is passed on as it is,
    // provided a report host is present.
    if (report > 0 && OffersReport())
        OffersReport()->ExecuteStandartReport(report, true);
}

void TViewOffersF::SelectOnlyCurrentOffer()
{
    cxGridOffers->ClearSelectedRows();
    cxGridOffers->SelectBookmark(DM->offers->GetBookmark(), true);
}

void TViewOffersF::SetupExchangeCommands()
{
    SaveOffersA = MakeAction(QStringLiteral("SaveOffersA"), QStringLiteral("{Сохранить}"));
    SaveOffersA->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    S[0]->addAction(SaveOffersA);
    SendMAPIA = MakeAction(QStringLiteral("SendMAPIA"), QStringLiteral("{Отправить по почте}"));
    SendMAPIA->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    S[0]->addAction(SendMAPIA);
    // Both commands share one handler, so each is listed with its method pointer. The lambda takes
    // run by an init-capture because a structured binding can't be captured by its plain name
    // before C++20.
    for (const auto &[action, run] : {std::pair{SaveOffersA, &TViewOffersF::SaveOffersAExecute},
                                      std::pair{SendMAPIA, &TViewOffersF::SendMAPIAExecute}}) {
        connect(action, &QAction::triggered, this, [this, run = run] {
            // Handlers are tried in order, so EAbort has to stand before the general Exception to
            // stay silent.
            try {
                (this->*run)();
            } catch (const EAbort &) {
                // the data module has reported the refusal
            } catch (const Exception &error) {
                ShowError(error);
            }
        });
    }
}

void TViewOffersF::SaveOffersAExecute()
{
    const QString placeholder = TranslateText(QStringLiteral("{сохранить под номером заказа}"));
    const QString filter = QStringLiteral("*.bxo");
    const QString title = TranslateText(QStringLiteral("{Файлы предложений}"));
    const QString chosen = OffersHooks().GetFileNameForSave
                               ? OffersHooks().GetFileNameForSave(filter, title)
                               : QFileDialog::getSaveFileName(this, SaveOffersA->text(), placeholder + QStringLiteral(".bxo"),
                                                              title + QStringLiteral(" (") + filter + u')');
    // An empty name means the dialog was cancelled, and nothing is locked or collected yet.
    if (chosen.isEmpty())
        return;
    // The extension is added only when there is none: "orders" becomes "orders.bxo", while
    // "orders.v2" is left as it is.
    const QString file = QFileInfo(chosen).suffix().isEmpty() ? chosen + QStringLiteral(".bxo") : chosen;
    const ControlsLock lock(*FMessages);
    // Fills DM->SelectedOffers, whose size and indexes the loop below relies on.
    DM->CollectSelectedOfferIds();
    const int count = int(DM->SelectedOffers.size());
    SavedOfferFiles files(file, placeholder, count);
    for (int i = 0; i < count; ++i) {
        // SaveCurrOfToBXOFile writes the current order, so the move must come before it. The file
        // name is made from the number and ID of that same record.
        DM->LocateSelectedOffer(i);
        DataSet &offers = *DM->offers;
        SaveCurrOfToBXOFile(files.Next(offers.FieldByName(QStringLiteral("No"))->AsString(),
                                       offers.FieldByName(QStringLiteral("ID"))->AsInteger()));
    }
    FMessages->Log(TranslateText(QStringLiteral("{Операция выполнена}.")), MessageList::Information);
}

void TViewOffersF::SendMAPIAExecute()
{
    const ControlsLock lock(*FMessages);
    TSendEMailF dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QStringList temporary;
    // The temporary files go on every way out, including an exception, so SendMapiMail must have
    // finished with them by the time this method returns.
    const auto removeFiles = qScopeGuard([&temporary] {
        for (const QString &file : std::as_const(temporary))
            QFile::remove(file);
    });
    // The path is noted before anything is written to it, so a file left by a failed export is
    // removed too.
    const auto newTemporary = [&temporary] {
        temporary << NewTempFileDeletedOnReboot();
        return temporary.last();
    };
    DataSet &offers = *DM->offers;
    DM->CollectSelectedOfferIds();
    // Entry i of this list belongs to DM->SelectedOffers[i]. The letters below refer to orders by
    // that index, so the two lists must stay in step.
    QList<MailedOrder> orders;
    for (int i = 0; i < DM->SelectedOffers.size(); ++i) {
        DM->LocateSelectedOffer(i);
        orders.append(MailedOrder{offers.FieldByName(QStringLiteral("No"))->AsString(),
                                  offers.FieldByName(QStringLiteral("ClientID"))->AsInteger(), OrderLines(offers)});
    }
    for (const OfferLetter &letter : GroupOfferLetters(orders, dialog.OneLetter())) {
        TECXMLParser mail;
        TXMLItem *root = mail.Root();
        // When the client is not found the letter is still prepared, only without a recipient
        // filled in from here.
        if (DM->Clients->Locate(QStringLiteral("ID"), letter.ClientID))
            root->NamedItem(QStringLiteral("to"))->SetText(DM->Clients->FieldByName(QStringLiteral("Email"))->AsString());
        QList<Attachment> attachments;
        for (const int i : letter.Orders) {
            // The first pass left the last order current, so each order is located again before
            // its fields are read and its files written.
            DM->LocateSelectedOffer(i);
            const QString name =
                OfferAttachmentName(orders[i].No, offers.FieldByName(QStringLiteral("ID"))->AsInteger());
            if (dialog.AttachFiles()) {
                const QString file = newTemporary();
                SaveCurrOfToBXOFile(file);
                attachments.append({orders[i].No, name + QStringLiteral(".bxo"), file});
            }
            if (dialog.AttachOffers() && OffersReport()) {
                // ExportPdf reads PagesStream(), so the order has to go through the writer first.
                // If the .bxo attachment was made just above, that has already been done.
                if (!dialog.AttachFiles())
                    SaveCurrOfToBXOFile(QString());
                const QString file = newTemporary();
                OffersReport()->ExportPdf(PagesStream(), file);
                attachments.append({orders[i].No, name + QStringLiteral(".pdf"), file});
            }
            // The reports get newTemporary as well, so files they request through it fall under
            // the same cleanup.
            if (OffersReport())
                for (const MailAttachment &report :
                     ReportAttachments(*OffersReport(), dialog.Reports(), name, newTemporary))
                    attachments.append({orders[i].No, report.FileName, report.RealFileName});
        }
        // A stable sort keeps the .bxo, the .pdf and the reports of one order in the sequence they
        // were added. The numbers are compared as text, so "10" comes before "9".
        std::stable_sort(attachments.begin(), attachments.end(),
                         [](const Attachment &A, const Attachment &B) { return A.No < B.No; });
        TXMLItem *list = root->NamedItem(QStringLiteral("attachments"));
        for (const Attachment &attachment : std::as_const(attachments)) {
            TXMLItem *item = list->New();
            item->NamedItem(QStringLiteral("NO"))->SetText(attachment.No);
            item->NamedItem(QStringLiteral("FileName"))->SetText(attachment.FileName);
            item->NamedItem(QStringLiteral("RealFileName"))->SetText(attachment.RealFileName);
        }
        root->NamedItem(QStringLiteral("subject"))->SetText(LetterSubject(orders, letter));
        root->NamedItem(QStringLiteral("body"))->SetText(LetterBody(orders, letter));
        // Each letter is sent before the next is prepared, so an exception here leaves the later
        // ones unsent.
        SendMapiMail(mail);
    }
}
