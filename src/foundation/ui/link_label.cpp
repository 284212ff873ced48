/*
 * Builds a label that looks like a link and hands its address to OpenLink.
 */
#include "foundation/ui/link_label.h"

#include "foundation/utils/open_link.h"

#include <QMouseEvent>

LinkLabel::LinkLabel(const QString &Name, const QUrl &Address, QWidget *parent)
    : QLabel(parent)
    , FAddress(Address)
{
    setObjectName(Name);
    setCursor(Qt::PointingHandCursor);
    setToolTip(Address.toString());
    // blue and underlined as links are; a picture ignores both
    setStyleSheet(QStringLiteral("color: blue; text-decoration: underline"));
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left button released inside the label opens the link, so dragging off it cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        OpenLink(FAddress);
    QLabel::mouseReleaseEvent(event);
}
