#include "catalogue/sheets/sheet_import.h"

#include "catalogue/catalogue_errors.h"
#include "catalogue/price_import.h"
#include "foundation/office/oo_run_calc.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/data_set_provider.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_transaction.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

const QString Savepoint = QStringLiteral("BRELMOX_IMPORT");

QString Key(const QString &Name)
{
    return Name.toUpper();
}

[[noreturn]] void NotConverted(int Column, int Row, const QString &Text, bool Integer)
{
    throw EConvertError(Integer ? QStringLiteral("{Ячейка %s: значение \"%s\" не является целым числом}")
                                : QStringLiteral("{Ячейка %s: значение \"%s\" не является числом}"),
                        {CellName(Column, Row), Text});
}

// A number typed as text, with a point or a comma before its fraction.
bool TextToNumber(const QString &Text, double &Number)
{
    bool ok = false;
    QString text = Text.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    Number = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(Number);
}

} // namespace

// --- the document ---------------------------------------------------------------

ImportDocument::ImportDocument(const QString &FileName)
{
    OfficeParams params;
    params.FileName = FileName;
    params.Hidden = true;
    OO_RunCalc(params);
    FDocument = params.Calc;
    FCloser = std::make_unique<DocumentCloser>(FDocument);
    RequireSpreadsheet(FDocument, FileName);
    FSheet = std::make_unique<CatalogueSheetReader>(FDocument);
}

ImportDocument::~ImportDocument()
{
    FSheet.reset();
    FCloser.reset();
}

bool ImportDocument::IsKind(const QString &Kind) const
{
    return FSheet->Kind() == Kind;
}

void ImportDocument::RequireKind(const QString &Kind, const QString &Message) const
{
    if (!IsKind(Kind))
        throw EConfigError(Message);
}

// --- reading cells ------------------------------------------------------------------

QString CellName(int Column, int Row)
{
    QString letters;
    for (int n = Column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters + QString::number(Row + 1);
}

QVariant ReadCell(const CatalogueSheetReader &Sheet, int Column, int Row, CellRead Read)
{
    switch (Read) {
    case CellRead::Text:
    case CellRead::Object:
        return Sheet.Text(Column, Row);
    case CellRead::Number:
        return Sheet.Number(Column, Row);
    case CellRead::Integer: {
        // The default rounding mode takes halves to the even neighbour.
        const double value = std::nearbyint(Sheet.Number(Column, Row));
        if (!(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()))
            NotConverted(Column, Row, Sheet.Text(Column, Row), true);
        return int(value);
    }
    case CellRead::IntegerFromText: {
        const QString text = Sheet.Text(Column, Row);
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (!ok)
            NotConverted(Column, Row, text, true);
        return value;
    }
    case CellRead::NumberFromText: {
        const QString text = Sheet.Text(Column, Row);
        double value = 0;
        if (!TextToNumber(text, value))
            NotConverted(Column, Row, text, false);
        return value;
    }
    }
    return {};
}

QVariantList ReadRow(const CatalogueSheetReader &Sheet, int Row, const QList<ImportColumn> &Columns)
{
    QVariantList values;
    values.reserve(Columns.size());
    for (const ImportColumn &column : Columns)
        values << ReadCell(Sheet, column.Column, Row, column.Read);
    return values;
}

// --- objects by name ----------------------------------------------------------------

ObjectLookup::ObjectLookup(DataSet &Goods)
{
    const bool filtered = Goods.Filtered();
    Goods.DisableControls();
    Goods.SetFiltered(false);
    const int id = Goods.FieldByName(QStringLiteral("ID"))->Index();
    const int name = Goods.FieldByName(QStringLiteral("MAT_NAME"))->Index();
    FIDs.reserve(Goods.RecordCount());
    for (int record = 0; record < Goods.RecordCount(); ++record)
        Add(Goods.ValueAt(record, name).toString(), Goods.ValueAt(record, id).toInt());
    Goods.SetFiltered(filtered);
    Goods.EnableControls();
}

int ObjectLookup::Find(const QString &Name) const
{
    return FIDs.value(Key(Name));
}

void ObjectLookup::Add(const QString &Name, int ID)
{
    FIDs.insert(Key(Name), FIDs.value(Key(Name), ID));
}

void WriteRow(DataSet &Data, const QList<ImportColumn> &Columns, const QVariantList &Values,
              const ObjectLookup &Objects)
{
    for (int i = 0; i < Columns.size(); ++i) {
        Field *field = Data.FindField(QString::fromLatin1(Columns.at(i).Field));
        if (!field)
            continue;
        if (Columns.at(i).Read != CellRead::Object) {
            field->SetValue(Values.at(i));
        } else if (const int id = Objects.Find(Values.at(i).toString())) {
            field->SetAsInteger(id);
        } else {
            field->Clear();
        }
    }
}

// --- the writes ---------------------------------------------------------------------

// A data set's handlers while the import holds its writes.
struct ImportTransaction::Held {
    DataSet *Data;
    DataSetNotifyEvent AfterApply;
    ReconcileErrorEvent OnReconcile;
    DataSetProvider::ProviderEvent ProviderAfterApply;
    bool Applied = false;
};

// A database the import writes to, with its idle timers held off: an idle
// commit would end the import's transaction half way.
struct ImportTransaction::Database {
    FbTransaction *Transaction;
    int TransactionIdle;
    int ConnectionIdle;
};

ImportTransaction::ImportTransaction(const QList<DataSet *> &Data)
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

ImportTransaction::~ImportTransaction()
{
    if (FDone)
        return;
    try {
        Undo();
    } catch (...) {
        // The data sets keep what they show; the database has nothing of the import.
    }
}

void ImportTransaction::CheckRefusal()
{
    if (FRefusal.isEmpty())
        return;
    throw EDatabaseError(QStringLiteral("{База данных отказала в записи. Импорт отменён, ничего не записано.}"), {},
                         FRefusal);
}

void ImportTransaction::Apply(DataSet &Data)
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

void ImportTransaction::Commit()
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

void ImportTransaction::Restore()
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

void ImportTransaction::Undo()
{
    FDone = true;
    for (const auto &database : FDatabases) {
        try {
            database->Transaction->RollbackToSavepoint(Savepoint);
            database->Transaction->ReleaseSavepoint(Savepoint);
        } catch (const Exception &) {
            // A transaction the server dropped took the import's writes with it.
        }
    }
    Restore();
    // The data sets drop what they hold of the import and read again what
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
