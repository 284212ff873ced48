/*
 * Builds the editors of the current order and keeps them in step with two stores. Database fields
 * go through the DataSource objects, which are created empty and get their sets in BindData; the
 * dates and free texts live in the panel's state, written by the change handlers and read back by
 * PullState. Each show event binds, pulls the state and looks up the customer, in that order,
 * while a DataChange of the offers source refreshes the customer's name in between. Object names
 * matter as well, since PanelMirror finds its widgets by them.
 */
#include "pricing/ui/order_page.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_controls.h"
#include "pricing/pricing_panel.h"
#include "pricing/ui/panel_mirror.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Returns the widget in its own type, so it can be created, named and stored in one expression.
template <class Widget>
Widget *Named(Widget *widget, const QString &Name)
{
    widget->setObjectName(Name);
    return widget;
}

// The source may still be without a data set here; the edit is tied to the source, and BindData
// supplies the set later.
DBEdit *BoundEdit(const QString &Name, DataSource *Source, const QString &FieldName, QWidget *parent)
{
    auto *edit = Named(new DBEdit(parent), Name);
    edit->SetDataSource(Source);
    edit->SetDataField(FieldName);
    return edit;
}

QPushButton *DotsButton(const char *Name, QWidget *parent)
{
    auto *button = Named(new QPushButton(QStringLiteral("..."), parent), QString::fromLatin1(Name));
    button->setFixedWidth(28);
    return button;
}

QDateEdit *DatePicker(const char *Name, QWidget *parent)
{
    auto *picker = Named(new QDateEdit(parent), QString::fromLatin1(Name));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return picker;
}

// Reads the state's ISO text, such as 2024-03-05. Empty or malformed text gives today, because a
// QDateEdit has no empty value to show.
QDate StateDate(const QString &Text)
{
    const QDate date = QDate::fromString(Text, Qt::ISODate);
    return date.isValid() ? date : QDate::currentDate();
}

} // namespace

OrderPage::OrderPage(PricingPanel &Panel, QWidget *parent)
    : QWidget(parent)
    , FPanel(Panel)
    , FOffers(new DataSource(this))
    , FManagers(new DataSource(this))
    , FDirections(new DataSource(this))
{
    setObjectName(QStringLiteral("OrderPage"));
    auto *layout = new QGridLayout(this);
    layout->addWidget(CreateOrderFields(), 0, 0);
    // Spans rows 0 and 1, beside both the order fields and the texts; the empty row 2 takes the
    // spare height, so the fields stay at the top.
    layout->addWidget(CreateReserveFields(), 0, 1, 2, 1);
    layout->addWidget(CreateTexts(), 1, 0);
    layout->setRowStretch(2, 1);
    connect(FOffers, &DataSource::DataChange, this, &OrderPage::ShowCustomer);
}

