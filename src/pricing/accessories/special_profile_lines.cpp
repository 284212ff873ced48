/*
 * Makes, edits and clears special-profile data taken from the line configurations of the
 * designer's model. A configuration is picked in the line-properties dialog or in a popup menu,
 * looked up under Config/L0, and copied into the current accessory line by UpdateCurKomplByCRec.
 * When the model has frames, the main action instead opens the bar dialog for one bar after
 * another. The line dialog exchanges its values through the DefLine members of the model, which
 * must be on the line level meanwhile and is put back on the drawn level afterwards.
 */
#include "pricing/accessories/accessory_lines.h"

#include "calc/model_file/model_designer.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "foundation/xml/xml_item.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "model/zk_image_view.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "pricing/panel_prompt.h"
#include "pricing/pricing_panel.h"

#include <QScopeGuard>

#include <cmath>

namespace {

constexpr int FrameLevel = 1;
constexpr int LineLevel = 0;
constexpr int DrawnLevel = 9;
constexpr int SelectedEdge = 2;
constexpr int SelectedLineConfiguration = 10;
constexpr int SlotCount = 8; // the special-profile entries S1 .. S8 of a bar
constexpr int CrossLine = 2; // LType of a configuration measured across the construction

// Config/L0 of the model; none when it has no line configurations.
TXMLItem *LineConfigurations(const TZkImage &Model)
{
    const TXMLItem *config = FindItem(Model.Root(), mn::Config);
    return config ? FindItem(config, mn::L0) : nullptr;
}

// The line-properties dialog of the model with its size panel; without an
// editor nothing opens and the values stay as they are.
void EditLineProperties(TZkImage &Model)
{
    if (ZkImageView *view = Model.View())
        view->EditLineProperties(Model, true);
}

// What the line-properties dialog answered.
struct LineChoice {
    QString Name;
    double Length = 0;
    double Quantity = 0;
};

// The dialog leaves its answer in the model, so this must be read after EditLineProperties.
// Without a view it returns whatever the DefLine members already held.
LineChoice ChosenLine(const TZkImage &Model)
{
    return {Model.DefLineName(), Model.DefLineLength(), Model.DefLineAddL()};
}

} // namespace

// Looks the name up in the designer's present model on each call. No model, no configurations, an
// empty name and an unknown name all give null, so callers need a single check. The item returned
// belongs to the model.
TXMLItem *PricingPanel::LineConfiguration(const QString &Name) const
{
    const TZkImage *model = FCalc.Designer().DesignerModel();
    const TXMLItem *configurations = model ? LineConfigurations(*model) : nullptr;
    if (!configurations || Name.isEmpty())
        return nullptr;
    const int at = configurations->IndexOfName(Name);
    return at >= 0 ? configurations->SubItems(at) : nullptr;
}

// Works on the current record of the accessory lines: callers first call Append or Edit and set
// PAR1, because UQTY is copied from PAR1 here. Values absent from Record are written as empty text
// or 0, which also overwrites what an edited line held before.
void PricingPanel::UpdateCurKomplByCRec(const TXMLItem *Record)
{
    if (!Record)
        return;
    DataSet &line = FCalc.Environment().curkompl();
    const auto value = [Record](const char *Name) {
        const TXMLItem *item = FindItem(Record, QString::fromLatin1(Name));
        return item ? item->Text() : QString();
    };
    const auto number = [Record](const char *Name) {
        const TXMLItem *item = FindItem(Record, QString::fromLatin1(Name));
        return item ? item->AsFloat() : 0.0;
    };
    FieldOf(line, "NAME")->SetAsString(Record->Name());
    FieldOf(line, "ZDESC")->SetAsString(value("ONAME"));
    FieldOf(line, "MAT")->SetAsString(value("DNAME"));
    FieldOf(line, "PAR2")->SetAsFloat(number("ID"));
    // Par4 takes the type with its sign turned, while the LType field further down keeps it: LType
    // 2 gives Par4 = -2 and LType = 2.
    FieldOf(line, "Par4")->SetAsFloat(-number("LType"));
    FieldOf(line, "Par5")->SetAsFloat(number("WR"));
    FieldOf(line, "UQTY")->SetAsString(FieldOf(line, "PAR1")->AsString());
    FieldOf(line, "OR_ID")->SetAsFloat(number("OR_ID"));
    // The line keeps its discount group here.
    FieldOf(line, "DEMONT")->SetAsFloat(number("RGROUP"));
    // The configuration's own values, as the calculation reads them.
    FieldOf(line, "OName")->SetAsString(value("ONAME"));
    FieldOf(line, "DName")->SetAsString(value("DNAME"));
    for (const char *name : {"LType", "WR", "RGROUP", "PP1", "PP2", "PP3", "PP4", "PP5"})
        FieldOf(line, name)->SetAsFloat(number(name));
}

