#pragma once

#include <QDialog>

class QCheckBox;
class QScrollArea;
class QWidget;

// The options for lamination substitution objects: which lamination kinds
// get a variant and, with CheckBox7, one variant per ticked colour.
class TCrlamPosF : public QDialog {
    Q_OBJECT
public:
    explicit TCrlamPosF(QWidget *parent = nullptr);

    QScrollArea *SBCOLORS = nullptr;
    QCheckBox *CheckBox7 = nullptr;
    // The box of a lamination option (CheckBoxN ... CheckBoxNDM).
    QCheckBox *Option(const char *Name) const;
};

// "Создать ламинацию": for each selected object of the catalogue list the
// variants of the ticked options with their substitution links.
void N64Click(class TConfigF &Window);
// One variant of object ID named with suffix S (reused when an object of
// that name exists) and its substitution link with condition C; without K
// the article's ".." becomes "." and the optimisation flags are set.
void CreateLamPosition(int ID, const QString &S, bool K, const QString &C);
