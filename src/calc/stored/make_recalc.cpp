/*
 * Rebuilds a loaded construction with the changes requested in the recalculation session, then
 * opens the designer unless the run is silent. The requested steps run in a fixed order: offcuts,
 * splitting, rates, size, then options, glazing bars and articles. When dialogs are requested, a
 * capture pass stores the user's choices in the session and in the cached offer options, and later
 * silent passes put them on their own constructions. The steps share the session, the line model
 * and the model file globals, so a mode or index set for one step is put back by a scope guard
 * before the next one runs.
 */
#include "calc/stored/make_recalc.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "calc/model_file/model_designer.h"
#include "calc/model_file/model_file_globals.h"
#include "calc/model_file/model_reader.h"
#include "calc/model_file/model_writer.h"
#include "calc/stored/recalc_session.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/number_text.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_number_text.h"
#include "model/line_model/constr_areas.h"
#include "model/line_model/line_model.h"
#include "model/line_model/line_model_edits.h"
#include "model/query_size_values.h"
#include "model/zk_image.h"
#include "model/zk_image_view.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

Field &FieldOf(DataSet &DS, const char *Name)
{
    return *DS.FieldByName(QString::fromLatin1(Name));
}

// The option states travel from the capture pass to later constructions inside this cached table,
// in each record's value item, while the discounts, rates and articles travel in the session.
TXMLItem *OfferOptionsCache()
{
    return Calc().Environment().TableCacheDoc().Root()->NamedItem(QStringLiteral("OfferOptions"));
}


// 1. The offcuts the dialog offers replace the offcut additions.
void AddOffcuts()
{
    CalcEnvironment &environment = Calc().Environment();
    DataSet &items = environment.curkompl();
    // Rows with KID -1 are the offcut additions, the same mark the new rows get below. They are
    // removed even when no dialog is hooked up, so repeating the step never doubles them.
    while (items.Locate(QStringLiteral("KID"), -1))
        items.Delete();
    DataSet *offcuts = RecalcHooks().recprofiles ? RecalcHooks().recprofiles() : nullptr;
    if (!offcuts)
        return;
    // A construction always counts at least one piece; a stored 0 would
    // divide by zero.
    const int pieces = std::max(1, FieldOf(environment.constructions(), "Q").AsInteger());
    for (offcuts->First(); !offcuts->Eof(); offcuts->Next()) {
        const double qty = FieldOf(*offcuts, "QtyToOffer").AsFloat();
        if (!FieldOf(*offcuts, "CKB").AsBoolean() || qty <= 0)
            continue;
        AppendRecord(items, [&] {
            FieldOf(items, "NAME").SetAsString(FieldOf(*offcuts, "NAME").AsString());
            FieldOf(items, "KID").SetAsInteger(-1);
            FieldOf(items, "ZDESC").SetAsString(QStringLiteral("остатки"));
            FieldOf(items, "DEMONT").SetAsFloat(-1.0);
            FieldOf(items, "TIP").SetAsInteger(7);
            Field &quantity = FieldOf(items, "PAR1");
            // The quantity is stored per piece and rounded to six decimals through its text form:
            // 1 offered over 3 pieces becomes 0.333333. UQTY below takes its text from this field,
            // so it has to be set after it.
            quantity.SetAsFloat(XMLTextToFloat(FormatFloat(QStringLiteral("0.000000"), qty / pieces)));
            FieldOf(items, "PAR2").SetAsFloat(1000.0);
            FieldOf(items, "PAR3").SetAsInteger(FieldOf(*offcuts, "GID").AsInteger());
            FieldOf(items, "COL").SetAsInteger(1);
            FieldOf(items, "UQTY").SetAsString(quantity.AsString());
            FieldOf(items, "UP5").SetAsInteger(1);
        });
    }
}

// Adds an empty document to the session's split models. The vector holds pointers, so a reference
// returned here stays valid while more parts are added. The limit is tested before adding, and the
// message names the first count that is too large.
TECXMLParser &NewSplitModel()
{
    std::vector<std::unique_ptr<TECXMLParser>> &models = Recalc().SplitModels;
    if (int(models.size()) >= RecalcSession::MaxSplitModels)
        throw ERangeError(QStringLiteral("{Слишком много частей изделия}: %d"),
                          {QString::number(RecalcSession::MaxSplitModels + 1)});
    models.push_back(std::make_unique<TECXMLParser>());
    return *models.back();
}

