// The catalogue editor's object maintenance and database services: the
// window asks, shows and refreshes; the work is done by the plain services.
#include "catalogue/catalogue_hooks.h"
#include "catalogue/link_buffer.h"
#include "catalogue/object_rules.h"
#include "catalogue/services/catalogue_conversion.h"
#include "catalogue/services/database_services.h"
#include "catalogue/services/object_maintenance.h"
#include "catalogue/ui/config_f.h"
#include "catalogue/ui/config_slots.h"
#include "catalogue/ui/edit_object_f.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/dm/dm_hooks.h"
#include "data/dmc/dmc.h"
#include "data/settings/client_folders.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/bvo_db_tree_view.h"
#include "foundation/ui/progress_f.h"
#include "foundation/ui/v_db_grid.h"
#include "foundation/utils/keyboard_state.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_statement.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/save_file_name.h"
#include "platform/ui/data_source.h"
#include "platform/whole_file.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Takes an untranslated key and answers true for OK alone; Cancel or another result of the dialog
// counts as a refusal.
bool Asked(const QString &Key, TMsgDlgType Type = TMsgDlgType::mtConfirmation)
{
    return MessageDlg(TranslateText(Key), Type, mbOK | mbCancel) == mrOk;
}

// Shows the text as given, so callers translate it first, unlike Asked, which translates its key
// itself.
void Inform(const QString &Text)
{
    MessageDlg(Text, TMsgDlgType::mtInformation, mbOK);
}

// Shorthand for columns the caller counts on: the result of FieldByName is dereferenced without a
// test. Where a column may be absent, as in CopyObjectAExecute, the code uses FindField and tests
// the pointer instead.
Field &F(DataSet &Data, const char *Name)
{
    return *Data.FieldByName(QString::fromLatin1(Name));
}

// The tables whose records name their objects, in the order they are set,
// with the log line of each.
struct ReferenceTable {
    // Key under which MakeLinksAExecute looks up the linking function in the RecordReferences
    // slot; a kind with no function there is logged and then passed over.
    const char *Kind;
    // A pointer to member, so the constant table needs no live TDMC; MakeLinksAExecute joins it to
    // DMC when it runs.
    DataSet *TDMC::*Data;
    const char *Line;
};
const ReferenceTable ReferenceTables[] = {
    {"kompl", &TDMC::kompl, "{Конвертация дополнений.}"},
    {"PaneTypes", &TDMC::PaneTypes, "{Конвертация стеклопакетов.}"},
    {"Profsys", &TDMC::Profsys, "{Конвертация профильных систем.}"},
    {"articuls", &TDMC::articuls, "{Конвертация основных профилей.}"},
    {"pricl", &TDMC::pricl, "{Конвертация спец. профилей.}"},
    {"Rassh", &TDMC::Rassh, "{Конвертация расширителей.}"},
    {"Furn", &TDMC::Furn, "{Конвертация фурнитур.}"},
    {"Inners", &TDMC::Inners, "{Конвертация шпроссов.}"},
};

// The folders the packing commands read: the program's and the client's.
PackedFileFolders PackingFolders()
{
    // Relative to the process's working directory, not to the folder of the executable: if the
    // working directory changes, the next call gives other folders.
    const QString start = QDir::currentPath() + QLatin1Char('/');
    const CatalogueHooks &hooks = CatalogueSessionHooks();
    // Without a ClientID hook the client counts as number 0.
    const QString client = ClientFolder(hooks.ClientID ? hooks.ClientID() : 0);
    return {start + QStringLiteral("REPORTS/"), start + QStringLiteral("SCRIPTS/"), client + QStringLiteral("reports/"),
            client + QStringLiteral("scripts/")};
}

// The report list's file name of a report, as the report host names it.
QString ReportFileName(int ReportID)
{
    DataSet &reports = *DMC->Reports;
    // A closed report list, an unknown ID and an empty name lead to the numbered default below, so
    // the caller gets a usable file name in those cases too.
    if (reports.Active()) {
        const QString name = reports.Lookup(QStringLiteral("ID"), ReportID, QStringLiteral("NAME")).toString();
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("BrelmoxReport_%1.fr3").arg(ReportID);
}

} // namespace

