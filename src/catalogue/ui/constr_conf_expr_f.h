#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QLineEdit;
class QTabWidget;
class QVBoxLayout;
struct ConfGroup;

// "Конструктор стандартных условий": composes a link or rule condition from
// ticked boxes of profile systems, construction types, seals, colours,
// lamination, fittings, decors, openings and addition parameters. It only
// writes text; the caller takes EditConfExpr's text on OK.
class TConstrConfExprF : public QDialog {
    Q_OBJECT
public:
    explicit TConstrConfExprF(QWidget *parent = nullptr);

    QTabWidget *PageControl1 = nullptr;
    QLineEdit *EditConfExpr = nullptr;

    // Writes the condition of the ticked boxes into EditConfExpr.
    void UpdateConExpr();

private:
    struct Box {
        QCheckBox *Check;
        QString Value;
    };
    struct Group {
        QString Variable;
        QCheckBox *Negation = nullptr;
        QList<Box> Boxes;
    };

    QVBoxLayout *AddGroupBox(QWidget *Page, const QString &Caption);
    // A group of boxes from catalogue rows, with its negation box.
    void AddCatalogueGroup(QWidget *Page, int Number, const QString &Caption, const QString &Variable,
                           const QString &Sql, bool ByPosition, bool White = false);
    void AddFixedGroup(QVBoxLayout *Layout, const QString &Variable, const QList<QPair<QString, QString>> &Boxes);
    void AddParameterGroups(QWidget *Page);
    QCheckBox *AddBox(QVBoxLayout *Layout, const QString &Name, const QString &Caption);
    QList<ConfGroup> Ticked() const;

    // By variable, in the order the text visits them.
    QList<Group> FGroups;
};
