#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QPushButton;

// "{Выбор наценок}": the margin groups that fitting orders to a sum uses.
// There is no box for group 2; a group without a name has its box hidden.
class TSelectMarginsF : public QDialog {
    Q_OBJECT
public:
    // GroupNames: the names of price groups 1 to 9.
    explicit TSelectMarginsF(const QStringList &GroupNames, QWidget *Parent = nullptr);

    // The box of group i (1 to 9), or nullptr for group 2.
    QCheckBox *Group(int i) const;
    // The groups whose box is shown and on.
    QList<int> ChosenGroups() const;

    QPushButton *BitBtn1;
    QPushButton *BitBtn2;

private:
    void BitBtn1Click();

    QList<QCheckBox *> FGroups; // at i - 1
};
