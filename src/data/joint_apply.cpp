#include "data/joint_apply.h"

#include "data/all_or_nothing.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/data_set_provider.h"
#include "platform/errors.h"
#include "platform/fb/fb_transaction.h"

#include <algorithm>
#include <utility>

namespace {

const QString Savepoint = QStringLiteral("BRELMOX_JOINT_APPLY");

} // namespace

// A data set's handlers while the apply holds its writes.
struct JointApply::Held {
    DataSet *Data;
    DataSetNotifyEvent AfterApply;
    ReconcileErrorEvent OnReconcile;
    DataSetProvider::ProviderEvent ProviderAfterApply;
    bool Applied = false;
};

// A database the apply writes to, with its idle timers held off: an idle
// commit would end the apply's transaction half way.
struct JointApply::Database {
    FbTransaction *Transaction;
    int TransactionIdle;
    int ConnectionIdle;
};

JointApply::JointApply(const QList<DataSet *> &Data, QString Refused)
    : FRefused(std::move(Refused))
{
    try {
        for (DataSet *data : Data) {
            DataSetProvider *provider = data->Provider();
            if (!provider)
                throw EDatabaseError(QStringLiteral("{Набор данных %s не открыт}"), {data->Name()});
            auto held = std::make_unique<Held>();
            held->Data = data;
            // Applies that handlers start (an apply after each post) count too.
            held->AfterApply = std::exchange(data->Events().AfterApplyUpdates,
                                             [entry = held.get()](DataSet &) { entry->Applied = true; });
            held->OnReconcile = std::exchange(
                data->Events().OnReconcileError,
                [this](DataSet &, const EReconcileError &Error, UpdateKind, ReconcileRecord &) {
                    if (FRefusal.isEmpty())
                        FRefusal = Error.Message();
                    return ReconcileAction::Abort;
                });
            held->ProviderAfterApply = provider->AfterApplyUpdates();
            provider->SetAfterApplyUpdates(nullptr);
            FHeld.push_back(std::move(held));

            FbTransaction &transaction = provider->Transaction();
            if (std::any_of(FDatabases.begin(), FDatabases.end(),
                            [&](const auto &database) { return database->Transaction == &transaction; }))
                continue;
            FbConnection &connection = transaction.Connection();
            FDatabases.push_back(std::make_unique<Database>(
                Database{&transaction, transaction.IdleTimer(), connection.IdleTimer()}));
            transaction.SetIdleTimer(0);
            connection.SetIdleTimer(0);
            transaction.EnsureActive();
            transaction.SetSavepoint(Savepoint);
        }
    } catch (...) {
        Undo();
        throw;
    }
}

JointApply::~JointApply()
{
    if (FDone)
        return;
    try {
        Undo();
    } catch (...) {
        // The data sets keep what they show; the database has nothing of the writes.
    }
}

void JointApply::CheckRefusal()
{
    if (FRefusal.isEmpty())
        return;
    throw EDatabaseError(FRefused, {}, FRefusal);
}

void JointApply::Apply(DataSet &Data)
{
    const auto held = std::find_if(FHeld.begin(), FHeld.end(), [&](const auto &entry) { return entry->Data == &Data; });
    if (held == FHeld.end())
        throw EDatabaseError(QStringLiteral("{Набор данных %s не участвует в импорте}"), {Data.Name()});
    Data.CheckBrowseMode();
    CheckRefusal();
    try {
        if (Data.ChangeCount() > 0)
            Data.ApplyUpdates(0);
    } catch (const EUpdateRefused &) {
        CheckRefusal();
        throw;
    }
}

void JointApply::Commit()
{
    for (const auto &database : FDatabases)
        database->Transaction->ReleaseSavepoint(Savepoint);
    for (const auto &database : FDatabases)
        database->Transaction->CommitRetaining();
    FDone = true;
    Restore();
    // What follows an apply runs now that the writes are in.
    for (const auto &held : FHeld)
        if (held->Applied && held->AfterApply)
            held->AfterApply(*held->Data);
}

void JointApply::Restore()
{
    // Backwards, so that a provider two data sets share gets its first handler back.
    for (auto it = FHeld.rbegin(); it != FHeld.rend(); ++it) {
        const auto &held = *it;
        held->Data->Events().AfterApplyUpdates = held->AfterApply;
        held->Data->Events().OnReconcileError = held->OnReconcile;
        if (DataSetProvider *provider = held->Data->Provider())
            provider->SetAfterApplyUpdates(held->ProviderAfterApply);
    }
    for (const auto &database : FDatabases) {
        database->Transaction->SetIdleTimer(database->TransactionIdle);
        database->Transaction->Connection().SetIdleTimer(database->ConnectionIdle);
    }
}

void JointApply::Undo()
{
    FDone = true;
    for (const auto &database : FDatabases) {
        // A transaction the server dropped took the writes with it.
        UndoToSavepoint(*database->Transaction, Savepoint);
    }
    Restore();
    // The data sets drop what they hold of the writes and read again what
    // the database keeps.
    for (const auto &held : FHeld) {
        DataSet &data = *held->Data;
        if (data.State() == DataSetState::Edit || data.State() == DataSetState::Insert)
            data.Cancel();
        data.CancelUpdates();
        if (held->Applied)
            data.Refresh();
    }
}
