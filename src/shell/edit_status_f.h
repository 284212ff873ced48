#pragma once

#include <QDialog>

#include <memory>

class DataSet;
class DataSource;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class TECXMLParser;

// The editor of one order or batch status of the catalogue: the current
// record of status (being edited or inserted) with its two passwords and
// rules document. Only OK stores anything.
class TEditStatusF : public QDialog {
    Q_OBJECT
public:
    // Colors: the colour list (ID, NAME) of the default colour, optional.
    TEditStatusF(DataSet &Status, DataSet *Colors, QWidget *parent = nullptr);
    ~TEditStatusF() override;

    QLineEdit *MaskEdit1N = nullptr; // PSW: leaving the status
    QLineEdit *MaskEdit2N = nullptr; // ToPSW: setting the status
    QTabWidget *PageControl1 = nullptr;
    QPlainTextEdit *POffersBlockFields = nullptr;
    QPlainTextEdit *POffersAllowFields = nullptr;

    void OkClick();
    void reject() override;

private:
    DataSet &FStatus;
    DataSource *FSource = nullptr;
    DataSource *FColors = nullptr;
    std::unique_ptr<TECXMLParser> FDocument;
    bool FRefused = false; // the database refused an OK: Cancel drops the change
};
