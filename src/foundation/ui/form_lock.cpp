/*
 * Disables a form's controls during work and enables them afterwards, with the nesting count and
 * the control names kept in a shared XML document. Locking and unlocking find their entry by the
 * form's name, so that name must not change between them.
 */
#include "foundation/ui/form_lock.h"

#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"

#include <QWidget>

namespace {

TXMLItem *LockEntry(QWidget *form)
{
    const QString name = form->objectName().isEmpty() ? QString::fromLatin1(form->metaObject()->className())
                                                       : form->objectName();
    return FormLockDoc().Root()->NamedItem(QStringLiteral("Enabled"))->NamedItem(name);
}

// Qt names the inner parts of its widgets "qt_...": they are not the form's controls.
bool IsControlOf(const QWidget *widget, const QWidget *form)
{
    return !widget->objectName().isEmpty() && !widget->objectName().startsWith(QLatin1String("qt_")) &&
           widget->window() == form;
}

} // namespace

TECXMLParser &FormLockDoc()
{
    static TECXMLParser document;
    return document;
}

void LockFormControls(QWidget *Form)
{
    TXMLItem *entry = LockEntry(Form);
    entry->SetAsInteger(entry->AsInteger() + 1);
    if (entry->Count() > 0)
        return;
    const QList<QWidget *> widgets = Form->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // A control disabled along with its parent carries WA_Disabled too; it is skipped and
        // comes back when the parent is enabled.
        if (!IsControlOf(widget, Form) || widget->testAttribute(Qt::WA_Disabled))
            continue;
        entry->New(widget->objectName());
        widget->setEnabled(false);
    }
}

void UnlockFormControls(QWidget *Form)
{
    TXMLItem *entry = LockEntry(Form);
    // After two locks the count goes 2, 1, 0 and the second unlock enables. An unlock at 0 gives
    // -1, passes the test and is set back to 0 below.
    entry->SetAsInteger(entry->AsInteger() - 1);
    if (entry->AsInteger() > 0)
        return;
    for (int i = 0; i < entry->Count(); ++i)
        if (auto *widget = Form->findChild<QWidget *>(entry->SubItems(i)->Name()))
            widget->setEnabled(true);
    entry->Clear();
    entry->SetAsInteger(0);
}
