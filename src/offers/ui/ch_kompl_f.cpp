/*
 * Drives a dialog with two lists: additions to put into orders (addkompl) and existing ones to
 * change or delete (changekompl). Both sets belong to the data module and reach the grids through
 * data sources. Editing an existing addition loads its position into curkompl, lays the planned
 * values over it and runs the calculation panel's own edit command. FChange decides where the
 * outcome of that command goes, so its routing is switched around the edit and put back to
 * spreading afterwards. The calculation panel is the global Ctrl, and without it the commands that
 * need it do nothing.
 */
#include "offers/ui/ch_kompl_f.h"

#include "data/dm/dm_f.h"
#include "foundation/ui/translate_form.h"
#include "foundation/ui/zk_dict_form_f.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_grid.h"
#include "pricing/pricing_panel.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>

namespace {

// Push buttons in a QDialog are auto-default unless told otherwise, and a focused one would then
// answer Enter. Turning this off leaves Enter to ButtonOK, which the constructor makes the
// default.
QPushButton *Button(QWidget *Parent, const QString &Name, const QString &Caption)
{
    auto *button = new QPushButton(Caption, Parent);
    button->setObjectName(Name);
    button->setAutoDefault(false);
    return button;
}

// Runs Work and shows its failure; the dialog stays open.
void Shown(const std::function<void()> &Work)
{
    try {
        Work();
    } catch (const Exception &error) {
        ShowError(error);
    }
}

} // namespace