// Pairs the callbacks of a service log with the memo: the first clears it, the second adds a line.
// They capture the memo pointer, not the window, so a log may outlive this call but not the memo.
ServiceLog TConfigF::ServiceLogOf() const
{
    QPlainTextEdit *memo = Memo1;
    return {[memo] { memo->clear(); }, [memo](const QString &Line) { memo->appendPlainText(Line); }};
}

// Rereads the object lists after a service wrote to the database past them. Closed datasets are
// left closed, and the tree is rebuilt last so that it is drawn from refreshed folders.
void TConfigF::RefreshAfterService()
{
    for (DataSet *data : {DMC->goods, DMC->goods_copy, DMC->Links, DMC->goodcat})
        if (data->Active())
            data->Refresh();
    RebuildTree(BvoDBTreeView1);
}

// Has to run before BuildServiceButtons, which finds the actions by the names given here. The
// optional last argument tells whether the hook, slot or module a command depends on is present;
// it is worked out once, at this call, so a hook set later does not change it.
void TConfigF::AddServiceActions()
{
    const ConfigSlots &slots = CatalogueSlots();
    AddAction("CopyObjectA", "{Копировать}", [this] { CopyObjectAExecute(); }, bool(slots.EditObject));
    AddAction("CopyObjectsToBufA", "{Копировать в содержимое}", [this] { CopyObjectsToBufAExecute(); });
    AddAction("DeleteObjectsGA", "{Удалить выделенные}", [this] { DeleteObjectsGAExecute(); });
    AddAction("RenameObjectA", "{Редактировать}", [this] { RenameObjectAExecute(); });
    AddAction("DeleteDO", "{Исключить дубли объектов}", [this] { DeleteDOExecute(); });
    AddAction("MakeCHLObjectsA", "{Создать замены объектов}", [this] { MakeCHLObjectsAExecute(); });
    AddAction("MakeLinksA", "{Проставить ссылки на объекты}", [this] { MakeLinksAExecute(); },
              !slots.RecordReferences.isEmpty());
    AddAction("MakeArticulsA", "{Перезаписать основные профили}", [this] { MakeArticulsAExecute(); },
              bool(slots.SaveMainProfile));
    AddAction("TestGParamsA", "{Тест геометрических параметров}", [this] { TestGParamsAExecute(); });
    AddAction("Convert31A", "{Конвертировать в 3.1}", [this] { Convert31AExecute(); });
    AddAction("ClearBaseA", "{Очистить базу заказов}", [this] { ClearBaseAExecute(); });
    AddAction("ClearFormsA", "{Удалить формы из базы}", [this] { ClearFormsAExecute(); });
    AddAction("ClearScriptsA", "{Удалить скрипты из базы}", [this] { ClearScriptsAExecute(); });
    AddAction("ClearOptHistoryA", "{Очистить историю резок оптимизации}", [this] { ClearOptHistoryAExecute(); });
    AddAction("CompactFormsA", "{Упаковать формы в базу}", [this] { CompactFormsAExecute(); });
    AddAction("CompactScriptsA", "{Упаковать скрипты в базу}", [this] { CompactScriptsAExecute(); });
    AddAction("IncObnVerA", "{Увеличить номер обновления}", [this] { IncObnVerAExecute(); });
    AddAction("SetMinverA", "{Минимальная сборка - 000}", [this] { SetMinverAExecute(); });
    AddAction("MakeBackUpA", "{Резервная копия базы}", [this] { MakeBackUpAExecute(); });
    AddAction("SaveStandartReportA", "{Сохранить отчет}", [this] { SaveStandartReportAExecute(); },
              bool(CatalogueSessionHooks().ReportTemplate));
    AddAction("SaveInternalReportA", "{Сохранить встроенный отчет}", [this] { SaveInternalReportAExecute(); },
              DM != nullptr);
}

