#pragma once

#include <QWidget>

class DataSet;
class DataSource;
class DBLookupComboBox;
class QLabel;
class QPushButton;

// Holder of the controls that dictionaries show above their lists, made once
// at login: the payments panel chooses the order whose payments are shown
// and adds a payment to it.
class TDictCtrlF : public QWidget {
    Q_OBJECT
public:
    explicit TDictCtrlF(QWidget *Parent = nullptr);

    QWidget *Pays_Filter_Panel;
    QLabel *Label1;
    DBLookupComboBox *Pays_Filter_CBX2;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;

    // The orders the lookup box lists, showing NumberField (nullptr: none).
    void SetOrderList(DataSet *Orders, const QString &NumberField);
    void BitBtn1Click();
    void Pays_Filter_CBX2Click();

private:
    DataSource *FFilterSource;
    DataSource *FOrdersSource;
};

// The holder of the session; nullptr outside one.
extern TDictCtrlF *DictCtrlF;
