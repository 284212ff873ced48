#include "common/widget_support.h"

#include <QApplication>
#include <QDir>
#include <QImage>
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

QString ScreenshotFolder()
{
    const QString folder =
        qEnvironmentVariable("BRELMOX_SCREENSHOTS_DIR", QStringLiteral(BRELMOX_SCREENSHOTS_DIR));
    QDir().mkpath(folder);
    return folder;
}

QImage SaveScreenshot(QWidget &Widget, const QString &FileName)
{
    QApplication::processEvents();
    const QImage picture = Widget.grab().toImage();
    EXPECT_TRUE(picture.save(ScreenshotFolder() + QLatin1Char('/') + FileName)) << FileName.toStdString();
    return picture;
}
