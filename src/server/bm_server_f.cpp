#include "server/bm_server_f.h"

#include "data/settings/maintenance_settings.h"
#include "foundation/connection_values.h"
#include "foundation/ui/translate_form.h"
#include "foundation/utils/registry.h"

#include <QPlainTextEdit>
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
    setup.ResultsFolder = Connection().DataFolder + QStringLiteral("brelmox_mobile/results/");
    return setup;
}

} // namespace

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
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo);
    TimerR = new QTimer(this);
    TimerR->setObjectName(QStringLiteral("TimerR"));
    FWorker = std::make_unique<OrderServerWorker>(Session, *TimerR, WorkerSetup(Ports, std::move(DiscoverGateway)));
    FWorker->SendBase = [this](int Slot, const QString &Marker) { SendBase(Slot, Marker); };
    connect(FWorker.get(), &OrderServerWorker::LogWritten, this, &TBMServerF::ShowLogLine);
    TranslateForm(this);
}

TBMServerF::~TBMServerF() = default;

void TBMServerF::ShowLogLine(const QString &Line)
{
    Memo->setPlainText(FWorker->LogLines().join(QLatin1Char('\n')));
    setWindowTitle(Line);
}