// 2. One model document per construction (graphic) or contour region (classic).
void SplitIntoPositions(CalcPanel &Panel, ModelDesigner &Designer)
{
    // A virtual construction is refused before anything is touched. ConstructionChanged is cleared
    // first, because the exception leaves this function and the rebuild at once.
    RecalcSession &session = Recalc();
    if (Panel.State().CheckBoxVirtual) {
        session.ConstructionChanged = false;
        throw Exception(QStringLiteral("{Виртульную конструкцию разбить на позиции невозможно}!"));
    }
    session.SplitModels.clear();
    ModelFileGlobals &globals = ModelFile();
    if (Designer.ModelTip() == 7) {
        // SaveModelToXML gets no index argument; the construction to write is chosen through this
        // global. The guard sets it back to -1 even when a save or the part limit throws, so later
        // saves are not narrowed to one construction.
        const auto reset = qScopeGuard([&] { globals.SelectedConstrIndex = -1; });
        TZkImage *model = Designer.DesignerModel();
        const int constructions = model ? model->LevelItem(1)->NamedItem(QStringLiteral("Conturs"))->Count() : 0;
        for (int i = 0; i < constructions; ++i) {
            TECXMLParser &document = NewSplitModel();
            globals.SelectedConstrIndex = i;
            SaveModelToXML(Panel, Designer, document);
        }
    } else {
        const auto reset = qScopeGuard([&] { globals.CurrentRegion = 1; });
        // Regions are numbered downwards from 0, so CConturR is the lowest number in use: with
        // CConturR at -2, regions 0, -1 and -2 give three documents.
        for (int region = 0; region >= Calc().LineModel.CConturR(); --region) {
            TECXMLParser &document = NewSplitModel();
            globals.CurrentRegion = region;
            SaveModelToXML(Panel, Designer, document);
        }
    }
    // Set only after every part has been saved. While it stays set, another split of this panel is
    // refused by the check at the top.
    Panel.State().CheckBoxVirtual = true;
}

// The graphic model's overall sizes (level 9's size items T 1 and 2 with P 1)
// take the new width and height, each through the size dialog's answer. The
// size items are what a drawing of the level leaves; nothing shows during a
// recalculation, so the designer draws the model off screen meanwhile.
void ResizeGraphicModel(TZkImage &Model, const ModelDesigner &Designer, int Width, int Height)
{
    ZkImageView *shown = Model.View();
    // Declared before the guard below, so on leaving, the guard puts the shown view back first and
    // the off-screen view is destroyed after it. Without an off-screen view the model keeps the
    // one it has.
    const std::unique_ptr<ZkImageView> offscreen = Designer.NewOffscreenView();
    if (offscreen)
        Model.SetView(offscreen.get());
    const auto restore = qScopeGuard([&Model, shown] { Model.SetView(shown); });
    Model.SetSelectType(0);
    Model.SetSelectIndex(-1);
    Model.SetLevel(9);
    for (const auto &[kind, size] : {std::pair{1, Width}, std::pair{2, Height}}) {
        // Each change redraws the level and rebuilds its size items, so the
        // list is looked up again after every one.
        for (int i = 0;; ++i) {
            // The search for one kind ends when the level has no size list or the index has passed
            // its end; the length is read anew on each turn because the list may have changed.
            TXMLItem *level = Model.LevelItem(9);
            const int at = level->IndexOfName(QStringLiteral("Sizes"));
            TXMLItem *sizes = at >= 0 ? level->SubItems(at) : nullptr;
            if (!sizes || i >= sizes->Count())
                break;
            TXMLItem *item = sizes->SubItems(i);
            if (item->NamedItem(QStringLiteral("T"))->AsInteger() != kind ||
                item->NamedItem(QStringLiteral("P"))->AsInteger() != 1)
                continue;
            // The size dialog's record and answer are filled in by hand, and ChangeSizeOk is then
            // called as if the user had pressed OK. The record is cleared right after each change,
            // since the redraw rebuilds the items and the pointer must not outlive them.
            QuerySize().Record = item;
            QuerySize().Size = size;
            const auto forget = qScopeGuard([] { QuerySize().Record = nullptr; });
            Model.ChangeSizeOk(mrOk);
        }
    }
}

