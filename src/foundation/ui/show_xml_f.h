#pragma once

#include "foundation/xml/xml_item.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TECXMLParser;

// Each tree node carries its element under Qt::UserRole.
Q_DECLARE_METATYPE(TXMLItem *)

// Modal, maximised view of a document's tree: one node per element, labelled
// with its name and its text (as a number when it reads as one).
class TShowXMLF : public QDialog {
    Q_OBJECT
public:
    explicit TShowXMLF(TECXMLParser &document, QWidget *parent = nullptr);

    QTreeWidget *TreeView = nullptr;
    QPushButton *OKButton = nullptr;

    static QString NodeLabel(const TXMLItem &item);

private:
    void AddNode(QTreeWidgetItem *parentNode, TXMLItem *item);
};

// Makes TECXMLParser::Show open this window.
void InstallShowXMLWindow();
