/*
 * Shows the outcome of a cutting check beside the input it was made for: sheets with the number
 * used, parts with the pieces cut and left. The constructor copies both into in-memory data sets,
 * which feed two read-only grids. ReportResult and BitBtn2Click later walk the cuts set rather
 * than the check, so its rows must stay as filled. The button writes the remaining quantities back
 * into the caller's input.
 */
#include "production/ui/det_info_f.h"

#include "production/ui/named.h"

#include "foundation/lang/translation.h"
#include "foundation/ui/translate_form.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_grid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A hidden column still exists as a field and can be read by name.
struct DetailColumn {
    const char *Name;
    FieldType Type;
    const char *Label; // nullptr: hidden
};

// The field definitions must be complete before CreateDataSet, and the Field objects that carry
// visibility and label are looked up after it, hence two passes over the columns.
DataSet *MakeSet(const char *Name, std::initializer_list<DetailColumn> Columns, QObject *Owner)
{
    auto *set = new DataSet(Owner);
    set->SetName(QLatin1String(Name));
    for (const DetailColumn &column : Columns)
        set->FieldDefs().Add(QLatin1String(column.Name), column.Type);
    set->CreateDataSet();
    for (const DetailColumn &column : Columns) {
        Field *field = set->FieldByName(QLatin1String(column.Name));
        field->SetVisible(column.Label != nullptr);
        if (column.Label)
            field->SetDisplayLabel(QString::fromUtf8(column.Label));
    }
    return set;
}

DBGrid *Grid(const char *Name, DataSet *Set, QObject *Owner, QWidget *Parent)
{
    auto *source = new DataSource(Owner);
    source->SetDataSet(Set);
    auto *grid = new DBGrid(Parent);
    grid->setObjectName(QLatin1String(Name));
    grid->SetDataSource(source);
    grid->SetReadOnly(true);
    return grid;
}

// Adding Content to the layout moves it from the dialog into the box, which then owns it.
QGroupBox *Titled(const QString &Title, QWidget *Content, QWidget *Parent)
{
    auto *box = new QGroupBox(Title, Parent);
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(Content);
    return box;
}

} // namespace

