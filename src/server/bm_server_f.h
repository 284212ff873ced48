#pragma once

#include "server/order_server_worker.h"
#include "server/port_mapping.h"

#include <QDialog>

class QPlainTextEdit;
class QTimer;

// Puts Line on top of a log memo, the lines past MaxLines dropped from its
// end first: each line costs itself, not the memo.
void PrependLogLine(QPlainTextEdit &Memo, const QString &Line, int MaxLines);

// The order server worker's window: the log, newest line on top, and the
// timer of the polling round; the work is OrderServerWorker's.
class TBMServerF : public QDialog {
    Q_OBJECT
public:
    // The hosts and the account come from OrderServers() and the machine's
    // "\Software\Qel\BMS"; the ports and the gateway's discovery are the
    // network's unless given.
    explicit TBMServerF(OrderServerSession &Session, OrderServerPorts Ports = {},
                        std::function<std::unique_ptr<PortMapping>()> DiscoverGateway = DiscoverNetworkGateway,
                        QWidget *Parent = nullptr);
    ~TBMServerF() override;

    QPlainTextEdit *Memo = nullptr;
    QTimer *TimerR = nullptr;

    void FormCreate() { FWorker->FormCreate(); }
    void TimerRTimer() { FWorker->TimerRTimer(); }
    void Log(const QString &Text) { FWorker->Log(Text); }
    QString GetServerUptTime(int Slot) { return FWorker->GetServerUptTime(Slot); }
    // The catalogue upload; the polling round calls it through the worker.
    CatalogueUploadAnswer SendBase(int Slot, const QString &Marker) { return FWorker->UploadCatalogue(Slot, Marker); }
    OrderServerWorker &Worker() { return *FWorker; }

private:
    void ShowLogLine(const QString &Line);

    std::unique_ptr<OrderServerWorker> FWorker;
};
