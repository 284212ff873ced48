#include "common/widget_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>


void TypeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void WhenModal(std::function<void(QWidget *modal)> answer)
{
    auto *timer = new QTimer;
    auto *clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, answer = std::move(answer)] {
        QWidget *modal = QApplication::activeModalWidget();
        const bool shown = modal && modal->isVisible();
        if (!shown && clock->elapsed() < 5000)
            return;
        const auto run = answer; // the connection goes with the timer
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (shown)
            run(modal);
        else
            ADD_FAILURE() << "no modal window showed";
    });
    timer->start(10);
}
