/*
 * Shows an XML document as a tree in a modal window. The constructor walks the elements once from
 * the root and fills the tree, so later changes to the document do not appear. The nodes keep
 * plain pointers to the elements, which must therefore stay alive as long as the window.
 */
#include "foundation/ui/show_xml_f.h"

#include "foundation/ui/translate_form.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_number_text.h"
#include "platform/errors.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TShowXMLF::TShowXMLF(TECXMLParser &document, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ShowXMLF"));
    setWindowTitle(QStringLiteral("{Просмотр содержимого XML}"));
    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TreeView);
    layout->addLayout(buttons);

    AddNode(nullptr, document.Root());
    if (QTreeWidgetItem *first = TreeView->topLevelItem(0)) {
        first->setExpanded(true);
        TreeView->setCurrentItem(first);
    }
    TranslateForm(this);
    setWindowState(windowState() | Qt::WindowMaximized);
}

QString TShowXMLF::NodeLabel(const TXMLItem &item)
{
    QString label = QLatin1Char('<') + item.Name() + QLatin1Char('>');
    if (item.Text().isEmpty())
        return label;
    // The failed conversion is what selects the quoted form: the text abc ends the label with =
    // 'abc', while a number follows the sign without quotes.
    try {
        return label + QStringLiteral(" = ") + XMLFloatToText(XMLTextToFloat(item.Text()));
    } catch (const EConvertError &) {
        return label + QStringLiteral(" = '") + item.Text() + QLatin1Char('\'');
    }
}

// Adds the element and then, by recursion, its children in document order; a null parent makes a
// top-level node.
void TShowXMLF::AddNode(QTreeWidgetItem *parentNode, TXMLItem *item)
{
    auto *node = parentNode ? new QTreeWidgetItem(parentNode) : new QTreeWidgetItem(TreeView);
    node->setText(0, NodeLabel(*item));
    node->setData(0, Qt::UserRole, QVariant::fromValue(item));
    for (int i = 0; i < item->Count(); ++i)
        AddNode(node, item->SubItems(i));
}

void InstallShowXMLWindow()
{
    // The window lives on the handler's stack and exec blocks, so the document reference is needed
    // only until the user closes it.
    TECXMLParser::SetShowHandler([](TECXMLParser &document) {
        TShowXMLF window(document);
        window.exec();
    });
}
