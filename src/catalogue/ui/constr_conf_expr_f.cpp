/*
 * Lets the user build a condition text by ticking check boxes. The constructor fills the tabs with
 * groups, each tied to one variable, from catalogue queries or fixed lists, and collects them in
 * FGroups; once all are added it sorts them into the order of the text. A click on a box runs
 * UpdateConExpr, which gathers the ticks through Ticked and puts the text from GenerateConfExpr
 * into EditConfExpr. The flow goes one way: text typed by hand does not change the boxes, and the
 * next click replaces it.
 */
#include "catalogue/ui/constr_conf_expr_f.h"

#include "catalogue/conf_expr.h"
#include "data/dmc/dmc.h"
#include "foundation/ui/translate_form.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The variables in the order the condition names them.
const char *const VisitOrder[] = {"PSID", "F", "Уплотнитель", "Цвет", "Ламинация", "Масса", "ЦЛВ", "ЦЛН", "FSID",
                                  "FT", "ТипОткрывания", "КодОткрывания", "Штульп", "Декор", "ЦФВ", "ЦФН"};

QWidget *AddPage(QTabWidget *Pages, const char *Name, const char *Caption)
{
    auto *page = new QWidget;
    page->setObjectName(QString::fromLatin1(Name));
    // Installs itself as the page's layout, which AddGroupBox later fetches through layout();
    // being horizontal, it sets the group boxes side by side.
    new QHBoxLayout(page);
    Pages->addTab(page, QString::fromUtf8(Caption));
    return page;
}

// Reads the columns by position, so a query has to select an integer first and two text values
// after it; that is why some queries select id twice. Without DMC the list is empty, while a
// failing query throws on to the caller.
QList<ConfRow> ReadRows(const QString &Sql)
{
    QList<ConfRow> rows;
    if (!DMC)
        return rows;
    DataSet &query = *DMC->iwqg;
    // The query object is shared with AddParameterGroups and may still be open from a read that
    // failed, so it is closed before it gets a new command.
    query.Close();
    query.SetCommandText(Sql);
    query.ClearParams();
    query.Open();
    for (query.First(); !query.Eof(); query.Next())
        rows.append({query.Fields().At(0)->AsInteger(), query.Fields().At(1)->AsString(),
                     query.Fields().At(2)->AsString()});
    query.Close();
    return rows;
}

} // namespace

