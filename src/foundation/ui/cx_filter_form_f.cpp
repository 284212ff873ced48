/*
 * Runs a small modal dialog that searches or filters a grid by its focused column while the user
 * types. Typing, a click on a mode button and the two shortcuts all end in SearchEditChange, which
 * works on the grid's own filter and cursor, so the result outlives the dialog. The grid is
 * assigned after construction, so the constructor only builds widgets and the column name joins
 * the title in the show event. The mode is read from the registry during construction and written
 * back by the destructor.
 */
#include "foundation/ui/cx_filter_form_f.h"

#include "foundation/lang/translation.h"
#include "foundation/ui/translate_form.h"
#include "foundation/utils/registry.h"
#include "platform/ui/db_grid.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString BrelmoxKey = QStringLiteral("\\Software\\Qel\\Brelmox");
const QString ModeValue = QStringLiteral("cxFMODE");

} // namespace

TCxFilterFormF::TCxFilterFormF(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CxFilterFormF"));
    setWindowTitle(QStringLiteral("{Поиск/фильтрация по полю} "));
    Label1 = new QLabel(QStringLiteral("{Строка поиска}"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    SearchEdit = new QLineEdit(this);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    Label1->setBuddy(SearchEdit);
    CRBFind = new QRadioButton(QStringLiteral("{Поиск} (F)"), this);
    CRBFind->setObjectName(QStringLiteral("CRBFind"));
    CRBFind->setChecked(true);
    CRBFilter = new QRadioButton(QStringLiteral("{Филтр} (Q)"), this);
    CRBFilter->setObjectName(QStringLiteral("CRBFilter"));
    ActionFind = new QAction(this);
    ActionFind->setObjectName(QStringLiteral("ActionFind"));
    ActionFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    ActionFilter = new QAction(this);
    ActionFilter->setObjectName(QStringLiteral("ActionFilter"));
    ActionFilter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // The actions have no button or menu entry; adding them to the dialog is what makes their
    // shortcuts work.
    addAction(ActionFind);
    addAction(ActionFilter);
    connect(ActionFind, &QAction::triggered, this, &TCxFilterFormF::ActionFindExecute);
    connect(ActionFilter, &QAction::triggered, this, &TCxFilterFormF::ActionFilterExecute);
    connect(SearchEdit, &QLineEdit::textChanged, this, &TCxFilterFormF::SearchEditChange);

    auto *modes = new QHBoxLayout;
    modes->addWidget(CRBFind);
    modes->addWidget(CRBFilter);
    modes->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(SearchEdit);
    layout->addLayout(modes);
    setMinimumWidth(360);
    FormCreate();
    TranslateForm(this);
}

TCxFilterFormF::~TCxFilterFormF()
{
    // The radio buttons are children of the dialog and still exist here; the base class deletes
    // them only after this body.
    FormDestroy();
}

// The mode buttons start as the last dialog left them, without running the search.
void TCxFilterFormF::FormCreate()
{
    const bool filter = LoadStringFromRegistry(RegistryCurrentUser, BrelmoxKey, ModeValue) == QLatin1String("1");
    (filter ? CRBFilter : CRBFind)->setChecked(true);
    // setChecked does not emit clicked, so connecting to clicked leaves the restored mode without
    // effect on the grid.
    connect(CRBFind, &QRadioButton::clicked, this, &TCxFilterFormF::SearchEditChange);
    connect(CRBFilter, &QRadioButton::clicked, this, &TCxFilterFormF::SearchEditChange);
}

void TCxFilterFormF::FormDestroy()
{
    // This runs inside the destructor, so a failed registry write must not throw past here; the
    // mode is then just not kept.
    try {
        SaveStringToRegistry(RegistryCurrentUser, BrelmoxKey, ModeValue,
                             CRBFilter->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const ERegistryException &) {
    }
}

void TCxFilterFormF::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TCxFilterFormF::FormShow()
{
    const Field *field = Grid ? Grid->FocusedField() : nullptr;
    setWindowTitle(TranslateText(QStringLiteral("{Поиск/фильтрация по полю} ")) +
                   (field ? Grid->ColumnCaption(field->FieldName()) : QString()));
}

void TCxFilterFormF::SearchEditChange()
{
    const Field *field = Grid ? Grid->FocusedField() : nullptr;
    if (!field)
        return;
    const QString name = field->FieldName();
    // The column's old condition goes first in both modes, so the new pattern never meets the one
    // from the previous keystroke.
    Grid->Filter().RemoveField(name);
    if (CRBFilter->isChecked()) {
        // Typing ab gives the pattern %ab%; empty text gives %%.
        Grid->Filter().Add(name, QLatin1Char('%') + SearchEdit->text() + QLatin1Char('%'));
        Grid->Filter().SetActive(true);
        Grid->ApplyFilter();
    } else {
        // Applied before the search so that rows hidden by the removed condition can be found.
        Grid->ApplyFilter();
        Grid->LocateText(name, SearchEdit->text());
    }
}

void TCxFilterFormF::ActionFindExecute()
{
    // setChecked emits no clicked, so the search has to be run by hand.
    CRBFind->setChecked(true);
    SearchEditChange();
}

void TCxFilterFormF::ActionFilterExecute()
{
    CRBFilter->setChecked(true);
    SearchEditChange();
}

// Enter and Escape close the dialog; a filter set stays.
void TCxFilterFormF::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: accept(); return;
    default: QDialog::keyPressEvent(event);
    }
}

void ShowGridFilterForm(DBGrid *Grid)
{
    TCxFilterFormF form(QApplication::activeWindow());
    form.Grid = Grid;
    form.exec();
}
