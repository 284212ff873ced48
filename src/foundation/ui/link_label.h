#pragma once

#include <QLabel>
#include <QUrl>

// A label that opens its address when clicked (OpenLink): a text shown as a
// link, or a picture. The address is its tooltip.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString &Name, const QUrl &Address, QWidget *parent = nullptr);

    QUrl Address() const { return FAddress; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QUrl FAddress;
};