TConstrConfExprF::TConstrConfExprF(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ConstrConfExprF"));
    setWindowTitle(QStringLiteral("{Конструктор стандартных условий}"));
    resize(900, 600);
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);

    QWidget *profiles = AddPage(PageControl1, "TabSheetProfiles", "{Профиля}");
    // The number is the prefix of the boxes' object names: in group 1 the row with ID 5 becomes
    // "_1_5". It has to differ between groups; AddParameterGroups uses 8 and 9.
    AddCatalogueGroup(profiles, 1, QStringLiteral("{ Профильные системы [PSID] }"), QStringLiteral("PSID"),
                      QStringLiteral("select id, id as ID1, profname from profsys order by orderid, id"), false);
    AddCatalogueGroup(profiles, 2, QStringLiteral("{ Типы конструкций [F] }"), QStringLiteral("F"),
                      QStringLiteral("select id, id as ID1, name from constrtypes order by id"), true);
    AddCatalogueGroup(profiles, 3, QStringLiteral("{ Уплотнитель [Уплотнитель] }"), QStringLiteral("Уплотнитель"),
                      QStringLiteral("select id, u, name from utypes order by id"), false);

    QWidget *lamination = AddPage(PageControl1, "TabSheetLamination", "{Ламинация профилей}");
    AddCatalogueGroup(lamination, 4, QStringLiteral("{ Цвет [Цвет] }"), QStringLiteral("Цвет"),
                      QStringLiteral("select id, code, name from lamtypes order by id"), false, true);
    QVBoxLayout *sides = AddGroupBox(lamination, QStringLiteral("{ Ламинация  }"));
    // Four fixed groups share this one frame, yet each has its own variable, so a value such as
    // "1" in one does not mix with the same value in another.
    AddFixedGroup(sides, QStringLiteral("Ламинация"),
                  {{"[Ламинация]=1 - наружная", "1"}, {"[Ламинация]=2 - внутреняя", "2"},
                   {"[Ламинация]=3 - двухстороняя", "3"}});
    AddFixedGroup(sides, QStringLiteral("Масса"),
                  {{"[Масса]=1 - на белой основе", "1"}, {"[Масса]=2 - ламинация в массе", "2"}});
    AddFixedGroup(sides, QStringLiteral("ЦЛН"),
                  {{"[ЦЛН]=0 - наружная сторона белая", "0"}, {"[ЦЛН]=1 - наружная сторона ламинированная", "1"}});
    AddFixedGroup(sides, QStringLiteral("ЦЛВ"),
                  {{"[ЦЛВ]=0 - внутренняя сторона белая", "0"}, {"[ЦЛВ]=1 - внутренняя сторона ламинированная", "1"}});

    QWidget *fittings = AddPage(PageControl1, "TabSheetFittings", "{Фурнитура}");
    AddCatalogueGroup(fittings, 5, QStringLiteral("{ Фурнитура [FSID] }"), QStringLiteral("FSID"),
                      QStringLiteral("select id, id as id1, furn from furn order by SortID, id"), false);
    AddCatalogueGroup(fittings, 6, QStringLiteral("{ Типы конструкций [FT] }"), QStringLiteral("FT"),
                      QStringLiteral("select id, FT, name from constrtypes order by FT"), false);

    QWidget *decor = AddPage(PageControl1, "TabSheetDecor", "{Цвет фурнитуры}");
    AddCatalogueGroup(decor, 7, QStringLiteral("{ Декор  }"), QStringLiteral("Декор"),
                      QStringLiteral("select id, code, name from fdecors order by id"), false);
    QVBoxLayout *decorSides = AddGroupBox(decor, QStringLiteral("{ Цвет фурнитуры }"));
    AddFixedGroup(decorSides, QStringLiteral("ЦФН"),
                  {{"[ЦФН]=0 - наружная сторона белая", "0"}, {"[ЦФН]=1 - наружная сторона ламинированная", "1"}});
    AddFixedGroup(decorSides, QStringLiteral("ЦФВ"),
                  {{"[ЦФВ]=0 - внутренняя сторона белая", "0"}, {"[ЦФВ]=1 - внутренняя сторона ламинированная", "1"}});

    QWidget *openings = AddPage(PageControl1, "TabSheetOpenings", "{Открывания}");
    QVBoxLayout *kinds = AddGroupBox(openings, QStringLiteral("{ ТипОткрывания }"));
    AddFixedGroup(kinds, QStringLiteral("ТипОткрывания"),
                  {{"Поворотная", "1"}, {"Откидная", "2"}, {"Поворотно-откидная", "3"}, {"Откидная наоборот", "4"},
                   {"Порталы", "5"}});
    AddFixedGroup(kinds, QStringLiteral("Штульп"),
                  {{"Без штульпа - 0", "0"}, {"Штульповая - 1", "1"}, {"Штульповая рабочая - 2", "2"}});
    QVBoxLayout *codes = AddGroupBox(openings, QStringLiteral("{ КодОткрывания }"));
    AddFixedGroup(codes, QStringLiteral("КодОткрывания"),
                  {{"Поворотная левая", "1"}, {"Поворотная правая", "2"}, {"Откидная наоборот", "4"},
                   {"Сдвижная в лев./прав.", "5"}, {"Глухая створка", "6"}, {"Откидная", "8"},
                   {"П-откидная левая", "9"}, {"П-откидная правая", "10"}, {"Сдвижная влево", "11"},
                   {"Сдвижная вправо", "12"}, {"П-сдвижная влево", "13"}, {"П-сдвижная вправо", "14"}});

    AddParameterGroups(AddPage(PageControl1, "TabSheetGP", "{Параметры GP/FP}"));

    auto *line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral("{Условие:}"), this));
    EditConfExpr = new QLineEdit(this);
    EditConfExpr->setObjectName(QStringLiteral("EditConfExpr"));
    line->addWidget(EditConfExpr, 1);
    layout->addLayout(line);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("{Отмена}"));
    // OK and Cancel only close the dialog with their result; the text stays in EditConfExpr.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The text visits the variables in one fixed order, whatever the tabs.
    std::stable_sort(FGroups.begin(), FGroups.end(), [](const Group &a, const Group &b) {
        // A listed variable ranks by its index, so PSID gives 0 and FSID gives 8. GP variables get
        // 100 and everything else 200, which puts the FP groups last. The sort is stable, so
        // groups of equal rank keep the order they were added in. A new variable missing from
        // VisitOrder would land among the FP groups.
        const auto rank = [](const QString &Variable) {
            for (int i = 0; i < int(std::size(VisitOrder)); ++i)
                if (Variable == QString::fromUtf8(VisitOrder[i]))
                    return i;
            return Variable.startsWith(QLatin1String("GP")) ? 100 : 200;
        };
        return rank(a.Variable) < rank(b.Variable);
    });
    // Comes last, when all pages, boxes and buttons exist.
    TranslateForm(this);
}

// Returns the layout inside the scroll area, not that of the frame, so boxes added by the caller
// scroll when a list is long. The page must already have a layout, as AddPage gives it.
QVBoxLayout *TConstrConfExprF::AddGroupBox(QWidget *Page, const QString &Caption)
{
    auto *box = new QGroupBox(Caption);
    auto *inner = new QWidget;
    auto *layout = new QVBoxLayout(inner);
    layout->setSpacing(2);
    auto *scroll = new QScrollArea(box);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(inner);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(scroll);
    Page->layout()->addWidget(box);
    return layout;
}

QCheckBox *TConstrConfExprF::AddBox(QVBoxLayout *Layout, const QString &Name, const QString &Caption)
{
    auto *box = new QCheckBox(Caption);
    box->setObjectName(Name);
    Layout->addWidget(box);
    // clicked fires on the user's action but not on setChecked, so ticking a box from code would
    // not rebuild the text.
    connect(box, &QCheckBox::clicked, this, &TConstrConfExprF::UpdateConExpr);
    return box;
}

