#pragma once

#include <QDialog>
#include <QStringList>

class DataSet;
class EReconcileError;
class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class ReconcileRecord;
enum class ReconcileAction;
enum class UpdateKind;

// The dialog for a change the database refused: the kind of change, the
// database's message, each field's value as changed, as it is in the
// database now and as it was, and the action to take. With "Correct" the
// changed values edited in the table become the record's new values; Cancel
// (or Escape) aborts reconciling.
class ReconcileErrorForm : public QDialog {
    Q_OBJECT
public:
    ReconcileErrorForm(DataSet &dataSet, const EReconcileError &error, UpdateKind kind, ReconcileRecord &record,
                       QWidget *parent = nullptr);

    QLabel *UpdateType = nullptr;
    QPlainTextEdit *ErrorMessage = nullptr;
    QTableWidget *UpdateData = nullptr;
    QButtonGroup *ActionGroup = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

    ReconcileAction Action() const;
    void SetAction(ReconcileAction action);

    void accept() override;

private:
    DataSet &FDataSet;
    ReconcileRecord &FRecord;
    QStringList FShownNewValues;
};

// Shows the dialog modally and returns the action chosen (Abort on Cancel).
ReconcileAction ShowReconcileErrorForm(DataSet &dataSet, const EReconcileError &error, UpdateKind kind,
                                       ReconcileRecord &record);