// 4. The construction takes the new width and height.
void ChangeSize(CalcPanel &Panel, ModelDesigner &Designer)
{
    const RecalcSession &session = Recalc();
    if (Designer.ModelTip() == 7) {
        if (TZkImage *model = Designer.DesignerModel())
            ResizeGraphicModel(*model, Designer, session.NewWidth, session.NewHeight);
        return;
    }
    TLineModel &model = Calc().LineModel;
    // The inputs are gathered once and serve the overall size update and both resizes, so all
    // three work from the same settings and pane shapes.
    const ConstrAreaInputs inputs = AreaInputs(Panel);
    UpdateConstrGabarits(model, inputs);
    const double scale = model.DrawScale();
    // Old and new sizes are both divided by the drawing scale, so the resize compares like with
    // like: at scale 2, going from 1400 to 1500 is passed as 700 to 750. The overall size must be
    // updated first, as XG and YG are read from the model here.
    ResizeX(model, std::nearbyint(model.XG()) / scale, session.NewWidth / scale, inputs);
    ResizeY(model, std::nearbyint(model.YG()) / scale, session.NewHeight / scale, inputs);
    // Height comes before width in this call, the reverse of ResizeGraphicModel.
    Designer.SetShapeSize(session.NewHeight, session.NewWidth);
    model.SetLinedCount(0);
    // The silent flag covers just the two calculation calls below and ends with this function,
    // also when one of them throws.
    ScopedRecalcMode silent(&RecalcSession::ProfilesSilentRun);
    Panel.Raspr();
    Panel.PricPr();
}

double NumberOf(const QString &Text)
{
    return XMLTextToFloat(Text);
}

// 6. The user's discounts, installation and options, taken from the panel
// shown as a dialog.
void CaptureOptions(CalcPanel &Panel)
{
    RecalcSession &session = Recalc();
    // The form is recreated on every way out, including an error. The panel state is read before
    // that, while it still holds what the user entered.
    const auto recreate = qScopeGuard([&] { Panel.RecreateForm(); });
    // The dialog's result replaces the request itself. After a cancel the mode is off, so the
    // caller skips the article capture and ApplyOptions does not run while it stays off.
    session.OptionsDialogMode = Panel.ShowOptionsDialog();
    Panel.CorrectRedicts();
    const CalcPanelState &panel = Panel.State();
    // The panel's discounts count from 1 and the captured ones from 0: RR[1] to RR[9] go to places
    // 0 to 8.
    for (int i = 0; i < 9; ++i)
        session.CapturedDiscounts[std::size_t(i)] = NumberOf(panel.RR[std::size_t(i + 1)]);
    const QString mask = QStringLiteral("0.00####");
    // Mounting rates lie in pairs, the MV value at the even place and the DV value after it: i = 2
    // reads places 4 and 5.
    for (int i = 0; i < 4; ++i) {
        session.CapturedMV[std::size_t(i)] =
            NumberOf(ReformatNumberText(panel.MountingRates[std::size_t(2 * i)], mask, false));
        session.CapturedDV[std::size_t(i)] =
            NumberOf(ReformatNumberText(panel.MountingRates[std::size_t(2 * i + 1)], mask, false));
    }
    session.CapturedMPRG = panel.MPRG;
    session.CapturedCheckBoxes = {panel.MountingBox, panel.MountingOnlyBox, panel.DemountingBox};
    TXMLItem *options = OfferOptionsCache();
    for (int i = 0; i < options->Count(); ++i) {
        TXMLItem *option = options->SubItems(i);
        const int id = option->NamedItem(QStringLiteral("ID"))->AsInteger();
        // Three states are kept: 2 for grayed, 1 for checked, 0 for unchecked. Grayed is tested
        // first, so it wins over a check mark on the same option.
        const int value = panel.OfferOptionGrayed.value(id) ? 2 : panel.OfferOptions.value(id) ? 1 : 0;
        option->NamedItem(QStringLiteral("OC_Value"))->SetAsInteger(value);
    }
}

// 7. The user's articles, by profile type, chosen in the designer window.
void CaptureArticles(ModelDesigner &Designer)
{
    RecalcSession &session = Recalc();
    Designer.ShowModal();
    session.CapturedArticles.clear();
    DataSet &profiles = Calc().Environment().curarticuls();
    // One article is kept per profile type; if several rows share a PARENTTIP, the last one read
    // stays.
    for (profiles.First(); !profiles.Eof(); profiles.Next())
        session.CapturedArticles[FieldOf(profiles, "PARENTTIP").AsInteger()] = FieldOf(profiles, "NART").AsString();
}

