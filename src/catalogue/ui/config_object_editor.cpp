// What the catalogue window offers the object editor, and the editor's
// place in the window's slots.
#include "catalogue/goods_tree.h"
#include "catalogue/object_rules.h"
#include "catalogue/ui/config_f.h"
#include "catalogue/ui/config_slots.h"
#include "catalogue/ui/edit_object_f.h"
#include "data/dmc/dmc.h"
#include "foundation/ui/v_db_grid.h"
#include "foundation/utils/keyboard_state.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace {

// A value of the catalogue through the window's query set.
QString ObjectParams(int ID)
{
    // This query set is shared with LinksOf, so it is closed before the new text is set, and the
    // value is copied out before it is closed again. A caller must not be reading from it
    // meanwhile.
    DataSet &query = *DMC->wq;
    query.Close();
    query.SetCommandText(QStringLiteral("select params from goods where id=:id"));
    query.ClearParams();
    query.SetParam(QStringLiteral("id"), ID);
    query.Open();
    // An ID without a record gives an empty string, the same as an object with empty params.
    const QString params = query.IsEmpty() ? QString() : query.Fields().At(0)->AsString();
    query.Close();
    return params;
}

// Every link of the object whose member exists, content and substitutions.
QList<ContentLink> LinksOf(int ID)
{
    // The whole result is read into a list and the query closed before returning, so a caller
    // walking the list can call this again for a member.
    DataSet &query = *DMC->wq;
    query.Close();
    query.SetCommandText(QStringLiteral(
        "select l.g_id, g.mat_name, l.params, l.confexpr, l.ztype from links l join goods g on g.id=l.g_id "
        "where l.g_pid=:id order by l.id"));
    query.ClearParams();
    query.SetParam(QStringLiteral("id"), ID);
    query.Open();
    QList<ContentLink> links;
    // Fields are taken by position, so At(0) to At(4) must follow the order of the select list.
    for (query.First(); !query.Eof(); query.Next())
        links.append({query.Fields().At(0)->AsInteger(), query.Fields().At(1)->AsString(),
                      query.Fields().At(2)->AsString(), query.Fields().At(3)->AsString(),
                      query.Fields().At(4)->AsInteger()});
    query.Close();
    return links;
}

// The editor on the object, or on a new one, shown modally.
void ShowObjectEditor(TConfigF &Window, int ID)
{
    // The editor lives on the stack and is gone before its parent window. An ID of 0 stands for a
    // new object, as in EditNewObject.
    TEditObjectF editor(DMC->Module(), &Window);
    editor.LoadGood(ID);
    // Holding Shift opens the editor maximized on its links page.
    if (IsShiftDown()) {
        editor.setWindowState(Qt::WindowMaximized);
        editor.ShowLinksTab(false);
        editor.PageControl1->setCurrentWidget(editor.PageControl1->findChild<QWidget *>(QStringLiteral("TabSheetLinks")));
    }
    editor.exec();
}

} // namespace

// The field is found by name, so number 3 reads LP3; a number without a field gives an empty
// suffix.
QString TConfigF::LaminationSuffix(int Number) const
{
    const auto *edit = findChild<QLineEdit *>(QStringLiteral("LP") + QString::number(Number));
    return edit ? edit->text() : QString();
}

QStringList TConfigF::ConditionTemplates() const
{
    const auto *memo = findChild<QPlainTextEdit *>(QStringLiteral("MemoConfTemplates"));
    if (!memo)
        return {};
    QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    // Only fully empty lines are dropped; a line of spaces stays a template.
    lines.removeAll(QString());
    return lines;
}

// Does nothing until RegisterObjectEditor has filled the slot.
void TConfigF::EditObjectOf(int ID)
{
    if (CatalogueSlots().EditObject)
        CatalogueSlots().EditObject(*this, ID);
}

void TConfigF::CheckParams(int ChildID, int OwnerID, const QString &ChildParams, const QString &OwnerParams,
                           const QString &LinkParams, int)
{
    // The leading colons choose the free function; without them the name would mean this method.
    // ObjectParams is passed so that the check can read the params of further objects by ID.
    const ParamCheckResult result = ::CheckParams(ChildID, OwnerID, ChildParams, OwnerParams, LinkParams, ObjectParams);
    if (result.Failed)
        MessageDlg(result.Report, TMsgDlgType::mtError, mbOK);
}

// Builds one tree with a top node for each selected object and shows it at the end. The list is
// left on the last row visited.
void TConfigF::TreeAExecute()
{
    TECXMLParser tree;
    DataSet &objects = *DMC->goods;
    for (const Bookmark bookmark : VDBGrid1->SelectedRows()) {
        // A selected row may no longer exist, so its bookmark is tested before the jump.
        if (!objects.BookmarkValid(bookmark))
            continue;
        objects.GotoBookmark(bookmark);
        TXMLItem *node = tree.Root()->New(objects.FieldByName(QStringLiteral("MAT_NAME"))->AsString());
        node->SetText(objects.FieldByName(QStringLiteral("Params"))->AsString());
        // LinksOf reads through the separate query set, so goods stays on the selected object
        // while its links are followed.
        UpdateGoodsTree(*node, objects.FieldByName(QStringLiteral("ID"))->AsInteger(), LinksOf);
    }
    tree.Show();
}

void RegisterObjectEditor()
{
    ConfigSlots &slots = CatalogueSlots();
    slots.EditObject = ShowObjectEditor;
    // The list's current object becomes the new object's model, then leaves
    // the list unchanged.
    slots.EditNewObject = [](TConfigF &Window) {
        DataSet &list = *DMC->goods;
        const QStringList copied = {QStringLiteral("MAT_NAME"), QStringLiteral("Params"), QStringLiteral("Mat_type"),
                                    QStringLiteral("MAT_EXPR")};
        // The values are read before the Cancel below, which would throw away what is typed in an
        // unfinished edit. An empty list gives null values.
        QVariantList values;
        for (const QString &name : copied)
            values << (list.IsEmpty() ? QVariant() : list.FieldByName(name)->Value());
        if (list.State() != DataSetState::Browse)
            list.Cancel();
        TEditObjectF editor(DMC->Module(), &Window);
        editor.LoadGood(0);
        // The fields are set only after LoadGood(0) has prepared the new record; values[i] belongs
        // to copied[i].
        for (int i = 0; i < copied.size(); ++i)
            editor.goods->FieldByName(copied[i])->SetValue(values[i]);
        editor.exec();
    };
    slots.Commands.insert(QStringLiteral("TreeA"), [](TConfigF &Window) { Window.TreeAExecute(); });
    slots.Commands.insert(QStringLiteral("CopyObjectA"), [](TConfigF &Window) { Window.CopyObjectAExecute(); });
}
