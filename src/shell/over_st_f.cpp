/*
 * Lets the user edit the offer currencies and the nine cost-calculation rates, and carries them
 * into the database and the running session. The constructor fills the fields from the session,
 * then limits what is visible or editable by the rate mode, BlockCurr and SavedRateEditing.
 * OkClick goes in stages: it reads all nine rates into a local array, has StoreRates write them,
 * and only then updates the session and closes. A failure in reading or storing the rates shows a
 * message and keeps the dialog open.
 */
#include "shell/over_st_f.h"

#include "data/settings/settings_values.h"
#include "data/settings/user_config_u.h"
#include "foundation/ui/translate_form.h"
#include "foundation/utils/currency_values.h"
#include "foundation/utils/number_text.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/ui/dialog_buttons.h"
#include "shell/float_text.h"
#include "shell/help_key.h"
#include "shell/main_params.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace {

constexpr int HelpTopic = 5030100;
// Mode 0 hides the rate panel, 2 shows only the first rate, and other values show all nine.
constexpr int RateModeSetting = 1600;
// The nine rates take consecutive setting numbers in the order of CE, so index 4, the field CE_5,
// is setting 1605. The label and caption tables follow the same order.
constexpr int FirstRateSetting = 1601;

// Labels of CE_1..CE_9 and the captions their settings are written with.
const char *const RateLabelTexts[9] = {"UAH (грн.)", "USD ($)", "EURO (€)", "A", "C", "E", "B", "D", "F"};
const char *const RateCaptions[9] = {"Курс валюты грн",  "Курс валюты USD",  "Курс валюты EURO",
                                     "Курс валюты грн1", "Курс валюты USD1", "Курс валюты EURO1",
                                     "Курс валюты грн2", "Курс валюты USD2", "Курс валюты EURO2"};

using Rates = std::array<double, 9>;

// Writes the nine rate rows as one apply of the data set's change log: the
// database takes all of them or none, and a refusal leaves the data set as
// it was and raises with the database's reason.
void StoreRates(DataSet &Config, const Rates &Values)
{
    Config.CheckBrowseMode();
    // No dialog: the apply's failure carries the reason.
    const ReconcileErrorEvent previous = std::exchange(Config.Events().OnReconcileError, nullptr);
    // Puts the previous handler back on every way out, including the rethrow below.
    const auto restore = qScopeGuard([&] { Config.Events().OnReconcileError = previous; });
    // A failure in mid-row leaves that row open and the earlier rows in the change log. The open
    // row is cancelled first, then the logged changes.
    const auto undo = [&Config] {
        if (Config.State() == DataSetState::Edit || Config.State() == DataSetState::Insert)
            Config.Cancel();
        if (Config.ChangeCount() > 0)
            Config.CancelUpdates();
    };
    try {
        for (int i = 0; i < 9; ++i) {
            const int id = FirstRateSetting + i;
            // An existing row is overwritten and a missing one added, so a repeated save does not
            // pile up rows for the same setting.
            if (Config.Locate(QStringLiteral("ID"), id))
                Config.Edit();
            else
                Config.Append();
            Config.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
            SetConfigRowCaptions(Config, QStringLiteral("Расчет цены"), QString::fromUtf8(RateCaptions[i]), QString());
            Config.FieldByName(QStringLiteral("f1"))->SetAsFloat(Values[std::size_t(i)]);
            Config.Post();
        }
        Config.ApplyUpdates(0);
    } catch (...) {
        undo();
        throw;
    }
}

QLineEdit *NamedEdit(QWidget *parent, const QString &name, const QString &text)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    return edit;
}

} // namespace

// Shared by reference, so the caller that sets it must also clear it. The dialog reads it once, in
// its constructor; a later change does not affect a dialog already open.
bool &SavedRateEditing()
{
    static bool editing = false;
    return editing;
}

