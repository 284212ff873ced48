/*
 * Connects the panel's named actions for a classic construction to their handlers and implements
 * several of them: choosing opening types, saving the drawing or the model, and answering a
 * request to level an impost. ConnectClassicRegionActions has to run before those actions can
 * reach the handlers. Both save handlers ask for a name first, stop without a message when it is
 * empty, and confirm only after the write.
 */
#include "calc/model_file/model_designer.h"
#include "calc/model_file/model_file_save.h"
#include "calc/stored/recalc_session.h"
#include "calc/state/calc_state.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/picture_helpers.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/save_file_name.h"
#include "pricing/accessories/set_all_kompl.h"
#include "pricing/classic/region_picture.h"
#include "pricing/panel_prompt.h"
#include "pricing/pricing_panel.h"
#include "platform/whole_file.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>

#include <cstdlib>

namespace {

// Compared with the absolute value of ModelTip, so it has to stay positive.
constexpr int EditorModelTip = 7;

} // namespace

void PricingPanel::ChOpenTypesExecute(PanelControl *)
{
    // Set up before the panel is hidden, so the panel comes back even if a step below throws. It
    // runs after the last statement: results are invalidated first, and the redraw comes once the
    // panel is shown again.
    const auto restore = qScopeGuard([this] {
        FCalc.InvalidateResults();
        FPrompt.SetPanelShown(true);
        FCalc.Designer().Image1redraw();
    });
    FPrompt.SetPanelShown(false);
    ModelDesigner &designer = FCalc.Designer();
    designer.ShowOpeningTypes();
    designer.SetupShtulp();
    // Runs while the panel is still hidden, after the opening types and SetupShtulp, and before
    // the guard invalidates the results.
    Action(QStringLiteral("FilterP")).Execute();
}

void PricingPanel::SaveToBmpAExecute(PanelControl *)
{
    const QString fileName = GetFileNameForSave(QStringLiteral("*.png"), QStringLiteral("PNG Files"));
    if (fileName.isEmpty())
        return;
    // The picture is put into memory first and then written to the file in one call.
    QByteArray stream;
    BitmapToStream(FCalc.Designer().DrawingPicture(), stream);
    SaveWholeFile(fileName, stream);
    MessageDlg(TranslateText(QStringLiteral("{Чертеж сохранен}.")), TMsgDlgType::mtInformation, mbOK);
}

// The construction's model saved as a model file.
void PricingPanel::SaveToFileAExecute(PanelControl *)
{
    const QString fileName = GetFileNameForSave(QStringLiteral("*.brm"), QStringLiteral("Brelmox Model files"));
    if (fileName.isEmpty())
        return;
    // Asked only when the file exists, and any reply other than Yes leaves it alone. The Shift key
    // is read after this question, not when the command was chosen.
    if (QFileInfo::exists(fileName) &&
        MessageDlg(TranslateText(QStringLiteral("{Перезаписать файл?}")), TMsgDlgType::mtConfirmation,
                   TMsgDlgButtons(mbYes) | mbCancel) != mrYes)
        return;
    // Shift keeps the file as plain text.
    SaveModelFile(fileName, QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier), *this,
                  FCalc.Designer(), Recalc().CurrModelDoc);
    MessageDlg(TranslateText(QStringLiteral("{Модель сохранена}.")), TMsgDlgType::mtInformation, mbOK);
}

// The handlers capture this, so the actions must not be executed once the panel is gone. The
// openings provider captures nothing and asks ::Calc() at each call, so it works on the line model
// of that moment.
void PricingPanel::ConnectClassicRegionActions()
{
    Action(QStringLiteral("Normalize")).OnExecute = [this](PanelControl *Sender) { NormalizeExecute(Sender); };
    Action(QStringLiteral("Rasb")).OnExecute = [this](PanelControl *Sender) { RasbExecute(Sender); };
    Action(QStringLiteral("CalcelShA")).OnExecute = [this](PanelControl *Sender) { CalcelShAExecute(Sender); };
    Action(QStringLiteral("ChOpenTypes")).OnExecute = [this](PanelControl *Sender) { ChOpenTypesExecute(Sender); };
    Action(QStringLiteral("SaveToBmpA")).OnExecute = [this](PanelControl *Sender) { SaveToBmpAExecute(Sender); };
    Action(QStringLiteral("SaveToFileA")).OnExecute = [this](PanelControl *Sender) { SaveToFileAExecute(Sender); };
    Action(QStringLiteral("MakeBalRecA")).OnExecute = [this](PanelControl *Sender) { MakeBalRecAExecute(Sender); };
    // The accessory dialog picks the openings of a classic construction on
    // its numbered regions.
    ClassicOpeningsProvider() = [](const DataSet &, QSize Size) { return ClassicOpeningsOf(::Calc().LineModel, Size); };
}

void PricingPanel::MakeBalRecAExecute(PanelControl *)
{
    // A paused editor model (-7) is still the editor's.
    const bool levelled = std::abs(FCalc.Designer().ModelTip()) == EditorModelTip ||
                          FCalc.LineModel.BAlign().REC[0] < 0;
    // Telling the user is all this handler does; the model is not changed. ModelTip 7 or -7 gives
    // the first text, as does a negative first REC entry with another ModelTip; otherwise the
    // second appears.
    MessageDlg(TranslateText(levelled ? QStringLiteral("{Импост уже уравнен автоматически}!")
                                      : QStringLiteral("{В данной конфигурации невозможно уравнять импост}!")),
               TMsgDlgType::mtWarning, mbOK);
}
