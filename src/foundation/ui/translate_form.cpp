/*
 * Translates a form's texts in place and keeps some of the originals. TranslateForm walks the
 * owner's children and handles each by its type; the window title and the texts of named labels
 * and actions first go into a shared XML store under the form's name, from which RestoreFormTexts
 * puts them back. Other texts, such as those of buttons, tabs and headers, are translated without
 * being kept. TranslateForm sees only the children that exist when it is called, so it belongs
 * after the form is built.
 */
#include "foundation/ui/translate_form.h"

#include "foundation/lang/translate_data_set.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

namespace {

const QString CaptionItem = QStringLiteral("Caption");
const QString LabelTextItem = QStringLiteral("LabelText");
const QString ActionTextItem = QStringLiteral("ActionText");

// This name is the form's key in the store, so it must be the same when the texts are kept and
// when they are restored.
QString FormName(const QObject *form)
{
    return form->objectName().isEmpty() ? QString::fromLatin1(form->metaObject()->className())
                                         : form->objectName();
}

// Calls set with the translation only when it differs, so texts without keys
// and texts that Qt derives from others (an action's tool tip follows its
// text) are left alone.
template <typename Setter>
void Translate(const QString &text, Setter set)
{
    const QString translated = TranslateText(text);
    if (translated != text)
        set(translated);
}

// Keeps the untranslated text of a named object under group/name; objects
// without a name cannot be found again, so theirs is not kept.
void Keep(TXMLItem *form, const QString &group, const QObject *object, const QString &text)
{
    if (!object->objectName().isEmpty())
        form->NamedItem(group)->NamedItem(object->objectName())->SetText(text);
}

void TranslateHeaders(QAbstractItemView *view)
{
    QAbstractItemModel *model = view->model();
    if (!model)
        return;
    for (int column = 0; column < model->columnCount(); ++column)
        Translate(model->headerData(column, Qt::Horizontal).toString(),
                  [&](const QString &text) { model->setHeaderData(column, Qt::Horizontal, text); });
}

void TranslateWidget(QWidget *widget, TXMLItem *form)
{
    Translate(widget->toolTip(), [&](const QString &text) { widget->setToolTip(text); });
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        // Keeping comes before translating, or the store would hold the translation instead of the
        // original.
        Keep(form, LabelTextItem, label, label->text());
        Translate(label->text(), [&](const QString &text) { label->setText(text); });
    } else if (auto *box = qobject_cast<QGroupBox *>(widget)) {
        Translate(box->title(), [&](const QString &text) { box->setTitle(text); });
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        auto *tool = qobject_cast<QToolButton *>(button);
        // A tool button with a default action takes its text from that action, so the text is
        // changed on the action and not here.
        if (!tool || !tool->defaultAction())
            Translate(button->text(), [&](const QString &text) { button->setText(text); });
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        for (int i = 0; i < combo->count(); ++i)
            Translate(combo->itemText(i), [&](const QString &text) { combo->setItemText(i, text); });
    } else if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
        for (int i = 0; i < tabs->count(); ++i)
            Translate(tabs->tabText(i), [&](const QString &text) { tabs->setTabText(i, text); });
    } else if (qobject_cast<QTableView *>(widget) || qobject_cast<QTreeView *>(widget)) {
        TranslateHeaders(static_cast<QAbstractItemView *>(widget));
    }
}

void TranslateAction(QAction *action, TXMLItem *form)
{
    Keep(form, ActionTextItem, action, action->text());
    // The text goes before the tool tip: an action without a tip of its own derives it from the
    // text, so the tip read next already follows the new text. In the other order setToolTip would
    // fix the tip and it would stop following.
    Translate(action->text(), [&](const QString &text) { action->setText(text); });
    Translate(action->toolTip(), [&](const QString &text) { action->setToolTip(text); });
}

} // namespace

TECXMLParser &FormTextsStore()
{
    static TECXMLParser store;
    return store;
}

// The texts shown at the call are kept as the originals, so a form that is already translated
// needs RestoreFormTexts before it is translated again.
void TranslateForm(QObject *owner)
{
    TXMLItem *form = FormTextsStore().Root()->NamedItem(FormName(owner));
    // An owner that is not a widget has no title to translate, but its actions and data sets are
    // still handled below.
    if (auto *window = qobject_cast<QWidget *>(owner)) {
        form->NamedItem(CaptionItem)->SetText(window->windowTitle());
        Translate(window->windowTitle(), [&](const QString &text) { window->setWindowTitle(text); });
    }
    const QList<QObject *> objects = owner->findChildren<QObject *>();
    for (QObject *object : objects) {
        if (auto *widget = qobject_cast<QWidget *>(object))
            TranslateWidget(widget, form);
        else if (auto *action = qobject_cast<QAction *>(object))
            TranslateAction(action, form);
        else if (auto *dataSet = qobject_cast<DataSet *>(object))
            TranslateDataSetTexts(*dataSet);
    }
}

void RestoreFormTexts(QWidget *form)
{
    TXMLItem *root = FormTextsStore().Root();
    // A form that was not translated before has no entry and keeps its texts as they are.
    const int index = root->IndexOfName(FormName(form));
    if (index < 0)
        return;
    TXMLItem *kept = root->SubItems(index);
    form->setWindowTitle(kept->NamedItem(CaptionItem)->Text());
    TXMLItem *labels = kept->NamedItem(LabelTextItem);
    // Objects are looked up by name and type, so an entry whose label no longer exists is passed
    // over.
    for (int i = 0; i < labels->Count(); ++i)
        if (auto *label = form->findChild<QLabel *>(labels->SubItems(i)->Name()))
            label->setText(labels->SubItems(i)->Text());
    TXMLItem *actions = kept->NamedItem(ActionTextItem);
    for (int i = 0; i < actions->Count(); ++i)
        if (auto *action = form->findChild<QAction *>(actions->SubItems(i)->Name()))
            action->setText(actions->SubItems(i)->Text());
}
