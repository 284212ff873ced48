/*
 * Adds, removes and generates accessory lines in curkompl, the lines of the current calculation. A
 * pick leaves the catalogue cursor on the chosen record, and AddCurrentKompl reads that record's
 * type to decide how the line is made. Pane fixing runs the same installation dialog on a
 * temporary catalogue record, collects the openings from the lines it posted and writes lines of
 * its own in their place. The conversion to goods builds its lines in a separate data set and
 * swaps them in at the end. The cursors of curkompl and the catalogue are shared state, so the
 * order of lookups and appends matters.
 */
#include "pricing/accessories/accessory_lines.h"

#include "calc/model_file/model_designer.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/stored/new_calc_setup.h"
#include "data/matlist.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/number_text.h"
#include "foundation/xml/xml_item.h"
#include "model/line_model/line_model.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "pricing/pricing_panel.h"

#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace {

// The model tip under which GlazedInSash reads the designer's model instead of LineModel; the
// conversion to goods also leaves the designer on it.
constexpr int GraphicEditorModel = 7;
constexpr int BeadLevel = 5;
constexpr double SheetMaterial = 1000; // mat_type of goods sized by two measures

} // namespace

// A null Sender means that the catalogue cursor already stands on the record to add, so the picker
// is skipped. The popup menu calls it that way, and so does the callback given to the picker,
// which can add records while it is still open.
void PricingPanel::BitBtnAddKomplClick(PanelControl *Sender)
{
    CalcEnvironment &environment = FCalc.Environment();
    DataSet &catalogue = Kompl();
    if (Sender) {
        FPickerParams.Clear();
        TXMLItem *params = FPickerParams.Root();
        params->NamedItem(QStringLiteral("MainFilter"))->New()->SetText(QStringLiteral("NAME"));
        params->NamedItem(QStringLiteral("PIDFilter"))->SetText(QStringLiteral("PID"));
        params->NamedItem(QStringLiteral("DSC_IMG"))->SetText(QStringLiteral("IMG"));
        params->NamedItem(QStringLiteral("DSC_TEXT"))->SetText(QStringLiteral("TEXTDSC"));
        int chosen = -1;
        {
            // The filter holds only while the picker runs. The guard drops it at the end of this
            // block, also after an exception, so the lookup of the chosen ID below searches the
            // unfiltered catalogue.
            catalogue.SetFiltered(true);
            const auto unfilter = qScopeGuard([&catalogue] { catalogue.SetFiltered(false); });
            catalogue.First();
            DataSet &lines = environment.curkompl();
            // The picker opens on the entry of the current line; with no lines yet it opens on the
            // first record.
            if (!lines.IsEmpty())
                catalogue.Locate(QStringLiteral("ID"), FieldOf(lines, "KID")->Value());
            if (OnPickAccessory)
                chosen = OnPickAccessory(KomplFolders(), catalogue, FPickerParams,
                                         [this] { BitBtnAddKomplClick(nullptr); });
        }
        // The value -1 covers both a picker that chose nothing and a panel with no picker
        // connected.
        if (chosen == -1 || !catalogue.Locate(QStringLiteral("ID"), chosen))
            return;
    }
    AddCurrentKompl();
}

// Works on the current catalogue record, so callers must position the cursor first; a record
// without a name is ignored. Types 1 to 7 and 9 open the dialog, 10 warns and goes to the setup
// action, and 8 or an unknown type such as 11 raises.
void PricingPanel::AddCurrentKompl()
{
    CalcEnvironment &environment = FCalc.Environment();
    const DataSet &catalogue = Kompl();
    if (FieldOf(catalogue, "NAME")->AsString().isEmpty())
        return;
    const int type = AccessoryType(catalogue);
    if (IsDialogType(type)) {
        DataSet &lines = environment.curkompl();
        // The new line stays pending while the dialog runs. RunInstallDialog cancels it if the
        // dialog has not posted it, so closing the dialog leaves no blank line.
        lines.Append();
        FieldOf(lines, "COL")->SetAsInteger(1);
        RunInstallDialog();
    } else if (type == 8) {
        throw Exception(QStringLiteral("Тип дополнения 8 больше не поддерживается!"));
    } else if (type == OlderAccessoryType) {
        MessageDlg(QStringLiteral("Данный тип дополнения больше использовать не рекомендуется!"), TMsgDlgType::mtWarning,
                   mbOK);
        Action(QStringLiteral("SetupKomplA")).Execute();
    } else {
        throw Exception(QStringLiteral("{Неизвестный тип дополнения}!"));
    }
}

void PricingPanel::BitBtn14Click(PanelControl *)
{
    DataSet &lines = FCalc.Environment().curkompl();
    if (!lines.IsEmpty())
        lines.Delete();
}