// The order of the setup matters: the lists are created before the sources are bound to them, and
// the grids are bound before ShowColumns goes through their columns.
TChKomplF::TChKomplF(TDM &DM, QWidget *Parent)
    : QDialog(Parent)
    , FDM(DM)
    , FChange(DM)
    , FAddSource(new DataSource(this))
    , FChangeSource(new DataSource(this))
{
    setObjectName(QStringLiteral("ChKomplF"));
    setWindowTitle(QStringLiteral("{Изменить дополнения в заказе}"));
    resize(760, 460);
    auto *layout = new QVBoxLayout(this);
    PageControlKompl = new QTabWidget(this);
    PageControlKompl->setObjectName(QStringLiteral("PageControlKompl"));
    layout->addWidget(PageControlKompl, 1);

    TabSheet1 = new QWidget(PageControlKompl);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto *addPage = new QVBoxLayout(TabSheet1);
    GridAdd = new DBGrid(TabSheet1);
    GridAdd->setObjectName(QStringLiteral("GridAdd"));
    addPage->addWidget(GridAdd, 1);
    auto *addButtons = new QHBoxLayout;
    ButtonUnselectAdd = Button(TabSheet1, QStringLiteral("ButtonUnselectAdd"), QStringLiteral("{Снять все}"));
    ButtonSelectAdd = Button(TabSheet1, QStringLiteral("ButtonSelectAdd"), QStringLiteral("{Выделить все}"));
    addButtons->addWidget(ButtonUnselectAdd);
    addButtons->addWidget(ButtonSelectAdd);
    addButtons->addStretch(1);
    addPage->addLayout(addButtons);
    PageControlKompl->addTab(TabSheet1, QStringLiteral("{Добавить}"));

    TabSheet2 = new QWidget(PageControlKompl);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    auto *changePage = new QVBoxLayout(TabSheet2);
    GridChange = new DBGrid(TabSheet2);
    GridChange->setObjectName(QStringLiteral("GridChange"));
    changePage->addWidget(GridChange, 1);
    auto *changeButtons = new QHBoxLayout;
    ButtonUnselectChange = Button(TabSheet2, QStringLiteral("ButtonUnselectChange"), QStringLiteral("{Снять все}"));
    ButtonChange = Button(TabSheet2, QStringLiteral("ButtonChange"), QStringLiteral("{Редактировать}"));
    ButtonSelectChange = Button(TabSheet2, QStringLiteral("ButtonSelectChange"), QStringLiteral("{Выделить все}"));
    ButtonSwap = Button(TabSheet2, QStringLiteral("ButtonSwap"), QStringLiteral("{Заменить}"));
    ButtonSwapAll = Button(TabSheet2, QStringLiteral("ButtonSwapAll"), QStringLiteral("{Заменить все}"));
    for (QPushButton *button : {ButtonUnselectChange, ButtonChange, ButtonSelectChange, ButtonSwap, ButtonSwapAll})
        changeButtons->addWidget(button);
    changeButtons->addStretch(1);
    changePage->addLayout(changeButtons);
    PageControlKompl->addTab(TabSheet2, QStringLiteral("{Изменить} / {Удалить}"));

    auto *bottom = new QHBoxLayout;
    ButtonAdd = Button(this, QStringLiteral("ButtonAdd"), QStringLiteral("{Добавить дополнение}"));
    ButtonOK = Button(this, QStringLiteral("ButtonOK"), QStringLiteral("OK"));
    ButtonOK->setDefault(true);
    ButtonCancel = Button(this, QStringLiteral("ButtonCancel"), QStringLiteral("{Отмена}"));
    bottom->addWidget(ButtonAdd);
    bottom->addStretch(1);
    bottom->addWidget(ButtonOK);
    bottom->addWidget(ButtonCancel);
    layout->addLayout(bottom);

    // FormCreate
    FChange.CreateLists();
    FAddSource->SetDataSet(FDM.addkompl);
    FChangeSource->SetDataSet(FDM.changekompl);
    GridAdd->SetDataSource(FAddSource);
    GridChange->SetDataSource(FChangeSource);
    // The order of the names is also the order of the columns on screen; fields not named here are
    // hidden.
    ShowColumns(*GridAdd, {QStringLiteral("NO"), QStringLiteral("OK"), QStringLiteral("NOOffer"), QStringLiteral("NAME"),
                           QStringLiteral("CurDsc"), QStringLiteral("COL")});
    ShowColumns(*GridChange, {QStringLiteral("NO"), QStringLiteral("OK"), QStringLiteral("CH"), QStringLiteral("NOOffer"),
                              QStringLiteral("NAME"), QStringLiteral("CurDsc"), QStringLiteral("COL")});
    // The same field OK means "add" in the first list and "delete" in the second, hence the two
    // captions.
    GridAdd->SetColumnCaption(QStringLiteral("OK"), QStringLiteral("{Добавить}"));
    GridChange->SetColumnCaption(QStringLiteral("OK"), QStringLiteral("{Удалить}"));
    GridChange->SetColumnCaption(QStringLiteral("CH"), QStringLiteral("{Изменить}"));
    for (DBGrid *grid : {GridAdd, GridChange}) {
        grid->SetColumnCaption(QStringLiteral("NO"), QStringLiteral("№"));
        grid->SetColumnCaption(QStringLiteral("NOOffer"), QStringLiteral("{Заказ} - {позиция}"));
        grid->SetColumnCaption(QStringLiteral("NAME"), QStringLiteral("{Наименование}"));
        grid->SetColumnCaption(QStringLiteral("CurDsc"), QStringLiteral("{Описание}"));
        grid->SetColumnCaption(QStringLiteral("COL"), QStringLiteral("{Цвет}"));
    }
    PageControlKompl->setCurrentIndex(1);

    // Both pages share the two slots, and SetDel finds out from the current page which list is
    // meant.
    connect(ButtonUnselectAdd, &QPushButton::clicked, this, &TChKomplF::UnSelectAll);
    connect(ButtonSelectAdd, &QPushButton::clicked, this, &TChKomplF::SelectAll);
    connect(ButtonUnselectChange, &QPushButton::clicked, this, &TChKomplF::UnSelectAll);
    connect(ButtonSelectChange, &QPushButton::clicked, this, &TChKomplF::SelectAll);
    connect(ButtonChange, &QPushButton::clicked, this, [this] { Shown([this] { ChangeKompl(); }); });
    GridChange->SetOnCellDblClick([this](DBGrid &) { Shown([this] { ChangeKompl(); }); });
    connect(ButtonSwap, &QPushButton::clicked, this, [this] { Shown([this] { ButtonSwapClick(); }); });
    connect(ButtonSwapAll, &QPushButton::clicked, this, [this] { Shown([this] { ButtonSwapAllClick(); }); });
    connect(ButtonAdd, &QPushButton::clicked, this, [this] { Shown([this] { ButtonAddClick(); }); });
    // 1 is the value of QDialog::Accepted, so a caller can test the result of exec in the usual
    // way.
    connect(ButtonOK, &QPushButton::clicked, this, [this] { done(1); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last, when the tabs, buttons and column captions set above are there to be translated.
    TranslateForm(this);
}

// FChange is a member and still alive here, so the routing ends before the object behind it is
// destroyed.
TChKomplF::~TChKomplF()
{
    FChange.StopRouting();
}

// Hides the columns whose field is not in Names, ignoring case, then moves the named ones to the
// front. Going from left to right, a move takes its column from the right of those already placed,
// so they keep their places: NO goes to 0, then OK to 1, and so on.
void TChKomplF::ShowColumns(DBGrid &Grid, const QStringList &Names)
{
    for (int i = 0; i < Grid.ColumnCount(); ++i) {
        const QString name = Grid.ColumnField(i)->FieldName();
        Grid.SetColumnVisible(name, Names.contains(name, Qt::CaseInsensitive));
    }
    for (int i = 0; i < Names.size(); ++i)
        Grid.MoveColumn(Names.at(i), i);
}

// Runs at each show event, so the starting position is loaded again and the first page comes
// forward. A failure of the load is shown, and the dialog still opens.
void TChKomplF::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    Shown([this] { FormShow(); });
}

void TChKomplF::FormShow()
{
    // The position to load is the one FChange already holds, so its OID and CID have to be set
    // before the dialog is shown.
    FChange.LoadPosition(FChange.OID, FChange.CID);
    PageControlKompl->setCurrentIndex(0);
}

void TChKomplF::ButtonAddClick()
{
    if (Ctrl)
        Ctrl->BitBtnAddKomplClick(nullptr);
}

// Works on the current row of changekompl, which names an addition by order, position and number
// (OID, CID, NO). Swap calls it too, with the row in edit state and its new values not yet posted,
// and those values are what gets copied here.
void TChKomplF::ChangeKompl()
{
    DataSet &row = *FDM.changekompl;
    if (row.IsEmpty())
        return;
    // Made before the routing stops, so spreading comes back on the early returns below and when
    // something throws.
    const auto spreadAgain = qScopeGuard([this] { FChange.RouteToSpread(); });
    // Routing stays off during the load and the copying; it is turned to the change just before
    // the edit command.
    FChange.StopRouting();
    const int no = row.FieldByName(QStringLiteral("NO"))->AsInteger();
    FChange.LoadPosition(row.FieldByName(QStringLiteral("OID"))->AsInteger(),
                         row.FieldByName(QStringLiteral("CID"))->AsInteger());
    DataSet &additions = *FDM.curkompl;
    // NO counts from 1 and serves as the record number. With three additions in the position, 0
    // and 4 both end here.
    if (no < 1 || no > additions.RecordCount())
        return;
    additions.SetRecNo(no);
    // an addition no longer at its number is not edited
    if (additions.FieldByName(QStringLiteral("NO"))->AsInteger() != no)
        return;
    additions.Edit();
    // The planned values replace the loaded ones, so the editor opens on the plan and not on the
    // stored addition. Fields that are not of kind Data, and those the row does not have, are
    // passed over.
    for (const auto &field : additions.Fields()) {
        if (field->Kind() == FieldKind::Data && row.FindField(field->FieldName()))
            field->SetValue(row.FieldByName(field->FieldName())->Value());
    }
    // Has to precede Execute. The guard sets the routing back as soon as this method returns, so
    // the change route lasts just for the command.
    FChange.RouteToChange();
    if (Ctrl)
        Ctrl->Action(QStringLiteral("EditCurKomplA")).Execute();
}

// Asks once for a replacement from the catalogue, then passes it through ChangeKompl for the
// current row or for the matching rows of the list. Nothing changes when the list is empty or no
// replacement is chosen.
void TChKomplF::Swap(bool All)
{
    DataSet &rows = *FDM.changekompl;
    DataSet &catalogue = *FDM.kompl;
    if (rows.IsEmpty())
        return;
    TECXMLParser params;
    params.Root()->NamedItem(QStringLiteral("MainFilter"))->New()->SetText(QStringLiteral("NAME"));
    params.Root()->NamedItem(QStringLiteral("PIDFilter"))->SetText(QStringLiteral("PID"));
    const int kid = rows.FieldByName(QStringLiteral("KID"))->AsInteger();
    // Puts the catalogue on the present addition before the dictionary opens over it.
    catalogue.Locate(QStringLiteral("ID"), kid);
    const int chosen = ShowDictionary(FDM.komplcat, &catalogue, &params);
    // -1 means nothing was chosen. Otherwise the Locate is needed for its effect as well: MAT and
    // ZDESC are read below from the catalogue row it stops on.
    if (chosen == -1 || !catalogue.Locate(QStringLiteral("ID"), chosen))
        return;
    // The KID is compared with the one read before the choice. With kid 12 and chosen 30, rows
    // holding 12, 7 and 12 have the first and third treated and the second left alone. For a
    // single swap the test holds, since kid came from that same row.
    const auto treat = [&] {
        if (rows.FieldByName(QStringLiteral("KID"))->AsInteger() != kid)
            return;
        rows.Edit();
        rows.FieldByName(QStringLiteral("KID"))->SetAsInteger(chosen);
        rows.FieldByName(QStringLiteral("MAT"))->SetValue(catalogue.FieldByName(QStringLiteral("MAT"))->Value());
        rows.FieldByName(QStringLiteral("ZDESC"))->SetValue(catalogue.FieldByName(QStringLiteral("ZDESC"))->Value());
        ChangeKompl();
        // A row still in edit state after ChangeKompl gets its old KID, MAT and ZDESC back; a row
        // that has left that state keeps what it holds.
        if (rows.State() == DataSetState::Edit)
            rows.Cancel();
    };
    if (!All) {
        treat();
        return;
    }
    for (rows.First(); !rows.Eof(); rows.Next())
        treat();
}

void TChKomplF::ButtonSwapClick()
{
    Swap(false);
}

void TChKomplF::ButtonSwapAllClick()
{
    Swap(true);
}

// Page 0 stands for the list of new additions, the other page for the existing ones. SelectAll
// passes 1 and UnSelectAll 0.
void TChKomplF::SetDel(int Value)
{
    AdditionsChange::SetDel(PageControlKompl->currentIndex() == 0 ? *FDM.addkompl : *FDM.changekompl, Value);
}

void TChKomplF::SelectAll()
{
    SetDel(1);
}

void TChKomplF::UnSelectAll()
{
    SetDel(0);
}

void TChKomplF::DoLastCurKompl()
{
    FChange.SpreadLastAddition();
}

void TChKomplF::DoChangeKompl()
{
    FChange.TakeChangedAddition();
}