void TConfigF::BuildServiceButtons(QWidget *Service)
{

    // The service page: repairs of the catalogue on the left, the
    // databases' commands on the right, the log below.
    auto *columns = new QHBoxLayout;
    // Builds one column from a list of action names. A button is named after its action, DeleteDO
    // giving DeleteDOButton, and the stretch at the end keeps the buttons packed at the top.
    const auto column = [this, Service, columns](const char *Name, const QStringList &Actions) {
        auto *box = new QWidget(Service);
        box->setObjectName(QString::fromLatin1(Name));
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        for (const QString &name : Actions) {
            auto *button = new QToolButton(box);
            button->setObjectName(name + QStringLiteral("Button"));
            // The button takes its text and enabled state from the action and follows later
            // changes, which is how SetObnMinVer renames the button by touching the action alone.
            button->setDefaultAction(Action(name));
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            layout->addWidget(button);
        }
        layout->addStretch();
        // Equal stretch factors give the three columns the same share of the width.
        columns->addWidget(box, 1);
    };
    column("PanelServiceObjects", {QStringLiteral("DeleteDO"), QStringLiteral("MakeCHLObjectsA"),
                                   QStringLiteral("MakeLinksA"), QStringLiteral("MakeArticulsA"),
                                   QStringLiteral("Convert31A")});
    column("PanelServiceForms", {QStringLiteral("CompactFormsA"), QStringLiteral("ClearFormsA"),
                                 QStringLiteral("CompactScriptsA"), QStringLiteral("ClearScriptsA"),
                                 QStringLiteral("SaveStandartReportA"), QStringLiteral("SaveInternalReportA")});
    column("PanelServiceBases", {QStringLiteral("ClearBaseA"), QStringLiteral("ClearOptHistoryA"),
                                 QStringLiteral("IncObnVerA"), QStringLiteral("SetMinverA"),
                                 QStringLiteral("MakeBackUpA")});
    // Position 0 puts the columns above whatever the page's layout already holds.
    if (auto *layout = qobject_cast<QBoxLayout *>(Service->layout()))
        layout->insertLayout(0, columns);
    // Replaces the 000 in the action's caption with the stored minimum build, so the action must
    // exist by now.
    SetObnMinVer();
}

// --- objects -----------------------------------------------------------------

void TConfigF::CopyObjectAExecute()
{
    // Copies the current object into the editor's own datasets under a fresh number and lets the
    // user finish it there. The copy is put together in order: fields, content links, price row,
    // then the dialog. The list is reread at the end whatever the user chose.
    DataSet &list = *DMC->goods;
    if (list.IsEmpty())
        return;
    // Kept apart because the links and the prices are read by the source's number after the copy
    // has received its own.
    const int source = F(list, "ID").AsInteger();
    TEditObjectF editor(DMC->Module(), this);
    DataSet &copy = *editor.goods;
    copy.Append();
    // The number is drawn before the dialog opens, since the price row below is keyed by it.
    const int id = DMC->Module().ReserveGID(QStringLiteral("goods"));
    F(copy, "ID").SetAsInteger(id);
    for (int i = 0; i < list.Fields().Count(); ++i) {
        const Field *from = list.Fields().At(i);
        // The fresh ID must survive the loop, and a field of a kind other than Data is not a
        // stored column, so both are passed over.
        if (from->FieldName().compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0 ||
            from->Kind() != FieldKind::Data)
            continue;
        // Fields are matched by name, so one that the editor's dataset lacks is skipped. A null in
        // the source leaves the copy's field untouched instead of turning it into an empty text.
        if (Field *to = copy.FindField(from->FieldName()); to && !from->IsNull())
            to->SetAsString(from->AsString());
    }
    // Cleared after the loop, which has just copied it; done earlier, the source's value would
    // come back.
    if (Field *purchase = copy.FindField(QStringLiteral("GoodP_IN")))
        purchase->Clear();
    editor.LoadGood(-1);
    // The content comes along; substitutions stay with the source object.
    FbStatement links(DMC->Module().IBTransactionG(),
                      QStringLiteral("select g_id, params, confexpr, ztype, zrem, colors_id from links "
                                     "where g_pid = ? and (ztype = 0 or ztype is null) order by id"));
    links.SetParam(0, source);
    links.Execute();
    DataSet &content = *editor.Links;
    // Rows arrive in the order of their id, so the copied content keeps the sequence of the
    // source.
    while (links.Fetch()) {
        content.Append();
        F(content, "G_ID").SetValue(links.Value(0));
        F(content, "Params").SetValue(links.Value(1));
        F(content, "ConfExpr").SetValue(links.Value(2));
        // Column 3 of the query is not read: ztype there is 0 or null, and both become 0 in the
        // copy.
        F(content, "ZTYPE").SetAsInteger(0);
        F(content, "ZREM").SetValue(links.Value(4));
        F(content, "COLORS_ID").SetValue(links.Value(5));
        content.Post();
    }
    DataSet &prices = *editor.MatPrices;
    if (prices.Active()) {
        // The dataset may already hold a row for this number; editing it then avoids a second row
        // with the same ID.
        if (!prices.Locate(QStringLiteral("ID"), id)) {
            prices.Append();
            F(prices, "ID").SetAsInteger(id);
        } else {
            prices.Edit();
        }
        FbStatement amounts(DMC->Module().IBTransactionP(),
                            QStringLiteral("select c_id, m_id, p_in1, p_in2, p_in3, p_in1k, p_in2k, p_in3k "
                                           "from matprices where id = ?"));
        amounts.SetParam(0, source);
        amounts.Execute();
        if (amounts.Fetch()) {
            // The order must match the select list above, as both are walked by one index:
            // names[2] is P_IN1 and column 2 is p_in1. A null amount leaves the row's field as it
            // is.
            const char *names[] = {"C_ID", "M_ID", "P_IN1", "P_IN2", "P_IN3", "P_IN1K", "P_IN2K", "P_IN3K"};
            for (int i = 0; i < 8; ++i)
                if (!amounts.IsNull(i))
                    F(prices, names[i]).SetValue(amounts.Value(i));
        }
        amounts.Close();
        prices.Post();
    }
    editor.DecodePrice();
    editor.exec();
    // The result of exec is not used; the write is counted when the editor reports a save through
    // this flag.
    if (ObjectEditorSaved)
        CountWrite();
    DMC->GoodsSmartRefresh();
}