// Without frames, or when called by the simple action, one dialog yields one accessory line.
// Otherwise no line is added here; the bars of the frame level are offered for editing one by one.
void PricingPanel::SProfilesAExecute(PanelControl *Sender)
{
    ModelDesigner &designer = FCalc.Designer();
    TZkImage *model = designer.DesignerModel();
    if (!model)
        return;
    const TXMLItem *frames = FindItem(model->LevelItem(FrameLevel), mn::Conturs);
    DataSet &lines = FCalc.Environment().curkompl();

    if (!frames || frames->Count() == 0 || Sender == &Action(QStringLiteral("SProfilesSimpleA"))) {
        LineChoice choice;
        {
            // The inner block ends before the line is built, so the model is back on the drawn
            // level whether or not the answer is accepted, and also if the dialog throws.
            const auto back = qScopeGuard([model] { model->SetLevel(DrawnLevel); });
            model->SetLevel(LineLevel);
            model->SetSelectType(0);
            EditLineProperties(*model);
            choice = ChosenLine(*model);
        }
        const TXMLItem *configuration = LineConfiguration(choice.Name);
        // Checked before Append, so a length of 0 or an unknown configuration leaves no empty
        // record behind.
        if (choice.Length <= 0 || !configuration)
            return;
        lines.Append();
        PostLine(lines, [&] {
            FieldOf(lines, "PAR1")->SetAsFloat(choice.Length);
            FieldOf(lines, "COL")->SetAsInteger(1);
            FieldOf(lines, "TIP")->SetAsInteger(SpecialProfileType);
            UpdateCurKomplByCRec(configuration);
        });
        PageControl.SetActivePage(TabSheetKompl);
        return;
    }

    // Reset before the first dialog opens, so the old results count as outdated even if no bar is
    // changed.
    FCalc.CalcValid = false;
    FCalc.PriceValid = false;
    designer.ShowLevelTab(FrameLevel);
    FPrompt.SetPanelShown(false);
    {
        // Restores the tab and the panel when the block is left, also by an exception halfway
        // through the bars.
        const auto showAgain = qScopeGuard([this, &designer] {
            designer.ShowLevelTab(DrawnLevel);
            FPrompt.SetPanelShown(true);
        });
        // Fetched anew after the tab switch, so the loop does not depend on the pointer taken
        // before it.
        const TXMLItem *conturs = FindItem(model->LevelItem(FrameLevel), mn::Conturs);
        for (int c = 0; conturs && c < conturs->Count(); ++c) {
            for (int k = 0; k < conturs->SubItems(c)->Count(); ++k) {
                // The bar dialog receives only the model, so type, bar index and contour have to
                // be selected before it opens.
                model->SetSelectType(SelectedEdge);
                model->SetSelectIndex(k);
                model->SetSelectContur(c);
                // The bar is drawn marked; the mark stays on the canvas.
                SetInt(model->DConfig(), mn::MarkID, Int(conturs->SubItems(c)->SubItems(k), mn::ConfigID));
                model->UpdateDrawing(true);
                // Reset before the dialog opens, so the model itself does not keep the mark.
                SetInt(model->DConfig(), mn::MarkID, 0);
                if (ZkImageView *view = model->View())
                    view->EditBarProperties(*model);
                designer.BringToFront();
            }
        }
    }
    TabSheetModelShow(nullptr);
}

void PricingPanel::SProfilesSimpleAExecute(PanelControl *)
{
    if (OnPopupSProfs)
        OnPopupSProfs();
}

// Refills the menu from the present model. Each item carries the position of its configuration as
// Tag, which ItempSprofsClick uses to find it again.
void PricingPanel::PopupMenuSProfsPopup()
{
    PopupMenuSProfs.Clear();
    const TZkImage *model = FCalc.Designer().DesignerModel();
    const TXMLItem *configurations = model ? LineConfigurations(*model) : nullptr;
    for (int i = 0; configurations && i < configurations->Count(); ++i)
        PopupMenuSProfs.Add(configurations->SubItems(i)->Name(), i,
                            [this](const CatalogueMenuItem &Sender) { ItempSprofsClick(Sender); });
}