// Params and Values are dereferenced at once, and OkClick uses them again together with Config, so
// all three must be set and outlive the dialog.
TOverStf::TOverStf(Session Session, QWidget *parent)
    : QDialog(parent)
    , FSession(std::move(Session))
{
    setObjectName(QStringLiteral("OverStf"));
    setWindowTitle(QStringLiteral("{Валюта}"));
    auto *layout = new QVBoxLayout(this);

    const MainParams &params = *FSession.Params;
    auto *offer = new QFormLayout;
    EditCurrValueA = NamedEdit(this, QStringLiteral("EditCurrValueA"), params.CurValueA);
    EditCurrNameA = NamedEdit(this, QStringLiteral("EditCurrNameA"), params.CurNameA);
    EditCurrValue = NamedEdit(this, QStringLiteral("EditCurrValue"), params.CurValue);
    EditCurrName = NamedEdit(this, QStringLiteral("EditCurrName"), params.CurName);
    const auto caption = [this](const char *name, const char *text) {
        auto *label = new QLabel(QString::fromUtf8(text), this);
        label->setObjectName(QString::fromLatin1(name));
        return label;
    };
    offer->addRow(caption("LabelCurrValueA", "{Курс доп.валюты}"), EditCurrValueA);
    offer->addRow(caption("LabelCurrNameA", "{Обозначение}"), EditCurrNameA);
    offer->addRow(caption("LabelCurrValue", "{Курс валюты для ком.предложения}"), EditCurrValue);
    offer->addRow(caption("LabelCurrName", "{Обозначение}"), EditCurrName);
    layout->addLayout(offer);

    RatePanel = new QGroupBox(QStringLiteral("{Курсы валют для расчета стоимости}"), this);
    RatePanel->setObjectName(QStringLiteral("RatePanel"));
    auto *grid = new QGridLayout(RatePanel);
    const SettingsValues &values = *FSession.Values;
    for (int i = 0; i < 9; ++i) {
        // Three rates go below each other, then the next label and field pair of columns starts:
        // index 4 lands in row 1, columns 2 and 3.
        const int row = i % 3;
        const int set = i / 3;
        RateLabels[i] = new QLabel(QString::fromUtf8(RateLabelTexts[i]), RatePanel);
        RateLabels[i]->setObjectName(QStringLiteral("RateLabel%1").arg(i + 1));
        CE[i] = NamedEdit(RatePanel, QStringLiteral("CE_%1").arg(i + 1),
                          FloatText(values.Float(FirstRateSetting + i)));
        grid->addWidget(RateLabels[i], row, set * 2);
        grid->addWidget(CE[i], row, set * 2 + 1);
    }
    layout->addWidget(RatePanel);

    const DialogButtons buttons = AddDialogButtons(this, QStringLiteral("{Отмена}"));
    OkButton = buttons.OK;
    CancelButton = buttons.Cancel;
    // OK closes only when the rates are good.
    disconnect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(OkButton, &QPushButton::clicked, this, &TOverStf::OkClick);
    layout->addLayout(buttons.Row);

    TranslateForm(this);
    AddHelpKey(this, HelpTopic);
    OkButton->setEnabled(!SavedRateEditing());
    const int mode = values.Integer(RateModeSetting);
    // Hiding or disabling the panel only stops editing; OkClick still reads and stores all nine
    // fields, including those hidden in mode 2.
    RatePanel->setVisible(mode != 0);
    RatePanel->setEnabled(!FSession.BlockCurr);
    if (mode == 2) // the base rate alone, without its label
        for (int i = 0; i < 9; ++i) {
            RateLabels[i]->hide();
            CE[i]->setVisible(i == 0);
        }
}

void TOverStf::OkClick()
{
    // Every rate is checked and stored before the session takes anything.
    Rates rates{};
    try {
        for (int i = 0; i < 9; ++i) {
            // The mask asks for two to six decimals. An exception from any field ends the loop
            // before anything is stored.
            const QString text = ReformatNumberText(CE[i]->text(), QStringLiteral("0.00####"), false);
            // Shows the user the number in the form that is stored. When a later field fails, the
            // earlier ones stay reformatted.
            CE[i]->setText(text);
            // Text that gives no number here counts as rate 0.
            rates[std::size_t(i)] = TextFloat(text).value_or(0);
        }
    } catch (const Exception &) {
        MessageDlg(QStringLiteral("{Неверный курс валют для расчета стоимости}!"), TMsgDlgType::mtError, mbOK);
        return;
    }
    try {
        // Raises when the rows are refused; the session's parameters and values are still
        // untouched at that point.
        StoreRates(*FSession.Config, rates);
    } catch (const Exception &error) {
        MessageDlg(QStringLiteral("{Неверный курс валют для расчета стоимости}!\r\n") + error.Summary(), error.Detail(),
                   TMsgDlgType::mtError, mbOK);
        return;
    }
    MainParams &params = *FSession.Params;
    params.CurValueA = EditCurrValueA->text();
    params.CurNameA = EditCurrNameA->text();
    params.CurValue = EditCurrValue->text();
    params.CurName = EditCurrName->text();
    // Has to follow the assignment of CurValue, since the rate is evaluated from that new text,
    // which may be an expression.
    params.OfferViewRate = EvalRateExpression(params.CurValue);
    // Brings the settings held in memory in line with the rows just written, under the same
    // numbers 1601 to 1609.
    for (int i = 0; i < 9; ++i)
        FSession.Values->Value<double>(SettingTable::Catalogue, FirstRateSetting + i) = rates[std::size_t(i)];
    accept();
}
