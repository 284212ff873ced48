/*
 * Runs an incremental search over one field: each edit passes the whole text to Locate on the
 * caller's data set, so closing the window leaves the record where the last match put it. The data
 * set is held by reference and must outlive the window.
 */
#include "foundation/ui/find_key_f.h"

#include "foundation/ui/translate_form.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

TFindKeyf::TFindKeyf(DataSet &dataSet, const QString &fieldName, QWidget *parent)
    : QDialog(parent)
    , FDataSet(dataSet)
    , FFieldName(fieldName)
{
    setObjectName(QStringLiteral("FindKeyf"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Edit1);
    setMinimumWidth(300);
    connect(Edit1, &QLineEdit::textChanged, this, &TFindKeyf::Edit1Change);
    TranslateForm(this);
}

void TFindKeyf::Edit1Change()
{
    try {
        FDataSet.Locate(FFieldName, Edit1->text(), LocateOption::CaseInsensitive | LocateOption::PartialKey);
    } catch (const Exception &) {
        // Searching goes on with the next character.
    }
}

// QDialog sends both Escape and the title bar's close button here, so either way out ends as
// accepted.
void TFindKeyf::reject()
{
    accept();
}

void FindKeyInField(DataSet &dataSet, const QString &fieldName, const QString &caption)
{
    TFindKeyf form(dataSet, fieldName, QApplication::activeWindow());
    form.setWindowTitle(QStringLiteral("Поиск по полю ") + caption);
    form.exec();
}
