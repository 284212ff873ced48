/*
 * Builds the payments panel and links it to the data module DM. The lookup box has two sources:
 * its value lives in a field of DM->IDTData through FFilterSource, while its rows come from
 * FOrdersSource, which has no dataset until SetOrderList() supplies one. Choosing an order makes
 * DM->Pays filter again, and the buttons add a payment or run the payments report. Exceptions
 * raised behind the two buttons end in their handlers.
 */
#include "offers/ui/dict_ctrl_f.h"

#include "data/dm/dm_f.h"
#include "foundation/ui/translate_form.h"
#include "offers/exchange/offers_report_host.h"
#include "offers/order_payments.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_controls.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TDictCtrlF *DictCtrlF = nullptr;

namespace {

// The standard report that prints the payments.
constexpr int PaymentsReport = 21;

// Delete in the lookup box shows the payments of every order again.
class ClearOnDelete : public QObject {
public:
    using QObject::QObject;

protected:
    // Runs before the box sees the event. Returning true swallows the Delete press; with no data
    // module the key falls through to the box's ordinary handling.
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Delete && DM) {
            OrderPayments(*DM).ShowOrder(0);
            return true;
        }
        return QObject::eventFilter(Watched, Event);
    }
};

} // namespace

TDictCtrlF::TDictCtrlF(QWidget *Parent)
    : QWidget(Parent)
    , FFilterSource(new DataSource(this))
    , FOrdersSource(new DataSource(this))
{
    setObjectName(QStringLiteral("DictCtrlF"));
    auto *root = new QVBoxLayout(this);
    Pays_Filter_Panel = new QWidget(this);
    Pays_Filter_Panel->setObjectName(QStringLiteral("Pays_Filter_Panel"));
    auto *row = new QHBoxLayout(Pays_Filter_Panel);
    row->setContentsMargins(2, 2, 2, 2);
    Label1 = new QLabel(QStringLiteral("{Заказ}"), Pays_Filter_Panel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Pays_Filter_CBX2 = new DBLookupComboBox(Pays_Filter_Panel);
    Pays_Filter_CBX2->setObjectName(QStringLiteral("Pays_Filter_CBX2"));
    Pays_Filter_CBX2->setMinimumWidth(160);
    // The filter is a child of the box it watches, so the two are destroyed together.
    Pays_Filter_CBX2->installEventFilter(new ClearOnDelete(Pays_Filter_CBX2));
    Label1->setBuddy(Pays_Filter_CBX2);
    BitBtn1 = new QPushButton(QStringLiteral("{Добавить оплату}"), Pays_Filter_Panel);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("{Печать}"), Pays_Filter_Panel);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // the payments report, when the report host is there
    BitBtn2->setEnabled(OffersReport() != nullptr);
    row->addWidget(Label1);
    row->addWidget(Pays_Filter_CBX2);
    row->addWidget(BitBtn1);
    row->addWidget(BitBtn2);
    row->addStretch(1);
    root->addWidget(Pays_Filter_Panel);
    if (DM)
        FFilterSource->SetDataSet(DM->IDTData);
    // The chosen order's ID is held in ID_pays_filter_1, and the box finds the matching row of the
    // order list by its ID field.
    Pays_Filter_CBX2->SetDataSource(FFilterSource);
    Pays_Filter_CBX2->SetDataField(QStringLiteral("ID_pays_filter_1"));
    Pays_Filter_CBX2->SetKeyField(QStringLiteral("ID"));
    Pays_Filter_CBX2->SetListSource(FOrdersSource);
    connect(BitBtn1, &QPushButton::clicked, this, &TDictCtrlF::BitBtn1Click);
    // The hook is looked up at each click, so one set after construction is still found; without
    // it the click does nothing.
    connect(BitBtn2, &QPushButton::clicked, this, [] {
        try {
            if (OffersHooks().StandardReport)
                OffersHooks().StandardReport(PaymentsReport);
        } catch (const Exception &error) {
            ShowError(error);
        }
    });
    // QComboBox emits activated only for a choice by the user, so setting the box from code does
    // not refilter the payments.
    connect(Pays_Filter_CBX2, &QComboBox::activated, this, &TDictCtrlF::Pays_Filter_CBX2Click);
    TranslateForm(this);
}

void TDictCtrlF::SetOrderList(DataSet *Orders, const QString &NumberField)
{
    Pays_Filter_CBX2->SetListField(NumberField);
    FOrdersSource->SetDataSet(Orders);
}

void TDictCtrlF::BitBtn1Click()
{
    if (!DM)
        return;
    // EAbort is caught ahead of the general handler, so a refused payment ends quietly and is not
    // reported twice.
    try {
        OrderPayments(*DM).AddPayment();
    } catch (const EAbort &) {
        // refused and reported by the data module
    } catch (const Exception &error) {
        ShowError(error);
    }
}

void TDictCtrlF::Pays_Filter_CBX2Click()
{
    if (!DM || !DM->Pays->Active())
        return;
    // Switching the filter off and on makes the dataset apply it afresh for the new order. The
    // filter ends up on even if it was off before.
    DM->Pays->SetFiltered(false);
    DM->Pays->SetFiltered(true);
}