void PricingPanel::ItempSprofsClick(const CatalogueMenuItem &Sender)
{
    const TZkImage *model = FCalc.Designer().DesignerModel();
    const TXMLItem *configurations = model ? LineConfigurations(*model) : nullptr;
    // The model may have changed since the menu was filled, so the stored position is tested
    // against the present count.
    if (!configurations || Sender.Tag < 0 || Sender.Tag >= configurations->Count())
        return;
    const TXMLItem *configuration = configurations->SubItems(Sender.Tag);
    const TXMLItem *size = FindItem(model->LevelItem(0), mn::Params);
    // The configuration at position 0 is measured across the construction whatever its LType is.
    // With X from 0 to 1200 and Y from 0 to 1400, it and those of type 2 get 1200, the others
    // 1400; without size parameters the length is 0.
    const bool across = Int(configuration, mn::LType) == CrossLine || Sender.Tag == 0;
    const double length = size ? (across ? Num(size, mn::XMAX) - Num(size, mn::XMIN)
                                         : Num(size, mn::YMAX) - Num(size, mn::YMIN))
                               : 0;

    DataSet &lines = FCalc.Environment().curkompl();
    lines.Append();
    // Set right after Append, so that a record still pending when the edit action returns, or when
    // something throws, is cancelled.
    const auto dropUnsaved = qScopeGuard([&lines] { CancelPending(lines); });
    // Under the default rounding mode halves go to the even number: 1200.5 is stored as 1200 and
    // 1201.5 as 1202.
    FieldOf(lines, "PAR1")->SetAsFloat(std::nearbyint(length));
    FieldOf(lines, "COL")->SetAsInteger(1);
    FieldOf(lines, "TIP")->SetAsInteger(SpecialProfileType);
    UpdateCurKomplByCRec(configuration);
    Action(QStringLiteral("EditCurKomplA")).Execute();
}

// Opens the line dialog with the values of the current line and writes the answer back. A line
// whose NAME matches no configuration of the model is left alone.
void PricingPanel::EditSpecialProfileLine()
{
    TZkImage *model = FCalc.Designer().DesignerModel();
    DataSet &lines = FCalc.Environment().curkompl();
    if (!model || !LineConfiguration(FieldOf(lines, "NAME")->AsString()))
        return;
    const auto back = qScopeGuard([model] { model->SetLevel(DrawnLevel); });
    model->SetLevel(LineLevel);
    model->SetSelectType(SelectedLineConfiguration);
    model->SetDefLineName(FieldOf(lines, "NAME")->AsString());
    model->SetDefLineLength(FieldOf(lines, "PAR1")->AsFloat());
    // For an accessory line DefLineAddL carries the quantity: COL goes in here and comes back as
    // LineChoice::Quantity.
    model->SetDefLineAddL(FieldOf(lines, "COL")->AsFloat());
    EditLineProperties(*model);
    const LineChoice choice = ChosenLine(*model);
    const TXMLItem *configuration = LineConfiguration(choice.Name);
    if (choice.Length <= 0 || !configuration)
        return;
    // Editing starts only once the answer is accepted, so a rejected one leaves the data set out
    // of edit state.
    lines.Edit();
    PostLine(lines, [&] {
        FieldOf(lines, "PAR1")->SetAsFloat(choice.Length);
        FieldOf(lines, "COL")->SetAsInteger(int(std::nearbyint(choice.Quantity)));
        FieldOf(lines, "TIP")->SetAsInteger(SpecialProfileType);
        UpdateCurKomplByCRec(configuration);
    });
}

// Removes the entries S1 to S8 from the configuration record of each bar on the frame level. Bars
// without such a record are passed over, and accessory lines already made stay as they are.
void PricingPanel::ClearSProfilesAExecute(PanelControl *)
{
    const TZkImage *model = FCalc.Designer().DesignerModel();
    const TXMLItem *conturs = model ? FindItem(model->LevelItem(FrameLevel), mn::Conturs) : nullptr;
    for (int c = 0; conturs && c < conturs->Count(); ++c) {
        const TXMLItem *contur = conturs->SubItems(c);
        for (int k = 0; k < contur->Count(); ++k) {
            TXMLItem *record = model->GetConfigRecord(contur->SubItems(k));
            for (int slot = 1; record && slot <= SlotCount; ++slot) {
                const QString name = QLatin1Char('S') + QString::number(slot);
                // Searched again after each deletion, because positions shift and a name may occur
                // more than once.
                for (int at = record->IndexOfName(name); at >= 0; at = record->IndexOfName(name))
                    record->Delete(at);
            }
        }
    }
    TabSheetModelShow(nullptr);
}
