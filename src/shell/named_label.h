#pragma once

#include <QString>

class QLabel;
class QWidget;

// A label named for tests, as the shell's windows lay out their captions.
QLabel *NamedLabel(QWidget *parent, const QString &name, const QString &caption);
