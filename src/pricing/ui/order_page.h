#pragma once

#include <QWidget>

#include <functional>

class DataSet;
class DataSource;
class PricingPanel;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

// The content of the panel's order page TabSheet7: the fields of the current
// order bound to offers, the buttons and the unbound pickers the panel
// handles, and the free texts of the offer, the drawing and production kept
// in the panel's state.
class OrderPage : public QWidget {
    Q_OBJECT
public:
    explicit OrderPage(PricingPanel &Panel, QWidget *parent = nullptr);

    // The lists of managers and directions the lookups show; unset, none.
    std::function<DataSet *(const QString &Table)> ListSet;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *CreateOrderFields();
    QWidget *CreateReserveFields();
    QWidget *CreateTexts();
    // Binds the data sources to the calculation's sets when first shown.
    void BindData();
    void ShowCustomer();
    void PullState();

    PricingPanel &FPanel;
    DataSource *FOffers = nullptr;
    DataSource *FManagers = nullptr;
    DataSource *FDirections = nullptr;
    QLineEdit *FCustomer = nullptr;
    QDateEdit *FOfferDate = nullptr;
    QDateEdit *FReadyDate = nullptr;
    QLineEdit *FOfferText = nullptr;
    QLineEdit *FDrawingText = nullptr;
    QPlainTextEdit *FProductionText = nullptr;
};
