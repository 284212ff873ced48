#pragma once

#include <QDialog>

class DataSet;
class QLineEdit;

// The field search window: every change of its edit moves the data set to
// the first record whose field starts with the text (letter case ignored);
// a text no record starts with leaves the record where it is. Escape closes
// it with the OK result.
class TFindKeyf : public QDialog {
    Q_OBJECT
public:
    TFindKeyf(DataSet &dataSet, const QString &fieldName, QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr;

    void reject() override;

private:
    void Edit1Change();

    DataSet &FDataSet;
    QString FFieldName;
};

// Opens the search window over the field, captioned "Поиск по полю " and the
// caption, modally; the record found stays current.
void FindKeyInField(DataSet &dataSet, const QString &fieldName, const QString &caption);
