/*
 * Guards numbered operations with passwords for as long as the program runs. One static state
 * holds the grants, the unscrambled passwords and the installed prompt. The settings load fills
 * the passwords and the user interface installs the prompt; CheckAccessPassword then answers from
 * an existing grant or asks for one. Without a prompt, only an operation that is already granted
 * passes.
 */
#include "data/settings/access_passwords.h"

#include "foundation/utils/password_scrambling.h"
#include "platform/errors.h"

#include <QLoggingCategory>

#include <array>
#include <optional>

namespace {

Q_LOGGING_CATEGORY(lcAccess, "brelmox.access", QtWarningMsg)

// Operations 0 to 10 lose their grants whenever a prompt is shown.
constexpr int PromptClearedCount = 11;

struct AccessState {
    std::array<bool, AccessPasswordCount> Granted{};
    // nullopt: the stored text did not unscramble.
    std::array<std::optional<QString>, AccessPasswordCount> Stored{};
    AccessPasswordPrompt *Prompt = nullptr;

    // A default optional is nullopt, which here means a damaged password and refuses every answer,
    // so each slot starts with a text instead.
    AccessState() { Stored.fill(QString()); }
};

AccessState &State()
{
    static AccessState state;
    return state;
}

void CheckIndex(int Index)
{
    if (Index < 0 || Index >= AccessPasswordCount)
        throw ERangeError(QStringLiteral("{Номер операции вне диапазона 0..20: %d}"), {QString::number(Index)});
}

} // namespace

const char *AccessOperationCaption(int Index)
{
    static const char *const captions[] = {
        "{Себестоимость и спецификация}", "{Отчеты}", "{Оплаты}", "{Редактор готовых отчетов}",
        "{Отрицательные скидки и наценки}", "{Сервисные операции}", "{Конфигуратор}", "{Конфигуратор без цен}",
        "{Запреты}"};
    CheckIndex(Index);
    return Index < int(std::size(captions)) ? captions[Index] : "";
}

AccessPasswordPrompt *CurrentAccessPasswordPrompt()
{
    return State().Prompt;
}

void SetAccessPasswordPrompt(AccessPasswordPrompt *Prompt)
{
    State().Prompt = Prompt;
}

bool AccessGranted(int Index)
{
    CheckIndex(Index);
    return State().Granted[std::size_t(Index)];
}

void SetAccessGranted(int Index, bool Granted)
{
    CheckIndex(Index);
    State().Granted[std::size_t(Index)] = Granted;
}

void SetStoredAccessPassword(int Index, const QString &Scrambled)
{
    CheckIndex(Index);
    std::optional<QString> &slot = State().Stored[std::size_t(Index)];
    try {
        slot = UnscrambleStoredPassword(Scrambled);
    } catch (const EConvertError &) {
        qCWarning(lcAccess) << "the stored password of operation" << Index << "is damaged";
        // Dropping the slot also drops the password of an earlier load, which would otherwise go
        // on being accepted.
        slot.reset();
    }
}

bool CheckAccessPassword(int Index, const QString &Caption, const QString &Password)
{
    CheckIndex(Index);
    AccessState &state = State();
    bool &granted = state.Granted[std::size_t(Index)];
    if (granted)
        return true;
    if (!state.Prompt)
        return false;
    // Clearing comes before the question, so a cancelled prompt withdraws the grants too. If 5 and
    // 12 are granted and 3 is asked, 5 is lost and 12 stays.
    std::fill_n(state.Granted.begin(), PromptClearedCount, false);
    const std::optional<QString> expected =
        Password.isEmpty() ? state.Stored[std::size_t(Index)] : std::optional<QString>(Password);
    // The reference points into the array just cleared, so the answer is written after the
    // clearing and survives it.
    granted = state.Prompt->Ask(Index, Caption, [&expected](const QString &typed) {
        return expected.has_value() && typed == *expected;
    });
    return granted;
}