void TConstrConfExprF::AddCatalogueGroup(QWidget *Page, int Number, const QString &Caption, const QString &Variable,
                                         const QString &Sql, bool ByPosition, bool White)
{
    QVBoxLayout *layout = AddGroupBox(Page, Caption);
    Group group{Variable, nullptr, {}};
    // The "all except" box is kept apart from Boxes: it is a flag for the whole group and adds no
    // value of its own.
    group.Negation = AddBox(layout, QStringLiteral("_") + QString::number(Number),
                            QStringLiteral("{Все кроме выбраных}"));
    if (White)
        group.Boxes.append({AddBox(layout, QStringLiteral("_40"), QStringLiteral("0 - Белый")), QStringLiteral("0")});
    QList<ConfRow> rows;
    try {
        // Assigned only when the whole read succeeds; a failure midway leaves rows empty, and the
        // group still keeps its negation box and, if asked for, the white one.
        rows = ReadRows(Sql);
    } catch (const Exception &) {
        // A catalogue without that table offers no boxes in the group.
    }
    for (const ConfBox &box : CatalogueBoxes(rows, ByPosition)) {
        const QString name = QStringLiteral("_%1_%2").arg(Number).arg(box.ID);
        group.Boxes.append({AddBox(layout, name, box.Caption), box.Value});
    }
    layout->addStretch(1);
    // The list receives a copy, so the group has to be complete by now; boxes appended to the
    // local one later would not be seen by Ticked.
    FGroups.append(group);
}

void TConstrConfExprF::AddFixedGroup(QVBoxLayout *Layout, const QString &Variable,
                                     const QList<QPair<QString, QString>> &Boxes)
{
    // Fixed groups have no negation box, and Ticked treats the null pointer as not negated.
    // Several of them can follow one another in the same layout, so they are set apart by spacing,
    // not by a stretch.
    Group group{Variable, nullptr, {}};
    for (const auto &[caption, value] : Boxes)
        group.Boxes.append({AddBox(Layout, QString(), caption), value});
    Layout->addSpacing(8);
    FGroups.append(group);
}

void TConstrConfExprF::AddParameterGroups(QWidget *Page)
{
    QList<AdditionGP> additions;
    if (DMC) {
        try {
            DataSet &query = *DMC->iwqg;
            query.Close();
            query.SetCommandText(QStringLiteral("select * from kompl"));
            query.ClearParams();
            query.Open();
            for (query.First(); !query.Eof(); query.Next()) {
                AdditionGP addition{query.FieldByName(QStringLiteral("NAME"))->AsString(),
                                    query.FieldByName(QStringLiteral("TIP"))->AsInteger(), {}};
                // Columns count from 1 and the array from 0: GP7 goes into GP[6]. A column the
                // table lacks leaves its element at the initial value.
                for (int n = 1; n <= 20; ++n)
                    if (const Field *gp = query.FindField(QStringLiteral("GP") + QString::number(n)))
                        addition.GP[n - 1] = gp->AsFloat();
                additions.append(addition);
            }
            query.Close();
        } catch (const Exception &) {
            // No additions: the GP and FP groups stay empty.
        }
    }
    // Both groups are drawn from the same additions; only the prefix, the name number and the flag
    // passed to GPEntries differ.
    for (const auto &[prefix, number, onlyTip3] : {std::tuple{"GP", 8, false}, std::tuple{"FP", 9, true}}) {
        QVBoxLayout *layout = AddGroupBox(Page, QStringLiteral(" ") + QString::fromLatin1(prefix) + QStringLiteral(" "));
        const QList<GPEntry> entries = GPEntries(additions, onlyTip3);
        for (int i = 0; i < entries.size(); ++i) {
            // The name uses the position in the list, while the variable uses the entry's own N: a
            // first entry with N = 5 gives the box "_8_0" and the variable "GP5". Each entry forms
            // a group of its own with a single box.
            const QString name = QStringLiteral("_%1_%2").arg(number).arg(i);
            Group group{QString::fromLatin1(prefix) + QString::number(entries[i].N), nullptr, {}};
            group.Boxes.append(
                {AddBox(layout, name, entries[i].Caption(QString::fromLatin1(prefix))), entries[i].ValueText()});
            FGroups.append(group);
        }
        layout->addStretch(1);
    }
}

QList<ConfGroup> TConstrConfExprF::Ticked() const
{
    QList<ConfGroup> groups;
    for (const Group &group : FGroups) {
        // Groups with nothing ticked are passed on too, with an empty value list, even when their
        // negation box is ticked. Values follow the order of the boxes, not that of the clicks.
        ConfGroup ticked{group.Variable, {}, group.Negation && group.Negation->isChecked()};
        for (const Box &box : group.Boxes)
            if (box.Check->isChecked())
                ticked.Values << box.Value;
        groups.append(ticked);
    }
    return groups;
}

void TConstrConfExprF::UpdateConExpr()
{
    // The text is rebuilt from the full set of ticks, so unticking a box needs no separate
    // handling.
    EditConfExpr->setText(GenerateConfExpr(Ticked()));
}