// Opening counts from 1. In the graphic model it picks the contour item at Opening - 1, so opening
// 3 reads SubItems(2), and a number outside the list gives false. In the classic model a number
// above CContur gives true.
bool PricingPanel::GlazedInSash(int Opening) const
{
    const ModelDesigner &designer = FCalc.Designer();
    if (designer.ModelTip() == GraphicEditorModel) {
        const TZkImage *model = designer.DesignerModel();
        const TXMLItem *conturs = model ? FindItem(model->LevelItem(BeadLevel), mn::Conturs) : nullptr;
        if (!conturs || Opening < 1 || Opening > conturs->Count())
            return false;
        const int value = conturs->SubItems(Opening - 1)->AsInteger();
        return value == 2 || value == 3;
    }
    // Codes 3 and 7 are not in the list, so openings with them take the other branch in
    // FixPaneAExecute.
    static constexpr int SashCodes[] = {1, 2, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14};
    const TLineModel &classic = FCalc.LineModel;
    // The range test comes first, so SashCodeByNOS is not asked about a number above CContur.
    return Opening > classic.CContur() ||
           std::find(std::begin(SashCodes), std::end(SashCodes), classic.SashCodeByNOS(Opening)) != std::end(SashCodes);
}

// Writes one fixing line for each opening chosen in the dialog. The dialog's own lines serve only
// to carry the opening numbers and are deleted before the final lines are written.
void PricingPanel::FixPaneAExecute(PanelControl *)
{
    CalcEnvironment &environment = FCalc.Environment();
    DataSet &units = environment.panetypes();
    DataSet &lines = environment.curkompl();
    const QString unitName = ComboBoxPaneTypes.Text();
    const QString caption = UpdatelabelPaneTypes(units.IsEmpty() ? 0 : FieldOf(units, "ID")->AsInteger(), 0, true);
    // Read before the dialog, because the lookup moves the cursor of the lines. An empty array
    // later means that there is no template to copy.
    QByteArray paneTemplate;
    if (Action(QStringLiteral("PanesTemplateA")).Enabled() && lines.Locate(QStringLiteral("TIP"), GlassUnitTemplateType))
        paneTemplate = FieldOf(lines, "KUParams")->AsBytes();

    // A catalogue record of its own for the dialog, never posted.
    DataSet &catalogue = Kompl();
    const auto dropEntry = qScopeGuard([&catalogue] { CancelPending(catalogue); });
    catalogue.Append();
    FieldOf(catalogue, "ID")->SetAsInteger(FixedPaneType);
    FieldOf(catalogue, "NAME")->SetAsString(TranslateText(QStringLiteral("{Фиксация пакета} ")) + unitName);
    FieldOf(catalogue, "MAT")->SetAsString(unitName);
    // Type 4 is one of the dialog types; the lines saved below get FixedPaneType instead.
    FieldOf(catalogue, "TIP")->SetAsInteger(4);
    FieldOf(catalogue, "MAXW")->SetAsFloat(1);
    FieldOf(catalogue, "MAXL")->SetAsFloat(-1);

    // The dialog posts one line per chosen opening after the lines there are.
    const int before = lines.RecordCount();
    lines.Last();
    lines.Append();
    RunInstallDialog();
    QList<int> openings;
    // Peels the dialog's lines off the end until the old count is back. With 5 lines before and 7
    // after, two are removed and their openings are collected last first. A cancelled dialog adds
    // none, and the loop does not run.
    while (lines.RecordCount() > before) {
        lines.Last();
        openings << int(FieldOf(lines, "PAR1")->AsFloat());
        lines.Delete();
    }

    for (const int opening : std::as_const(openings)) {
        // An opening that already has a fixing line gets that line edited, so running the command
        // again does not add a second one. The values follow the order of the field names, TIP and
        // then PAR1.
        const bool fixed = lines.Locate(QStringLiteral("TIP;PAR1"), QVariantList{FixedPaneType, double(opening)});
        if (fixed)
            lines.Edit();
        else
            lines.Append();
        PostLine(lines, [&] {
            FieldOf(lines, "PAR1")->SetAsFloat(opening);
            FieldOf(lines, "MAT")->SetAsString(unitName);
            FieldOf(lines, "UDSC")->SetAsString(unitName);
            if (units.Locate(QStringLiteral("NAME"), unitName, LocateOption::CaseInsensitive)) {
                FieldOf(lines, "PAR2")->SetAsFloat(FieldOf(units, "ID")->AsFloat());
                FieldOf(lines, "Par1S")->SetAsString(FieldOf(units, "EX_ID")->AsString());
            }
            // A line with a template carries the template's parameters, and its caption replaces
            // the plain unit name set above.
            if (!paneTemplate.isEmpty()) {
                FieldOf(lines, "KUParams")->SetAsBytes(paneTemplate);
                FieldOf(lines, "UDSC")->SetAsString(caption);
            }
            // Role 12 fits both cases, while 3 is for openings in a sash and 4 for the others. The
            // first article in data set order with a fitting role wins.
            const QList<int> roles = GlazedInSash(opening) ? QList<int>{3, 12} : QList<int>{4, 12};
            DataSet &articles = environment.curarticuls();
            for (articles.First(); !articles.Eof(); articles.Next()) {
                if (roles.contains(FieldOf(articles, "PARENTTIP")->AsInteger())) {
                    FieldOf(lines, "ZDESC")->SetAsString(FieldOf(articles, "NART")->AsString());
                    FieldOf(lines, "PAR3")->SetAsFloat(FieldOf(articles, "ARTICULID")->AsFloat());
                    break;
                }
            }
            // Built after the other fields because it reads PAR1, UDSC and ZDESC back from the
            // line.
            FieldOf(lines, "NAME")->SetAsString(TranslateText(QStringLiteral("{Фиксация пакета} №") +
                                                              FieldOf(lines, "PAR1")->AsString() + QStringLiteral(": ") +
                                                              FieldOf(lines, "UDSC")->AsString() + QLatin1Char('/') +
                                                              FieldOf(lines, "ZDESC")->AsString()));
            FieldOf(lines, "COL")->SetAsInteger(1);
            FieldOf(lines, "TIP")->SetAsInteger(FixedPaneType);
        });
    }
}

