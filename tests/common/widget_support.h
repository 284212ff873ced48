#pragma once

#include <QString>

#include <functional>

class QImage;
class QWidget;

// Types the text into the widget one key event a character (any script).
void TypeText(QWidget *widget, const QString &text);
// Runs answer on the next modal window once it shows (from the event loop
// that the modal call runs); fails the test when none shows within 5 s.
void WhenModal(std::function<void(QWidget *modal)> answer);
// The folder of the screenshots that scripts/screenshots.sh collects, made
// when missing (BRELMOX_SCREENSHOTS_DIR overrides it).
QString ScreenshotFolder();
// The widget as it shows now, saved under FileName in the screenshot folder;
// the picture is given back for checks.
QImage SaveScreenshot(QWidget &Widget, const QString &FileName);