QWidget *OrderPage::CreateOrderFields()
{
    auto *box = new QWidget(this);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    // Captures row by reference, so rows follow the order of the calls; the count left at the end
    // places the button below the last editor.
    const auto addRow = [&](const QString &Caption, QWidget *Editor, QWidget *Beside) {
        grid->addWidget(new QLabel(Caption, box), row, 0);
        grid->addWidget(Editor, row, 1);
        if (Beside)
            grid->addWidget(Beside, row, 2);
        ++row;
    };

    FCustomer = Named(new QLineEdit(box), QStringLiteral("Edit8"));
    FCustomer->setReadOnly(true);
    // The dots buttons get no click handler on this page; PanelMirror connects a button to the
    // panel's control of the same name.
    addRow(QStringLiteral("{Заказчик}"), FCustomer, DotsButton("CButton", box));
    addRow(QStringLiteral("{Адрес}"), BoundEdit(QStringLiteral("DBEdit5"), FOffers, QStringLiteral("CUSTOMERADDR"), box),
           DotsButton("GButton", box));

    auto *spin = Named(new QWidget(box), QStringLiteral("SpinButton1"));
    auto *arrows = new QVBoxLayout(spin);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    for (const Qt::ArrowType arrow : {Qt::UpArrow, Qt::DownArrow}) {
        auto *button = new QToolButton(spin);
        button->setArrowType(arrow);
        button->setFixedSize(28, 12);
        arrows->addWidget(button);
        // The arrows are connected here and bear no object names. PanelMirror looks for children
        // named Up and Down, so with those names one click could run the panel's handler twice.
        connect(button, &QToolButton::clicked, this, [this, arrow] {
            ShowErrors([&] {
                if (arrow == Qt::UpArrow)
                    FPanel.SpinButton1.UpClick();
                else
                    FPanel.SpinButton1.DownClick();
            });
        });
    }
    addRow(QStringLiteral("{№ заказа}"), BoundEdit(QStringLiteral("DBEdit3"), FOffers, QStringLiteral("NONAKL"), box),
           spin);
    addRow(QStringLiteral("{№ текстовый}"), BoundEdit(QStringLiteral("DBEdit4"), FOffers, QStringLiteral("NoText"), box),
           nullptr);
    addRow(QStringLiteral("{Телефон}"), BoundEdit(QStringLiteral("DBEdit6"), FOffers, QStringLiteral("CUSTOMERTEL"), box),
           nullptr);

    // The combo stores the ID of the chosen row in the order's field and shows that row's NAME.
    // The list source is still empty here and is filled by BindData.
    const auto lookup = [&](const char *Name, const QString &FieldName, DataSource *List) {
        auto *combo = Named(new DBLookupComboBox(box), QString::fromLatin1(Name));
        combo->SetDataSource(FOffers);
        combo->SetDataField(FieldName);
        combo->SetListSource(List);
        combo->SetKeyField(QStringLiteral("ID"));
        combo->SetListField(QStringLiteral("NAME"));
        return combo;
    };
    addRow(QStringLiteral("{Менеджер}"), lookup("DBLookupComboBox1", QStringLiteral("MANAGERID"), FManagers),
           DotsButton("MButton", box));

    FOfferDate = DatePicker("DTOfferDate", box);
    FReadyDate = DatePicker("DTOfferReady", box);
    addRow(QStringLiteral("{Дата заказа}"), FOfferDate, nullptr);
    addRow(QStringLiteral("{Готовность}"), FReadyDate, nullptr);
    // The state gets the new date before the panel's handler runs, so the handler finds it there.
    // The text is ISO, which StateDate reads back, and not the dd.MM.yyyy of the display.
    connect(FOfferDate, &QDateEdit::dateChanged, this, [this](const QDate &Date) {
        ShowErrors([&] {
            FPanel.State().OfferDate = Date.toString(Qt::ISODate);
            FPanel.DTOfferDateChange(&FPanel.DTOfferDate);
        });
    });
    connect(FReadyDate, &QDateEdit::dateChanged, this, [this](const QDate &Date) {
        ShowErrors([&] {
            FPanel.State().ReadyDate = Date.toString(Qt::ISODate);
            FPanel.DTOfferReadyChange(&FPanel.DTOfferReady);
        });
    });

    addRow(QStringLiteral("{Направление}"), lookup("DBLookupComboBox5", QStringLiteral("DIRECTID"), FDirections),
           DotsButton("DButton", box));
    addRow(QStringLiteral("{Примечание заказа}"), BoundEdit(QStringLiteral("DBEdit7"), FOffers, QStringLiteral("ZREM"), box),
           nullptr);
    grid->addWidget(Named(new QPushButton(QStringLiteral("{Новый заказ}"), box), QStringLiteral("BitBtn23")), row, 1);
    grid->setColumnStretch(1, 1);
    return box;
}

QWidget *OrderPage::CreateReserveFields()
{
    auto *box = new QWidget(this);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    // Widget names count from 1 but fields and rows from 0: index 2 gives cxDBTextEdit3 on ZRES2
    // in row 2, the one that is disabled.
    for (int index = 0; index < 10; ++index) {
        grid->addWidget(Named(new QLabel(QStringLiteral("{Резерв} №%1").arg(index), box),
                              QStringLiteral("LabelRes%1").arg(index)),
                        index, 0);
        DBEdit *edit = BoundEdit(QStringLiteral("cxDBTextEdit%1").arg(index + 1), FOffers,
                                 QStringLiteral("ZRES%1").arg(index), box);
        // ZRes2 is the program's own.
        edit->setEnabled(index != 2);
        grid->addWidget(edit, index, 1);
    }
    // Here names and fields both count from 1. The rows go on below the ten texts: index 1 lands
    // in row 10 and index 4 in row 13.
    for (int index = 1; index < 5; ++index) {
        grid->addWidget(Named(new QLabel(QStringLiteral("{Резерв дата} №%1").arg(index), box),
                              QStringLiteral("LabelResD%1").arg(index)),
                        9 + index, 0);
        grid->addWidget(BoundEdit(QStringLiteral("cxDBDateEdit%1").arg(index), FOffers,
                                  QStringLiteral("ZRESD%1").arg(index), box),
                        9 + index, 1);
    }
    grid->setColumnStretch(1, 1);
    return box;
}

