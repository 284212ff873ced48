/*
 * Builds the order server's window around an OrderServerWorker. The window supplies the timer, the
 * setup read from the registry and the connection values, and the catalogue upload callback; the
 * worker's LogWritten signal comes back to ShowLogLine, which puts the line in the memo and the
 * title. Constructing the window does not call FormCreate; that is left to the caller.
 */
#include "server/bm_server_f.h"

#include "data/settings/maintenance_settings.h"
#include "foundation/connection_values.h"
#include "foundation/ui/translate_form.h"
#include "foundation/utils/registry.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

namespace {

OrderServerWorkerSetup WorkerSetup(const OrderServerPorts &Ports,
                                   std::function<std::unique_ptr<PortMapping>()> DiscoverGateway)
{
    const QString machineKey = QStringLiteral("\\Software\\Qel\\BMS");
    OrderServerWorkerSetup setup;
    setup.Hosts = OrderServers();
    setup.Ports = Ports;
    setup.DiscoverGateway = std::move(DiscoverGateway);
    setup.SUser = LoadStringFromRegistry(RegistryLocalMachine, machineKey, QStringLiteral("SUser"));
    setup.SPas = LoadStringFromRegistry(RegistryLocalMachine, machineKey, QStringLiteral("SPas"));
    // Joined without a separator, so DataFolder has to end with one.
    setup.ResultsFolder = Connection().DataFolder + QStringLiteral("brelmox_mobile/results/");
    return setup;
}

} // namespace

void PrependLogLine(QPlainTextEdit &Memo, const QString &Line, int MaxLines)
{
    QTextDocument &document = *Memo.document();
    QTextCursor cursor(&document);
    // Trimming comes before the insertion, so a full memo settles at MaxLines + 1 lines: with a
    // limit of 3, a fourth line stays until the next call removes one. MaxLines must be at least
    // 1, because a document keeps one block even when empty and the loop would not end at 0.
    while (document.blockCount() > MaxLines) {
        // The last line with the break before it.
        cursor.movePosition(QTextCursor::End);
        cursor.movePosition(QTextCursor::StartOfBlock);
        cursor.movePosition(QTextCursor::PreviousCharacter);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    // Asked before the insertion: the first line needs no break after it, which would leave a
    // blank line at the bottom.
    const bool empty = document.isEmpty();
    cursor.movePosition(QTextCursor::Start);
    cursor.insertText(Line);
    if (!empty)
        cursor.insertBlock();
}

TBMServerF::TBMServerF(OrderServerSession &Session, OrderServerPorts Ports,
                       std::function<std::unique_ptr<PortMapping>()> DiscoverGateway, QWidget *Parent)
    : QDialog(Parent)
{
    setObjectName(QStringLiteral("BMServerF"));
    setWindowTitle(QStringLiteral("{Сервер заказов}"));
    resize(640, 480);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    // The log has no edits to take back: their stack would grow with it.
    Memo->setUndoRedoEnabled(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo);
    // Made before the worker, which takes it by reference. As a child of the dialog it is deleted
    // after the FWorker member, so it outlives the worker.
    TimerR = new QTimer(this);
    TimerR->setObjectName(QStringLiteral("TimerR"));
    FWorker = std::make_unique<OrderServerWorker>(Session, *TimerR, WorkerSetup(Ports, std::move(DiscoverGateway)));
    // The worker's upload request goes through the window's SendBase and from there back into the
    // worker's UploadCatalogue.
    FWorker->SendBase = [this](int Slot, const QString &Marker) { SendBase(Slot, Marker); };
    connect(FWorker.get(), &OrderServerWorker::LogWritten, this, &TBMServerF::ShowLogLine);
    TranslateForm(this);
}

TBMServerF::~TBMServerF() = default;

void TBMServerF::ShowLogLine(const QString &Line)
{
    PrependLogLine(*Memo, Line, OrderServerWorker::MaxLogLines);
    setWindowTitle(Line);
}
