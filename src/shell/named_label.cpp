/*
 * Builds a caption label that its parent, when given, owns.
 */
#include "shell/named_label.h"

#include <QLabel>

QLabel *NamedLabel(QWidget *parent, const QString &name, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}