void PricingPanel::ConstrToComplAExecute(PanelControl *)
{
    CalcEnvironment &environment = FCalc.Environment();
    FCalc.CalcValid = false;
    Action(QStringLiteral("PrizeCC")).Execute();
    {
        DataSet &catalogue = Kompl();
        SaveFilterState(catalogue, false);
        const auto restore = qScopeGuard([&catalogue] { RestoreFilterState(catalogue); });
        const TXMLItem *goodsEntry = FindItem(environment.TableCacheDoc().Root(), QStringLiteral("is7Tip"));
        const TXMLItem *kid = goodsEntry ? FindItem(goodsEntry, QStringLiteral("Kid")) : nullptr;
        // Without the catalogue entry for goods the conversion stops here, before the lines, the
        // drawing or the active page are touched.
        if (!kid || !catalogue.Locate(QStringLiteral("ID"), kid->AsInteger()))
            return;

        // The goods lines are built aside: a failure on the way keeps the
        // construction's lines as they were.
        DataSet &lines = environment.curkompl();
        DataSet goods;
        goods.FieldDefs() = lines.FieldDefs();
        goods.CreateDataSet();
        DataSet &parts = Goods();
        // A quantity of zero or less counts as one, so the division for COL below is defined.
        const int pieces = std::max(FState.ProductQty, 1);
        const MaterialList &rows = FCalc.CalcSpisok;
        // Last is the index of the final row, not a count, hence the inclusive bound.
        for (int i = 0; i <= rows.Last; ++i) {
            const matlist &row = rows.Rows[size_t(i)];
            if (!parts.Locate(QStringLiteral("ID"), row.id) || FieldOf(parts, "AvForSale")->AsInteger() == 0 ||
                FieldOf(parts, "HideForSaleD")->AsInteger() != 0)
                continue;
            // A size per measure unit: a material without its measure type has none.
            if (row.mat_type == 0)
                throw EMathError(QStringLiteral("{Деление на ноль}"));
            goods.Append();
            PostLine(goods, [&] {
                FieldOf(goods, "NAME")->SetAsString(row.prof);
                FieldOf(goods, "ZDESC")->SetAsString(QStringLiteral("номенклатура"));
                AddKomplToConstr(goods, catalogue);
                // The amount in measure units, as text with six decimals: 2500 with a measure of
                // 1000 gives 2.500000.
                FieldOf(goods, "PAR1")->SetAsString(FormatFloat(QStringLiteral("0.000000"), row.znach / row.mat_type));
                FieldOf(goods, "PAR2")->SetAsFloat(row.mat_type);
                FieldOf(goods, "PAR3")->SetAsFloat(row.id);
                FieldOf(goods, "Par4")->SetAsFloat(row.a1);
                FieldOf(goods, "Par5")->SetAsFloat(row.a2);
                // Whole pieces a construction, as the goods are counted.
                FieldOf(goods, "COL")->SetAsInteger(row.qty / pieces);
                FieldOf(goods, "UQTY")->SetAsString(FieldOf(goods, "PAR1")->AsString());
                if (row.mat_type == SheetMaterial)
                    FieldOf(goods, "UDSC")->SetAsString(FieldOf(goods, "Par4")->AsString() + QStringLiteral(" x ") +
                                                        FieldOf(goods, "Par5")->AsString());
                FieldOf(goods, "UP5")->SetAsInteger(1);
            });
        }
        EmptyClientDataSet(lines);
        AppendAllRecords(lines, goods);
    }
    // The goods lines now stand for the construction, so the designer's drawing is emptied along
    // with the switch.
    FCalc.Designer().SetModelTip(GraphicEditorModel);
    if (TZkImage *model = FCalc.Designer().DesignerModel()) {
        model->ClearDesigner();
        model->UpdateDrawing(true);
    }
    PageControl.SetActivePage(TabSheetKompl);
    // Cleared again because the lines and the model have changed since PrizeCC ran.
    FCalc.CalcValid = false;
}
