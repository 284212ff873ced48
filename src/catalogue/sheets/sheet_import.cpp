/*
 * Turns rows of a spreadsheet file into data set records. An ImportDocument loads the file hidden
 * and gives out a reader for its sheet; ReadRow turns one row into a list of values and WriteRow
 * puts that list into the current record, so both need the same column list. Object names travel
 * as plain text until WriteRow exchanges them for IDs through an ObjectLookup. A cell that does
 * not convert throws from ReadCell, before WriteRow has touched the record for that row.
 */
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

QString Key(const QString &Name)
{
    // Add and Find both fold names through here, which is what makes the lookup ignore case.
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
    // A comma is always the decimal mark: "1,5" gives 1.5 and "1,234" gives 1.234, while "1,234.5"
    // becomes "1.234.5" and is refused.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    Number = QLocale::c().toDouble(text, &ok);
    // The conversion accepts words such as "inf" and "nan", so a finite result is required as
    // well.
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
    // Made before the spreadsheet check: if that check throws, the destructor body does not run,
    // but this finished member is still destroyed and closes the document.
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
    // Column letters count from 1 and have no zero digit, hence the n - 1. Column 48 starts with n
    // = 49: 48 % 26 = 22 gives W, then n = 48 / 26 = 1 gives A in front, so "AW".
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
        // Tested before the cast, since converting an out-of-range double to int is undefined. The
        // negated form also catches NaN, for which both comparisons are false.
        if (!(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()))
            NotConverted(Column, Row, Sheet.Text(Column, Row), true);
        return int(value);
    }
    case CellRead::IntegerFromText: {
        const QString text = Sheet.Text(Column, Row);
        bool ok = false;
        // The whole trimmed text has to be an integer, so an empty cell or "12.0" is refused.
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
    // The filter is lifted so that the loop below meets every record; the earlier state is put
    // back once the names are read.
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
    // An absent name gives 0, which WriteRow takes as "no such object".
    return FIDs.value(Key(Name));
}

void ObjectLookup::Add(const QString &Name, int ID)
{
    // Reinserts the ID already held under the name, if there is one: after "Bolt" with 5, adding
    // "BOLT" with 9 leaves 5.
    FIDs.insert(Key(Name), FIDs.value(Key(Name), ID));
}

void WriteRow(DataSet &Data, const QList<ImportColumn> &Columns, const QVariantList &Values,
              const ObjectLookup &Objects)
{
    // Columns and Values are matched by position, so a column without a field is skipped but still
    // uses up its index.
    for (int i = 0; i < Columns.size(); ++i) {
        Field *field = Data.FindField(QString::fromLatin1(Columns.at(i).Field));
        if (!field)
            continue;
        if (Columns.at(i).Read != CellRead::Object) {
            field->SetValue(Values.at(i));
        } else if (const int id = Objects.Find(Values.at(i).toString())) {
            field->SetAsInteger(id);
        } else {
            // An unknown name empties the field instead of leaving what the record held before.
            field->Clear();
        }
    }
}

ImportTransaction::ImportTransaction(const QList<DataSet *> &Data)
    : JointApply(Data, QStringLiteral("{База данных отказала в записи. Импорт отменён, ничего не записано.}"))
{
}