// Input is held by reference and changed by BitBtn2Click, so it must outlive the dialog. Members
// are initialised in the order the class declares them, so panes and cuts have to be declared
// before the grids that take them.
TDetInfoF::TDetInfoF(CutInput &Input, const RealWaste::CutCheck &Check, QWidget *Parent)
    : QDialog(Parent)
    , panes(MakeSet("panes",
          {{"ID", FieldType::Integer, nullptr}, {"X", FieldType::Integer, "Длина, мм"},
              {"Y", FieldType::Integer, "Ширина, мм"}, {"ZQTY", FieldType::Integer, "Использовано"}},
          this))
    , cuts(MakeSet("cuts",
          {{"DrawNo", FieldType::Integer, "№"}, {"ID", FieldType::Integer, nullptr},
              {"X", FieldType::Float, "Длина, мм"}, {"Y", FieldType::Float, "Ширина, мм"},
              {"ZQTY", FieldType::Integer, "Раскроено"}, {"ZQTYO", FieldType::Float, "Осталось"}},
          this))
    , GridPanes(Grid("GridPanes", panes, this, this))
    , GridCuts(Grid("GridCuts", cuts, this, this))
    , BitBtn2(Named<QPushButton>("BitBtn2", QStringLiteral("Убрать раскроенные детали из списка"), this))
    , BitBtnOk(Named<QPushButton>("BitBtnOk", QStringLiteral("Ok"), this))
    , BitBtnCancel(Named<QPushButton>("BitBtnCancel", QStringLiteral("Cancel"), this))
    , FInput(Input)
    , FUnknownSheets(Check.UnknownSheets)
{
    setObjectName(QStringLiteral("DetInfoF"));
    setWindowTitle(QStringLiteral("Детальная информация о раскрое"));
    resize(860, 420);
    auto *grids = new QHBoxLayout;
    grids->addWidget(Titled(QStringLiteral("Листы"), GridPanes, this), 2);
    grids->addWidget(Titled(QStringLiteral("Детали"), GridCuts, this), 3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    buttons->addWidget(BitBtnOk);
    buttons->addWidget(BitBtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grids, 1);
    layout->addLayout(buttons);
    connect(BitBtn2, &QPushButton::clicked, this, &TDetInfoF::BitBtn2Click);
    connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    FillPanes(Check);
    FillCuts(Check);
    // Stands after the filling and before the sizing, so the widths are measured on the final rows
    // and texts.
    TranslateForm(this);
    // Both grids show every column: what is left matters most and stands last.
    for (DBGrid *grid : {GridPanes, GridCuts})
        grid->SizeVisibleColumnsToContents();
}

// SheetsUsed runs parallel to FInput.Sheets: entry i counts the uses of sheet i, so both must have
// the same length and order.
void TDetInfoF::FillPanes(const RealWaste::CutCheck &Check)
{
    for (size_t i = 0; i < FInput.Sheets.size(); ++i) {
        const CutSheetRow &sheet = FInput.Sheets[i];
        panes->Append();
        panes->FieldByName(QStringLiteral("ID"))->SetAsInteger(sheet.ID);
        panes->FieldByName(QStringLiteral("X"))->SetAsInteger(sheet.X);
        panes->FieldByName(QStringLiteral("Y"))->SetAsInteger(sheet.Y);
        panes->FieldByName(QStringLiteral("ZQTY"))->SetAsInteger(Check.SheetsUsed.at(i));
        panes->Post();
    }
    // Appending leaves the cursor on the last row; this puts the grid back at the top.
    panes->First();
}

void TDetInfoF::FillCuts(const RealWaste::CutCheck &Check)
{
    for (size_t i = 0; i < FInput.Parts.size(); ++i) {
        const CutPartRow &part = FInput.Parts[i];
        cuts->Append();
        cuts->FieldByName(QStringLiteral("DrawNo"))->SetAsInteger(part.DrawNo);
        cuts->FieldByName(QStringLiteral("ID"))->SetAsInteger(part.ID);
        cuts->FieldByName(QStringLiteral("X"))->SetAsFloat(part.X);
        cuts->FieldByName(QStringLiteral("Y"))->SetAsFloat(part.Y);
        cuts->FieldByName(QStringLiteral("ZQTY"))->SetAsInteger(Check.PiecesCut.at(i));
        // Zero is left unset, so a figure stands out where something is wrong: 2 means two pieces
        // still to cut, -1 one piece too many.
        if (Check.PiecesLeft.at(i) != 0)
            cuts->FieldByName(QStringLiteral("ZQTYO"))->SetAsFloat(Check.PiecesLeft.at(i));
        cuts->Post();
    }
    cuts->First();
}

// Returns true when no part is left uncut, and raises when more was cut than required. Unknown
// sheets get one message each but do not change the result.
bool TDetInfoF::ReportResult()
{
    for (const QString &sheet : FUnknownSheets)
        MessageDlg(
            FillPlaceholders(
                TranslateText(QStringLiteral("{Лист %s результата раскроя не найден в списке листов!}")), {sheet}),
            TMsgDlgType::mtError, mbOK);
    bool missing = false;
    bool excess = false;
    // The whole list is scanned before anything is said, as both cases can occur at once: with 2
    // left on one part and -1 on another, the missing message comes first and then the exception.
    for (cuts->First(); !cuts->Eof(); cuts->Next()) {
        const double left = cuts->FieldByName(QStringLiteral("ZQTYO"))->AsFloat();
        missing = missing || left > 0;
        excess = excess || left < 0;
    }
    // Done before the messages and the throw, so the grid is back on its first row whichever way
    // the method ends.
    cuts->First();
    if (missing)
        MessageDlg(TranslateText(QStringLiteral("{Остались не раскроенные детали!}")), TMsgDlgType::mtError, mbOK);
    if (excess)
        throw Exception(
            QStringLiteral("{В результате раскроя деталей разложено больше чем требовалось! Карты раскроя не верны!}"));
    return !missing;
}

// Sets each part's quantity to what is left to cut; no row is removed from the list. The change
// goes straight into the caller's input, so closing with Cancel afterwards does not undo it.
void TDetInfoF::BitBtn2Click()
{
    if (MessageDlg(
            TranslateText(QStringLiteral("{Программа уберет из списка деталей разложенные заготовки. Продолжить?}")),
            TMsgDlgType::mtWarning, mbOK | mbCancel)
        != mrOk)
        return;
    for (cuts->First(); !cuts->Eof(); cuts->Next()) {
        // DrawNo is taken as the part's place in the list counted from 1, so DrawNo 3 changes
        // Parts[2]. This holds only while the parts are numbered in list order; numbers outside
        // the list are skipped.
        const int row = cuts->FieldByName(QStringLiteral("DrawNo"))->AsInteger() - 1;
        if (row >= 0 && row < int(FInput.Parts.size()))
            FInput.Parts[size_t(row)].ZQTY = int(cuts->FieldByName(QStringLiteral("ZQTYO"))->AsFloat());
    }
    // One use is enough: the cuts set is not recalculated, so a second press would write the same
    // figures.
    BitBtn2->setEnabled(false);
    MessageDlg(TranslateText(QStringLiteral("{Список деталей откорректирован.}")), TMsgDlgType::mtInformation, mbOK);
}
