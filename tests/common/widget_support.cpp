/*
 * Types text, keeps the timers that wait for modal windows and saves pictures of widgets. The
 * waiting timers are children of one holder object, and a timer that has done its work leaves it,
 * so those found there at a test's end never got their window.
 */
#include "common/widget_support.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>


void TypeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QObject &PendingModalHooks::Holder()
{
    // The first call registers the listener, once for the whole run; googletest takes ownership of
    // it.
    static QObject *holder = [] {
        ::testing::UnitTest::GetInstance()->listeners().Append(new PendingModalHooks);
        return new QObject;
    }();
    return *holder;
}

void PendingModalHooks::OnTestEnd(const ::testing::TestInfo &)
{
    // findChildren returns a list of its own, so deleting a hook does not disturb the loop.
    for (QTimer *hook : Holder().findChildren<QTimer *>(Qt::FindDirectChildrenOnly)) {
        ADD_FAILURE() << "no modal " << qPrintable(hook->objectName()) << " showed";
        delete hook;
    }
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
    // A window just maximised lays its scroll areas out in posted events of
    // their own: the picture shows the window once they are done.
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    }
    const QImage picture = Widget.grab().toImage();
    EXPECT_TRUE(picture.save(ScreenshotFolder() + QLatin1Char('/') + FileName)) << FileName.toStdString();
    return picture;
}