// 8. The captured discounts, installation and options on this construction.
void ApplyOptions(CalcPanel &Panel)
{
    const RecalcSession &session = Recalc();
    CalcPanelState &panel = Panel.State();
    // Reverses the index shift of CaptureOptions: captured place 0 goes to RR[1], place 8 to
    // RR[9].
    for (int i = 0; i < 9; ++i)
        panel.RR[std::size_t(i + 1)] = XMLFloatToText(session.CapturedDiscounts[std::size_t(i)]);
    const QString mask = QStringLiteral("0.00");
    for (int i = 0; i < 4; ++i) {
        panel.MountingRates[std::size_t(2 * i)] = FormatFloat(mask, session.CapturedMV[std::size_t(i)]);
        panel.MountingRates[std::size_t(2 * i + 1)] = FormatFloat(mask, session.CapturedDV[std::size_t(i)]);
    }
    panel.MPRG = session.CapturedMPRG;
    panel.MountingBox = session.CapturedCheckBoxes[0];
    panel.MountingOnlyBox = session.CapturedCheckBoxes[1];
    panel.DemountingBox = session.CapturedCheckBoxes[2];
    TXMLItem *options = OfferOptionsCache();
    for (int i = 0; i < options->Count(); ++i) {
        TXMLItem *option = options->SubItems(i);
        const int value = option->NamedItem(QStringLiteral("OC_VALUE"))->AsInteger();
        const int id = option->NamedItem(QStringLiteral("ID"))->AsInteger();
        // Grayed: left as the construction has it; an option the panel has
        // no box for stays without one.
        if (value >= 2 || !panel.OfferOptions.contains(id))
            continue;
        // The gray mark is removed along with setting the box, because a grayed option outranks
        // its check mark when the states are read.
        panel.OfferOptions[id] = value == 1;
        panel.OfferOptionGrayed.remove(id);
    }
}

// 9. Every glazing bar takes the type NewGlazingBarName.
void ChangeGlazingBars(ModelDesigner &Designer)
{
    const QString name = Recalc().NewGlazingBarName;
    // An unknown bar name is reported and leaves the model as it was; the rebuild itself goes on
    // with its next steps.
    if (!Calc().Environment().t_inners().Locate(QStringLiteral("NAME"), name, LocateOptions(LocateOption::CaseInsensitive))) {
        MessageDlg(FillPlaceholders(TranslateText(QStringLiteral("{Внимание}! {Шпросса \"%s\" нет в базе данных}!")),
                                    {name}),
                   TMsgDlgType::mtError, mbOK);
        return;
    }
    TLineModel &model = Calc().LineModel;
    for (int i = 1; i <= model.LinedCount(); ++i)
        model.LINED(i).NAME = name;
    // The line model's bars are renamed above in either case; the drawing's lines follow only when
    // the designer has a graphic model.
    TZkImage *image = Designer.DesignerModel();
    if (!image)
        return;
    TXMLItem *lines = image->LevelItem(6)->NamedItem(QStringLiteral("Lines"));
    for (int i = 0; i < lines->Count(); ++i) {
        if (TXMLItem *record = image->GetConfigRecord(lines->SubItems(i)))
            record->NamedItem(QStringLiteral("Name"))->SetText(name);
    }
}

// 10. The captured articles on this construction's main profiles.
void ApplyArticles()
{
    const RecalcSession &session = Recalc();
    CalcEnvironment &environment = Calc().Environment();
    DataSet &profiles = environment.curarticuls();
    DataSet &articles = environment.articuls();
    // Posting may reorder the rows, so each is visited by its bookmark.
    QList<Bookmark> rows;
    for (profiles.First(); !profiles.Eof(); profiles.Next())
        rows << profiles.GetBookmark();
    for (const Bookmark &row : rows) {
        profiles.GotoBookmark(row);
        const int type = FieldOf(profiles, "PARENTTIP").AsInteger();
        // A profile type that was not captured keeps the article it has.
        const auto captured = session.CapturedArticles.constFind(type);
        if (captured == session.CapturedArticles.constEnd())
            continue;
        // The article has to exist for this very profile type, not just by name. Locate also moves
        // the articles table to the found row, whose ID is copied below, so nothing may move that
        // table in between.
        if (!articles.Locate(QStringLiteral("ARTICUL;PARENTTIP"), QVariantList{*captured, type},
                             LocateOptions(LocateOption::CaseInsensitive)))
            continue;
        profiles.Edit();
        FieldOf(profiles, "ARTICULID").SetAsInteger(FieldOf(articles, "ID").AsInteger());
        FieldOf(profiles, "NART").SetAsString(*captured);
        profiles.Post();
    }
}

} // namespace

