#pragma once

#include <QDialog>

class QPushButton;
class QRadioButton;
class TXMLItem;

// "{Перенос документов}": the document kind (tab) the selected documents move
// to. The tabs the user may not move documents into and the documents' own
// kind are not offered; the last choice from each kind is kept.
class TMoveOffersF : public QDialog {
    Q_OBJECT
public:
    // CurrentKind: the kind (0 to 3) of the current order; Rights: the root
    // of the user's rights document; ClientID: the installation's client.
    TMoveOffersF(int CurrentKind, TXMLItem *Rights, const QString &ClientID, QWidget *Parent = nullptr);

    // The kind chosen, -1 with none.
    int ChosenKind() const;

    QRadioButton *T0;
    QRadioButton *T1;
    QRadioButton *T2;
    QRadioButton *T3;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;

private:
    QList<QRadioButton *> Kinds() const { return {T0, T1, T2, T3}; }
    void BitBtn1Click();
    QString RegKey() const;

    int FCurrentKind;
    QString FClientID;
};
