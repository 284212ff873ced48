// What a person sees of the orders window: the orders tab over a few orders
// with positions and the batches tab, at the window's size; and the pickers
// of clients and accessories over the data module's lists.

#include "offers_window_support.h"

#include "common/widget_support.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/dict_u.h"
#include "foundation/ui/zk_dict_form_f.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QImage>
#include <QTabWidget>

#include "platform/dataset/data_set.h"

// Adds nothing to the inherited fixture; its own suite name lets a gtest filter pick or skip the
// picture tests.
class OffersScreenshots : public OffersWindowTest {};

TEST_F(OffersScreenshots, OrdersTabWithPositions)
{
    // Each row has pid 1, so order 1 gets positions K1, K2 and K3 with sums of 100, 200 and 300.
    for (int p = 1; p <= 3; ++p)
        Exec(Orders,
             QStringLiteral("insert into constructions (id, pid, pos, zsum, qq, profname) values (?, 1, ?, ?, 1, ?)"),
             {p, QStringLiteral("K%1").arg(p), 100.0 * p, QStringLiteral("Профиль 70")});
    Window().resize(1280, 800);
    Window().show();
    Window().PageControl1->setCurrentWidget(Window().OTab);
    QApplication::processEvents();
    // Order 1 is made current because it alone has positions; the events run afterwards let the
    // window repaint before it is captured.
    DM->offers->Locate(QStringLiteral("ID"), 1);
    QApplication::processEvents();
    const QImage picture = SaveScreenshot(Window(), QStringLiteral("orders.png"));
    // Qt won't shrink a window below its minimum size, so this also fails once the contents need
    // more than 1280 by 800.
    EXPECT_EQ(picture.size(), QSize(1280, 800));
}

// The batches tab over two batches of the orders, with the batch list as the
// tab shows it.
TEST_F(OffersScreenshots, BatchesTab)
{
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    // Names run ten ahead of the ids: batch 1 is called 11 and batch 2 is called 12.
    for (int b = 1; b <= 2; ++b)
        Exec(Orders, QStringLiteral("insert into parts (id, name, zdate, zrem) values (?, ?, ?, ?)"),
             {b, QStringLiteral("%1").arg(b + 10), today, QStringLiteral("Цех 1")});
    // Batch 1 takes orders 1 and 2 while batch 2 stays empty; the position added next belongs to
    // order 1 and so falls under batch 1.
    Exec(Orders, QStringLiteral("update offers set partid = 1 where id in (1, 2)"));
    Exec(Orders, QStringLiteral("insert into constructions (id, pid, pos, q, s, qq) values (1, 1, 'K1', 2, 1.5, 2)"));
    Window().resize(1280, 800);
    Window().show();
    Window().PageControl1->setCurrentWidget(Window().PartsTab);
    QApplication::processEvents();
    SaveScreenshot(Window(), QStringLiteral("batches.png"));
}

// The pickers of clients and of accessories over the data module's lists.
TEST_F(OffersScreenshots, ClientAndAccessoryPickers)
{
    Exec(Orders, QStringLiteral("update clients set fulladdr = 'ул. Садовая, 5', tel = '+7 900 000-00-00' "
                                "where id = 17"));
    // Closed and reopened so that the list is read again with the address and phone just written.
    DM->Clients->Close();
    DM->Clients->SetCommandText(QStringLiteral("select * from clients"));
    DM->Clients->Open();
    // Set up before the picker opens, because the modal call below returns only when the dialog
    // closes; reject() ends it without a choice.
    WhenModal([](QWidget *picker) {
        picker->resize(800, 500);
        SaveScreenshot(*picker, QStringLiteral("client_picker.png"));
        static_cast<QDialog *>(picker)->reject();
    });
    ShowDictFrm(nullptr, DM->Clients, false, nullptr, QStringLiteral("clients"), false,
                TranslateText(QStringLiteral("{Заказчики}")));

    // Category 1 must match the accessory's pid of 1 below, which ties the accessory to it.
    Exec(Catalogue, QStringLiteral("insert into komlcat (id, pid, name) values (1, 0, 'Подоконники')"));
    Exec(Catalogue, QStringLiteral("insert into kompl (id, pid, name, zdesc, tip, maxw, skssize) "
                                   "values (1, 1, 'Подоконник 300', 'Белый, ПВХ', 1, 300, '300')"));
    // Both lists are read again, since the rows were inserted behind them straight into the
    // catalogue database.
    for (DataSet *list : {DM->komplcat, DM->kompl}) {
        list->Close();
        list->Open();
    }
    TECXMLParser params;
    // MainFilter is a list, so NAME goes into an entry made by New(), whereas PIDFilter holds its
    // column name directly.
    params.Root()->NamedItem(QStringLiteral("MainFilter"))->New()->SetText(QStringLiteral("NAME"));
    params.Root()->NamedItem(QStringLiteral("PIDFilter"))->SetText(QStringLiteral("PID"));
    WhenModal([](QWidget *picker) {
        picker->resize(800, 500);
        SaveScreenshot(*picker, QStringLiteral("accessory_picker.png"));
        static_cast<QDialog *>(picker)->reject();
    });
    ShowDictionary(DM->komplcat, DM->kompl, &params);
}