// Gathers from the panel, the settings and the global configuration what the area and size
// functions of the line model need. The result is a snapshot: later changes to the panel do not
// reach it.
ConstrAreaInputs AreaInputs(CalcPanel &Panel)
{
    CalcState &state = Calc();
    const CalcPanelState &panel = Panel.State();
    ConstrAreaInputs inputs;
    inputs.PanelExists = true;
    inputs.SquareGabaritArea = state.Environment().Settings().Flag(63);
    inputs.FR = panel.FBox1;
    inputs.FST = panel.FBox2;
    inputs.FConstrR = state.Environment().GlobalConfigDoc().Root()->NamedItem(QStringLiteral("FConstrR"))->AsInteger();
    // Only a finished calculation knows its panes' shapes; until then every
    // opening counts as rectangular.
    if (state.CalcCurrent) {
        // Index 0 and CContur are both included, so a pane's place in the list equals its contour
        // number: CContur 3 gives four entries.
        for (int i = 0; i <= state.LineModel.CContur(); ++i)
            inputs.PaneIsRectangle.push_back(state.PaneIsRectangle[i] != 0);
    }
    return inputs;
}

// One shared set of hooks, created on first use. AddOffcuts tests its hook before calling it, so
// that one may be left unset.
MakeRecalcHooks &RecalcHooks()
{
    static MakeRecalcHooks hooks;
    return hooks;
}

namespace {

// Steps 1 to 11. RecalcMode says that a stored model is being rebuilt; it
// lasts only this long, so the closing that follows decides by the caller's
// flags whether the rebuilt position is saved.
void RebuildStoredModel(CalcPanel &Panel, ModelDesigner &Designer)
{
    RecalcSession &session = Recalc();
    ScopedRecalcMode rebuild(&RecalcSession::RecalcMode);
    // Whether this is the capture pass is read once, so the dialogs and the later apply steps
    // decide by the same value.
    const bool capture = ModelLoad().CapturePass;
    if (session.AddOffcutsMode)
        AddOffcuts();
    if (session.SplitIntoPositionsMode)
        SplitIntoPositions(Panel, Designer);
    // The model's own rates are put in place before the size change, whose calculation run then
    // already finds them.
    if (session.UseStoredRatesMode)
        ModelFile().CurrencyRates = ModelLoad().ModelCurrencyRates;
    if (session.ChangeSizeMode)
        ChangeSize(Panel, Designer);

    // Done again after a possible split or resize, so that the tab handlers below start from the
    // current overall size.
    UpdateConstrGabarits(Calc().LineModel, AreaInputs(Panel));
    Designer.ClearLabel1();
    Panel.TabSheet8Show();
    Panel.TabSheet4Show();
    Panel.TabSheetModelShow();
    Panel.CorrectRedicts();

    // Kept in a local variable because a cancelled options dialog may drop the article capture
    // without changing the session's article request.
    bool captureArticles = session.ArticlesDialogMode && capture;
    if (session.OptionsDialogMode && capture) {
        CaptureOptions(Panel);
        // Cancel in the options dialog ends the capture: no designer follows.
        captureArticles = captureArticles && session.OptionsDialogMode;
    }
    if (captureArticles)
        CaptureArticles(Designer);
    // Captured choices are applied only in silent passes that do more than collect report data.
    // The capture pass is left out, since the user made the choices on that construction directly.
    const bool applyCaptured = !session.ReportDataOnly && session.SilentRecalc && !capture;
    if (applyCaptured && session.OptionsDialogMode)
        ApplyOptions(Panel);
    if (session.ChangeGlazingBarMode)
        ChangeGlazingBars(Designer);
    if (applyCaptured && session.ArticlesDialogMode)
        ApplyArticles();
    if (session.ConvertDesignerMode)
        Designer.Label1DblClick();
}

} // namespace

// The rebuild's recalculation mode has ended by the time the designer opens, so the user works in
// it, and closes it, outside that mode.
void MakeRecalc(CalcPanel &Panel, ModelDesigner &Designer)
{
    RecalcSession &session = Recalc();
    RebuildStoredModel(Panel, Designer);
    if (!session.SilentRecalc)
        Designer.ShowModal();
}

// Returns the session and the model loading to their idle flags and turns refusal messages back
// on. The captured choices and the split models are not cleared here; they stay until they are
// next overwritten or cleared.
void ClearNewCalc()
{
    RecalcSession &session = Recalc();
    session.ConstructionChanged = false;
    session.CalcOpen = false;
    session.RecalcMode = false;
    session.SilentRecalc = false;
    session.ReportDataOnly = false;
    session.ChangeSizeMode = false;
    session.Requests = {};
    ModelLoad().ClearLoadFlags();
    Calc().ReportRefusals = true;
}