void TConfigF::CopyObjectsToBufAExecute()
{
    const QList<Bookmark> selected = VDBGrid1->SelectedRows();
    if (selected.isEmpty())
        return;
    DataSet &list = *DMC->goods;
    // Holding Shift adds the selection to what the buffer already holds; otherwise the selection
    // replaces it.
    QList<LinkBufferEntry> entries = IsShiftDown() ? ProgramLinkBuffer().Entries() : QList<LinkBufferEntry>();
    for (const Bookmark bookmark : selected) {
        // A row may have left the list since it was selected.
        if (!list.BookmarkValid(bookmark))
            continue;
        list.GotoBookmark(bookmark);
        // The list supplies the object's ID; the remaining parts of the entry start as zero and
        // empty texts.
        entries.append({F(list, "ID").AsInteger(), 0, QString(), QString(), QString()});
    }
    // Too many entries are refused whole: the buffer keeps what it held.
    ProgramLinkBuffer().Store(entries);
    Inform(TranslateText(QStringLiteral("{Выделенные строки скопированы в буфер.}")));
}

void TConfigF::DeleteObjectsGAExecute()
{
    // Without Ctrl the command ends silently, before the question is asked.
    if (!IsCtrlDown())
        return;
    if (!Asked(QStringLiteral("{Удалить выделенные объекты из базы?}"), TMsgDlgType::mtWarning))
        return;
    DataSet &list = *DMC->goods;
    // The numbers are gathered before the first deletion, because bookmarks point into a list that
    // the work changes.
    QList<int> ids;
    for (const Bookmark bookmark : VDBGrid1->SelectedRows())
        if (list.BookmarkValid(bookmark)) {
            list.GotoBookmark(bookmark);
            ids << F(list, "ID").AsInteger();
        }
    VDBGrid1->ClearSelectedRows();
    // The loop below processes events, so the window is disabled to keep a second command from
    // starting meanwhile.
    setEnabled(false);
    list.DisableControls();
    ProGressFF->Pr1->setMaximum(int(ids.size()));
    ProGressFF->Pr1->setValue(0);
    ProGressFF->show();
    // Runs on leaving the method by an exception too, so a failed deletion cannot leave the window
    // disabled or the progress window open.
    const auto restore = qScopeGuard([this, &list] {
        setEnabled(true);
        list.EnableControls();
        ProGressFF->hide();
        RefreshAfterService();
    });
    ObjectMaintenance objects(DMC->Module(), ServiceLogOf());
    bool warnings = true;
    // Deleting an owner frees its members for the next pass.
    for (bool deleted = true; deleted;) {
        // A further pass follows only if this one deletes something. With member B and its owner A
        // selected in that order, the first pass may refuse B and delete A, the second deletes B,
        // and a third without deletions ends the loop.
        deleted = false;
        ProGressFF->Pr1->setValue(0);
        for (const int id : ids) {
            if (DMC->DeleteGood(id, 0, warnings, false) > 0) {
                deleted = true;
                CountWrite();
            }
            ProGressFF->Pr1->setValue(ProGressFF->Pr1->value() + 1);
            ProGressFF->raise();
            // Lets the progress window repaint; mouse and keyboard events stay queued meanwhile.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        // Called once per pass, after the deletions that may have emptied a folder.
        objects.SweepEmptyFolders();
    }
}

void TConfigF::RenameObjectAExecute()
{
    // Edits the current folder, not an object: the record comes from ds_goodcat. The tree is
    // rebuilt even if the dialog was cancelled.
    DataSource &folders = *Source(QStringLiteral("ds_goodcat"));
    if (!folders.GetDataSet() || folders.GetDataSet()->IsEmpty())
        return;
    EditRecord(folders, QStringLiteral("goodcat"), 0, QStringLiteral("GoodcatPanel"));
    RebuildTree(BvoDBTreeView1);
}

void TConfigF::DeleteDOExecute(bool Sender)
{
    // Sender is true for a user's command; false skips the question and the closing message, so
    // that another operation can run this as one of its steps.
    if (Sender && !Asked(QStringLiteral("{Исключить дубли объектов?}")))
        return;
    DMC->goods->SetFiltered(false);
    ObjectMaintenance objects(DMC->Module(), ServiceLogOf());
    // Runs on leaving the method, so the lists are reread even when ExcludeDuplicates throws part
    // way.
    const auto refresh = qScopeGuard([this] { RefreshAfterService(); });
    if (objects.ExcludeDuplicates() > 0)
        CountWrite();
    if (Sender)
        Inform(OperationDoneText());
}

void TConfigF::MakeCHLObjectsAExecute(bool Sender)
{
    if (Sender && !Asked(QStringLiteral("{Создать правила замены объектов?}")))
        return;
    // The position identifies the suffix: entry 0 holds suffix 1 and entry 5 holds suffix 6.
    QStringList suffixes;
    for (int n = 1; n <= 6; ++n)
        suffixes << LaminationSuffix(n);
    QList<LaminationType> types;
    DataSet &lamination = *DMC->LamTypes;
    for (lamination.First(); !lamination.Eof(); lamination.Next())
        types.append({F(lamination, "CODE").AsInteger(), F(lamination, "NAME").AsString()});
    ObjectMaintenance objects(DMC->Module(), ServiceLogOf());
    // The list is left on the objects of type 1000, after the refresh that
    // would set the folder's filter.
    const auto refresh = qScopeGuard([this] {
        // Emptied so that the box does not show a text by which the list is no longer filtered.
        FilterEdit->clear();
        RefreshAfterService();
        DMC->goods->SetFilter(QStringLiteral("MAT_TYPE=1000"));
        DMC->goods->SetFiltered(true);
    });
    if (objects.CreateSubstitutionRules(suffixes, types) > 0)
        CountWrite();
    if (Sender)
        Inform(OperationDoneText());
}

void TConfigF::MakeLinksAExecute(bool Sender)
{
    if (Sender && !Asked(QStringLiteral("{Проставить ссылки на объекты?}")))
        return;
    const ServiceLog log = ServiceLogOf();
    // Convert31AExecute passes false from within a conversion, whose earlier log lines have to
    // stay.
    if (Sender)
        log.Reset();
    const ConfigSlots &slots = CatalogueSlots();
    for (const ReferenceTable &table : ReferenceTables) {
        log.Write(TranslateText(QString::fromUtf8(table.Line)));
        // A kind without an entry yields an empty function, which the test below catches.
        const auto link = slots.RecordReferences.value(QString::fromLatin1(table.Kind));
        DataSet &data = *(DMC->*table.Data);
        // With a filter on, the walk would miss the records it hides.
        data.SetFiltered(false);
        if (!link || !data.Active())
            continue;
        for (data.First(); !data.Eof(); data.Next()) {
            data.Edit();
            link(*this, data);
            // The linking function may post the record itself; an edit it leaves open is dropped
            // here, so its unposted changes do not reach the database.
            if (data.State() != DataSetState::Browse)
                data.Cancel();
            // Applied record by record and just where something changed, so an untouched record
            // causes no write and is not counted.
            if (data.ChangeCount() > 0) {
                data.ApplyUpdates(0);
                CountWrite();
            }
        }
    }
    log.Done();
    if (Sender)
        Inform(OperationDoneText());
}

void TConfigF::MakeArticulsAExecute()
{
    // Rewrites the main profiles by putting each in edit state and handing it to this slot;
    // without the slot there is nothing to run.
    const auto save = CatalogueSlots().SaveMainProfile;
    if (!save)
        return;
    const ServiceLog log = ServiceLogOf();
    log.Reset();
    log.Write(TranslateText(QStringLiteral("{Перезапись основных профилей.}")));
    DataSet &profiles = *DMC->articuls;
    for (profiles.First(); !profiles.Eof(); profiles.Next()) {
        log.Write(TranslateText(QStringLiteral("{Перезапись }")) + F(profiles, "ARTICUL").AsString());
        profiles.Edit();
        save(*this, profiles);
        if (profiles.State() != DataSetState::Browse)
            profiles.Cancel();
        // Counted per profile, whether or not the slot changed a value.
        CountWrite();
    }
    log.Write(TranslateText(QStringLiteral("{Завершено.}")));
}

void TConfigF::TestGParamsAExecute()
{
    DataSet &profiles = *DMC->articuls;
    // Reads without writing: six columns of each profile go into plain rows, which
    // TestGeometricParams compares. An empty report means that it found no differences.
    QList<MainProfileGeometry> rows;
    for (profiles.First(); !profiles.Eof(); profiles.Next())
        rows.append({F(profiles, "ARTICUL").AsString(), F(profiles, "PARENTTIP").AsInteger(), F(profiles, "W1").AsFloat(),
                     F(profiles, "W2").AsFloat(), F(profiles, "W5").AsFloat(), F(profiles, "W6").AsFloat()});
    // The walk leaves the cursor at the end, so it is put back on the first profile.
    profiles.First();
    const QString report = TestGeometricParams(rows);
    if (report.isEmpty())
        Inform(TranslateText(QStringLiteral("{Все параметры идентичны.}")));
    else
        MessageDlg(report, TMsgDlgType::mtWarning, mbOK);
}

void TConfigF::Convert31AExecute(bool Sender)
{
    if (Sender && !Asked(QStringLiteral("{Конвертировать базу данных из версии 3.0 в версию 3.1?}")))
        return;
    ObjectMaintenance objects(DMC->Module(), ServiceLogOf());
    CatalogueConversion::Options options;
    // The waybill list is included only when DM exists.
    options.WithWaybillList = DM != nullptr;
    // Passing false keeps the linking step from asking, clearing the log or showing its own
    // closing message.
    options.LinkRecordsToObjects = [this] { MakeLinksAExecute(false); };
    const auto refresh = qScopeGuard([this] { RefreshAfterService(); });
    // Counted before the run, so a conversion that fails half way still registers as a write.
    CountWrite();
    CatalogueConversion(objects, options).Run();
    if (DM && DM->othergoods->Active())
        DM->othergoods->Refresh();
    if (Sender)
        Inform(OperationDoneText());
}

bool TConfigF::MergeObject(const QString &N1, const QString &N2, const QString &U)
{
    ObjectMaintenance objects(DMC->Module(), ServiceLogOf());
    const bool merged = objects.MergeObject(N1, N2, U);
    // Counting and refreshing wait for a true result, as a refused merge leaves nothing new to
    // show.
    if (merged) {
        CountWrite();
        RefreshAfterService();
    }
    return merged;
}

bool TConfigF::RenameObject(const QString &N1, const QString &N2)
{
    // Works like MergeObject: nothing is counted or reread unless the service reports a rename.
    ObjectMaintenance objects(DMC->Module(), ServiceLogOf());
    const bool renamed = objects.RenameObject(N1, N2);
    if (renamed) {
        CountWrite();
        RefreshAfterService();
    }
    return renamed;
}

void TConfigF::MergeOrRename(const QString &N1, const QString &N2, const QString &U)
{
    ObjectMaintenance objects(DMC->Module(), ServiceLogOf());
    // No outcome is taken from this call, so the write is counted and the lists are reread in
    // either case.
    objects.MergeOrRename(N1, N2, U);
    CountWrite();
    RefreshAfterService();
}

// --- databases ---------------------------------------------------------------

void TConfigF::ClearBaseAExecute()
{
    if (!Asked(QStringLiteral("{Провести очистку базы данных заказов?}")))
        return;
    DatabaseServices services(DMC->Module(), ServiceLogOf());
    // The wipe takes Shift and three answers, the last one a refusal.
    if (IsShiftDown() && Asked(QStringLiteral("{Очистить базу от заказов и партий?}"), TMsgDlgType::mtWarning) &&
        Asked(QStringLiteral("{Данные будут удалены безвозвратно?}"), TMsgDlgType::mtWarning) &&
        !Asked(QStringLiteral("{Выберите Отмена для удаления заказов и партий?}"), TMsgDlgType::mtWarning))
        services.WipeOrders();
    // Runs with or without the wipe above: backing out of one of its questions drops the wipe, not
    // the cleaning already agreed to.
    services.CleanOrders();
    Inform(OperationDoneText());
}

namespace {

// Keeps an open userparams dataset in step after stored forms or scripts have changed; a closed
// one stays closed.
void RefreshStoredFiles()
{
    if (DM && DM->userparams->Active())
        DM->userparams->Refresh();
}

} // namespace

void TConfigF::ClearFormsAExecute()
{
    if (!Asked(QStringLiteral("{Удалить формы из базы данных?}")))
        return;
    const auto refresh = qScopeGuard(RefreshStoredFiles);
    // True selects the forms; ClearScriptsAExecute passes false for the scripts.
    DatabaseServices(DMC->Module(), ServiceLogOf()).ClearStoredFiles(true);
    Inform(OperationDoneText());
}

void TConfigF::ClearScriptsAExecute()
{
    if (!Asked(QStringLiteral("{Удалить скрипты из базы данных?}")))
        return;
    const auto refresh = qScopeGuard(RefreshStoredFiles);
    DatabaseServices(DMC->Module(), ServiceLogOf()).ClearStoredFiles(false);
    Inform(OperationDoneText());
}

void TConfigF::ClearOptHistoryAExecute()
{
    if (!Asked(QStringLiteral("{Провести очистку истории резок партий?}")))
        return;
    DatabaseServices(DMC->Module(), ServiceLogOf()).ClearOptHistory();
    Inform(OperationDoneText());
}

void TConfigF::CompactFormsAExecute()
{
    // Shift first offers the BaseReportPath item for editing, starting from the program's reports
    // folder when it is empty. Cancelling leaves the item's text as it was, and the packing
    // follows either way.
    if (IsShiftDown() && DM) {
        TXMLItem *item = DM->GlobalConfigDoc().Root()->NamedItem(QStringLiteral("BaseReportPath"));
        QString path = item->Text();
        if (path.isEmpty())
            path = PackingFolders().Reports;
        if (InputQuery(QString(), QString(), path))
            item->SetText(path);
    }
    const auto refresh = qScopeGuard(RefreshStoredFiles);
    // ReportFileName is passed as a function, so the service can turn a report's number into a
    // file name itself.
    DatabaseServices(DMC->Module(), ServiceLogOf()).CompactForms(PackingFolders(), ReportFileName);
    Inform(OperationDoneText());
}

void TConfigF::CompactScriptsAExecute()
{
    if (!Asked(QStringLiteral("{Упаковать скрипты в базу данных?}")))
        return;
    const auto refresh = qScopeGuard(RefreshStoredFiles);
    DatabaseServices(DMC->Module(), ServiceLogOf()).CompactScripts(PackingFolders());
    Inform(OperationDoneText());
}

void TConfigF::LoadRep(int ID, const QString &FileName)
{
    // Loads a file for a known ID with no question or message of its own. An exception from the
    // service skips the refresh.
    DatabaseServices(DMC->Module(), ServiceLogOf()).LoadRep(ID, FileName, PackingFolders());
    RefreshStoredFiles();
}

void TConfigF::LoadScript(int ID, const QString &FileName)
{
    // Same course as LoadRep, for a script.
    DatabaseServices(DMC->Module(), ServiceLogOf()).LoadScript(ID, FileName, PackingFolders());
    RefreshStoredFiles();
}

void TConfigF::IncObnVerAExecute()
{
    DatabaseServices services(DMC->Module(), ServiceLogOf());
    // Offers the stored number plus one, 42 after 41, but the user may type another.
    QString typed = QString::number(services.UpdateNumber() + 1);
    if (!InputQuery(TranslateText(QStringLiteral("{Ввод номера обновления}")),
                    TranslateText(QStringLiteral("{Введите номер обновления}")), typed))
        return;
    services.SetUpdateNumber(typed, QDateTime::currentDateTime());
    // The labels hook is optional, so it is tested before the call.
    if (TDM::Hooks().SetObnLabels)
        TDM::Hooks().SetObnLabels();
    Inform(OperationDoneText());
}

void TConfigF::SetMinverAExecute()
{
    const CatalogueHooks &hooks = CatalogueSessionHooks();
    // Offers the program's own build as the new minimum, or 0 when no hook reports it.
    QString typed = QString::number(hooks.ProgramBuild ? hooks.ProgramBuild() : 0);
    if (!InputQuery(TranslateText(QStringLiteral("{Ввод номера сборки}")),
                    TranslateText(QStringLiteral("{Введите номер сборки}")), typed))
        return;
    DatabaseServices(DMC->Module(), ServiceLogOf()).SetMinimumBuild(typed);
    SetObnMinVer();
}

void TConfigF::SetObnMinVer()
{
    // Shows what the database holds rather than what was typed; with nothing stored the caption
    // ends in 000.
    const QString build = DatabaseServices(DMC->Module(), ServiceLogOf()).MinimumBuild();
    Action(QStringLiteral("SetMinverA"))
        ->setText(TranslateText(QStringLiteral("{Минимальная сборка - }")) + (build.isEmpty() ? QStringLiteral("000") : build));
}

void TConfigF::MakeBackUpAExecute()
{
    if (!Asked(QStringLiteral("{Создать резервную копию базы?}")))
        return;
    // Settings still waiting in the window are applied first, so that the backup contains them.
    BtnApplyClick();
    DatabaseServices(DMC->Module(), ServiceLogOf()).MakeBackup(DMC->Module().GetServerTime());
    Inform(TranslateText(QStringLiteral("{Резервное копирование выполнено!}")));
}

namespace {

// The save question, opening in the client's template folder when it exists,
// else in the program's reports folder: where the report host looks for them.
QString TemplateFileName(const QString &Name)
{
    const PackedFileFolders folders = PackingFolders();
    QString folder = folders.ClientReports;
    // Only the fallback folder is created when missing; the client's folder is used if it is
    // already there.
    if (!QDir(folder).exists()) {
        folder = folders.Reports;
        QDir().mkpath(folder);
    }
    return GetFileNameForSave(QStringLiteral("*.fr3"), TranslateText(QStringLiteral("{Шаблоны отчетов}")),
                              folder + Name);
}

} // namespace

void TConfigF::SaveStandartReportAExecute()
{
    DataSet &reports = *DMC->Reports;
    const auto templateOf = CatalogueSessionHooks().ReportTemplate;
    // The action needs the template hook and a current report with a positive ID; otherwise it
    // ends without a message.
    if (!templateOf || !reports.Active() || reports.IsEmpty() || F(reports, "ID").AsInteger() <= 0)
        return;
    const QString file = TemplateFileName(F(reports, "NAME").AsString());
    // An empty name means that no file was chosen, so nothing is written.
    if (!file.isEmpty())
        SaveWholeFile(file, templateOf(F(reports, "ID").AsInteger()));
}

void TConfigF::SaveInternalReportAExecute()
{
    if (!DM || !DM->IntReports->Active() || DM->IntReports->IsEmpty())
        return;
    DataSet &reports = *DM->IntReports;
    const QString file = TemplateFileName(F(reports, "NAME").AsString());
    // The field's bytes go to the file as they are, without conversion to text.
    if (!file.isEmpty())
        SaveWholeFile(file, F(reports, "REPORT").AsBytes());
}