QWidget *OrderPage::CreateTexts()
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    FOfferText = Named(new QLineEdit(box), QStringLiteral("Edit1"));
    FDrawingText = Named(new QLineEdit(box), QStringLiteral("Edit12"));
    FProductionText = Named(new QPlainTextEdit(box), QStringLiteral("MemoManRem"));
    layout->addWidget(new QLabel(QStringLiteral("{Прочие условия для ком.предложения}"), box));
    layout->addWidget(FOfferText);
    layout->addWidget(new QLabel(QStringLiteral("{Прочие условия для чертежа}"), box));
    layout->addWidget(FDrawingText);
    layout->addWidget(new QLabel(QStringLiteral("{Комментарий для производства}"), box));
    layout->addWidget(FProductionText, 1);
    // textEdited fires for the user's typing but not for setText, so PullState can fill these two
    // lines without writing to the state.
    connect(FOfferText, &QLineEdit::textEdited, this, [this](const QString &Text) { FPanel.State().OfferDSC = Text; });
    connect(FDrawingText, &QLineEdit::textEdited, this,
            [this](const QString &Text) { FPanel.State().DrawingDSC = Text; });
    // QPlainTextEdit has no textEdited, and textChanged also fires when the program sets the text;
    // that is why PullState blocks its signals.
    connect(FProductionText, &QPlainTextEdit::textChanged, this,
            [this] { FPanel.State().ManDSC = FProductionText->toPlainText(); });
    return box;
}

void OrderPage::BindData()
{
    // A source that already has its set is left alone, so showing the page again does not bind it
    // anew.
    if (!FOffers->GetDataSet())
        FOffers->SetDataSet(&FPanel.Calc().Environment().offers());
    // Without ListSet the lookups stay empty; both sources are tried again at the next show.
    if (!ListSet)
        return;
    if (!FManagers->GetDataSet())
        FManagers->SetDataSet(ListSet(QStringLiteral("managers")));
    if (!FDirections->GetDataSet())
        FDirections->SetDataSet(ListSet(QStringLiteral("Directions")));
}

void OrderPage::ShowCustomer()
{
    // Runs on data changes and on show. With no data set, no CLIENTID field or a null client, the
    // name stays empty and clears the line, so the previous order's customer does not remain.
    const DataSet *offers = FOffers->GetDataSet();
    const Field *client = offers ? offers->FindField(QStringLiteral("CLIENTID")) : nullptr;
    QString name;
    if (client && !client->IsNull())
        name = FPanel.Calc().Environment().Clients().Lookup(QStringLiteral("ID"), client->AsInteger(), QStringLiteral("NAME")).toString();
    FCustomer->setText(name);
}

void OrderPage::PullState()
{
    const CalcPanelState &state = FPanel.State();
    {
        // Without the blockers, setDate would run the dateChanged handlers and so write the state
        // and call the panel. With an empty OfferDate the picker shows today while the state stays
        // empty.
        const QSignalBlocker offerDate(FOfferDate);
        const QSignalBlocker readyDate(FReadyDate);
        FOfferDate->setDate(StateDate(state.OfferDate));
        FReadyDate->setDate(StateDate(state.ReadyDate));
    }
    // Texts are replaced only where they differ, since setting them anew would move the cursor and
    // drop the undo history.
    if (FOfferText->text() != state.OfferDSC)
        FOfferText->setText(state.OfferDSC);
    if (FDrawingText->text() != state.DrawingDSC)
        FDrawingText->setText(state.DrawingDSC);
    if (FProductionText->toPlainText() != state.ManDSC) {
        const QSignalBlocker production(FProductionText);
        FProductionText->setPlainText(state.ManDSC);
    }
}

void OrderPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // BindData comes first because ShowCustomer reads the client from the bound offers. An
    // Exception in one step is shown and skips the steps after it.
    ShowErrors([&] {
        BindData();
        PullState();
        ShowCustomer();
    });
}
