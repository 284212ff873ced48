#pragma once

#include <QString>

class QCheckBox;
class QLineEdit;
class QWidget;

// Small builders the rights editors share: controls named as their items.
QCheckBox *NamedCheck(QWidget *parent, const QString &name, const QString &caption);
QLineEdit *PasswordEdit(QWidget *parent, const QString &name);
