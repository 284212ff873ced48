#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <type_traits>

class QImage;

// Types the text into the widget one key event a character (any script).
void TypeText(QWidget *widget, const QString &text);

// The modal hooks of the running test. A hook still waiting when its test
// ends fails that test and is dropped, so that it can neither answer a window
// of a later test nor write to the ended test's variables.
class PendingModalHooks : public ::testing::EmptyTestEventListener {
public:
    static QObject &Holder();

private:
    void OnTestEnd(const ::testing::TestInfo &) override;
};

// Runs Answer on the first visible modal window of type Window, from the
// event loop that the modal call runs. It waits as long as a first session
// takes to build its schema on a busy machine, and fails the test when no
// such window shows by then or by the test's end.
template <typename Window = QWidget>
void WhenModalShows(std::type_identity_t<std::function<void(Window *)>> Answer)
{
    auto *timer = new QTimer(&PendingModalHooks::Holder());
    timer->setObjectName(QString::fromLatin1(Window::staticMetaObject.className()));
    const QDeadlineTimer deadline(std::chrono::minutes(5));
    QObject::connect(timer, &QTimer::timeout, [timer, deadline, Answer = std::move(Answer)] {
        auto *modal = qobject_cast<Window *>(QApplication::activeModalWidget());
        bool shown = modal && modal->isVisible();
        // The orders window shows before it lists its first page, and lets
        // timers run meanwhile: it is walked once the page is there.
        if constexpr (requires(const Window &window) { window.FirstPageListed(); })
            shown = shown && modal->FirstPageListed();
        if (!shown && !deadline.hasExpired())
            return;
        const auto run = Answer;
        timer->stop();
        timer->deleteLater();
        timer->setParent(nullptr);
        if (shown)
            run(modal);
        else
            ADD_FAILURE() << "no modal " << Window::staticMetaObject.className() << " showed";
    });
    timer->start(10);
}
// Runs answer on the next modal window, whatever its type, once it shows.
inline void WhenModal(std::function<void(QWidget *modal)> answer)
{
    WhenModalShows<QWidget>(std::move(answer));
}

// The folder of the screenshots that scripts/screenshots.sh collects, made
// when missing (BRELMOX_SCREENSHOTS_DIR overrides it).
QString ScreenshotFolder();
// The widget as it shows now, saved under FileName in the screenshot folder;
// the picture is given back for checks.
QImage SaveScreenshot(QWidget &Widget, const QString &FileName);
