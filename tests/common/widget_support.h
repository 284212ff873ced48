#pragma once

#include <QString>

#include <functional>

class QWidget;

// Types the text into the widget one key event a character (any script).
void TypeText(QWidget *widget, const QString &text);
// Runs answer on the next modal window once it shows (from the event loop
// that the modal call runs); fails the test when none shows within 5 s.
void WhenModal(std::function<void(QWidget *modal)> answer);
