#include "platform/ui/report/script_run_guard.h"

#include "platform/errors.h"
#include "platform/script/script_engine.h"
#include "platform/ui/platform_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ScriptRunGuard::ScriptRunGuard(ScriptEngine &engine, int delayMilliseconds) : FEngine(engine), FDelay(delayMilliseconds)
{
    FClock.start();
    FEngine.SetInterruptCheck([this] { return Check(); });
}

ScriptRunGuard::~ScriptRunGuard()
{
    FEngine.SetInterruptCheck({});
}

bool ScriptRunGuard::Check()
{
    if (!FWindow && FClock.elapsed() >= FDelay)
        ShowWindow();
    // Until the window shows, a click could start the running script anew;
    // once it shows it holds the input alone.
    QApplication::processEvents(FWindow ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    return FStopped;
}

void ScriptRunGuard::ShowWindow()
{
    FWindow = std::make_unique<QDialog>();
    FWindow->setObjectName(QStringLiteral("ScriptRunForm"));
    FWindow->setWindowTitle(ApplicationTitle());
    // The script owns the thread: closing the window must not look like an answer.
    FWindow->setWindowFlag(Qt::WindowCloseButtonHint, false);
    FWindow->setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(FWindow.get());
    auto *label = new QLabel(Exception::Translate(QStringLiteral("{Выполняется скрипт}")), FWindow.get());
    label->setObjectName(QStringLiteral("ScriptRunLabel"));
    layout->addWidget(label);
    auto *button = new QPushButton(Exception::Translate(QStringLiteral("{Прервать}")), FWindow.get());
    button->setObjectName(QStringLiteral("AbortButton"));
    layout->addWidget(button, 0, Qt::AlignCenter);
    QObject::connect(button, &QPushButton::clicked, FWindow.get(), [this] { FStopped = true; });
    FWindow->show();
}
