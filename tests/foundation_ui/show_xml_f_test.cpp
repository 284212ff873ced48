/*
 * Checks the window that shows an XML document as a tree, first built directly and then opened
 * through the document's own Show, which uses the handler set by InstallShowXMLWindow.
 */
#include "foundation/ui/show_xml_f.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

TEST(ShowXMLF, ShowsEveryElementWithItsTextAndOnlyTheFirstNodeExpanded)
{
    TECXMLParser doc;
    TXMLItem *root = doc.Root();
    // A decimal comma is read as a number, so 1,50 appears as 1.5 without quotes, while other text
    // is quoted.
    root->New(QStringLiteral("Ширина"))->SetText(QStringLiteral("1,50"));
    TXMLItem *name = root->New(QStringLiteral("Имя"));
    name->SetText(QStringLiteral("Окно"));
    name->New(QStringLiteral("Пусто"));

    TShowXMLF window(doc);
    QTreeWidget *tree = window.findChild<QTreeWidget *>(QStringLiteral("TreeView"));
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem *top = tree->topLevelItem(0);
    EXPECT_EQ(top->text(0), QStringLiteral("<Root>"));
    EXPECT_TRUE(top->isExpanded());
    EXPECT_EQ(tree->currentItem(), top);
    EXPECT_EQ(top->child(0)->text(0), QStringLiteral("<Ширина> = 1.5"));
    EXPECT_EQ(top->child(1)->text(0), QStringLiteral("<Имя> = 'Окно'"));
    EXPECT_FALSE(top->child(1)->isExpanded());
    EXPECT_EQ(top->child(1)->child(0)->text(0), QStringLiteral("<Пусто>"));
    EXPECT_EQ(top->child(1)->data(0, Qt::UserRole).value<TXMLItem *>(), name);
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
}

TEST(ShowXMLF, DocumentShowOpensTheInstalledWindowUntilOK)
{
    InstallShowXMLWindow();
    TECXMLParser doc;
    bool shown = false;
    // Queued first because Show blocks until the window closes; the timer fires inside its event
    // loop.
    QTimer::singleShot(0, [&] {
        auto *window = qobject_cast<TShowXMLF *>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        shown = true;
        window->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
    });
    doc.Show();
    EXPECT_TRUE(shown);
    // The handler is static and would outlast this test, so it is cleared.
    TECXMLParser::SetShowHandler({});
}
