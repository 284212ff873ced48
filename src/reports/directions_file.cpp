/*
 * Moves the directions table to and from an XML file. Saving builds the document in memory from
 * one ordered query and writes it out at the end. Loading runs in two phases: ReadFile turns the
 * records into Direction values and throws at the first bad one, and after that LoadDirectionsFile
 * writes them to the database. The ID generator and the Directions data set are brought up to date
 * last, because both depend on the rows written.
 */
#include "reports/directions_file.h"

#include "data/all_or_nothing.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_text_form.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"
#include "platform/whole_file.h"

#include <QFile>
#include <QSet>

#include <limits>
#include <vector>

namespace {

const QString RootName = QStringLiteral("Directions");
// The texts' column width (DNAME).
constexpr int TextLength = 80;
// The order must match columns 1 to 3 of the select and parameters 1 to 3 of the write statement,
// because both loops address them as index + 1.
constexpr const char *TextColumns[] = {"NAME", "CODE", "DSC"};
// The generator is moved up to the largest ID and new directions take the
// next one, which must still be a 32-bit integer.
constexpr int LargestID = std::numeric_limits<qint32>::max() - 1;

// One record after the checks, in the form in which its values are bound as parameters.
struct Direction {
    int ID = 0;
    QVariantList Texts; // in the order of TextColumns; null when empty
    QVariant Region;    // null when none
};

// A missing child reads the same as an empty one, so a record may leave out its texts and region.
QString ChildText(const TXMLItem &Record, const char *Name)
{
    const int at = Record.IndexOfName(QLatin1String(Name));
    return at < 0 ? QString() : Record.SubItems(at)->Text();
}

// Row is the record's position in the file counted from 1 and serves the messages. Seen is shared
// by the whole file and grows with each accepted ID.
Direction ReadRecord(const TXMLItem &Record, int Row, QSet<int> &Seen)
{
    const QString row = QString::number(Row);
    Direction direction;
    bool whole = false;
    const QString id = ChildText(Record, "ID").trimmed();
    // A missing ID, "abc" and "1.5" fail the conversion; "0" and "-3" convert and fail the sign
    // test.
    direction.ID = id.toInt(&whole);
    if (!whole || direction.ID <= 0)
        throw Exception(QStringLiteral("{Файл направлений, строка %s: ID «%s» не целое положительное число}"), {row, id});
    // 2147483646 still passes and 2147483647 is refused here; larger numbers have already failed
    // the conversion.
    if (direction.ID > LargestID)
        throw Exception(QStringLiteral("{Файл направлений, строка %s: ID %s больше наибольшего допустимого %s}"),
                        {row, id, QString::number(LargestID)});
    if (Seen.contains(direction.ID))
        throw Exception(QStringLiteral("{Файл направлений, строка %s: ID %s уже был выше}"), {row, id});
    Seen.insert(direction.ID);
    for (const char *column : TextColumns) {
        const QString text = ChildText(Record, column);
        // The text is measured untrimmed and in UTF-16 units: 80 pass, 81 raise.
        if (text.size() > TextLength)
            throw Exception(QStringLiteral("{Файл направлений, строка %s: %s длиннее %s знаков}"),
                            {row, QLatin1String(column), QString::number(TextLength)});
        direction.Texts << (text.isEmpty() ? QVariant() : QVariant(text));
    }
    const QString region = ChildText(Record, "REGION_ID").trimmed();
    // An empty region and "0" both mean none: Region stays an invalid QVariant, which stands for
    // null.
    if (!region.isEmpty() && region != QLatin1String("0")) {
        const int value = region.toInt(&whole);
        if (!whole)
            throw Exception(QStringLiteral("{Файл направлений, строка %s: регион «%s» не целое число}"), {row, region});
        direction.Region = value;
    }
    return direction;
}

// Every record of the file, checked, before anything is written.
std::vector<Direction> ReadFile(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("{Не удалось открыть файл %s: %s}"), {FileName, file.errorString()});
    const QByteArray bytes = file.readAll();
    TECXMLParser document;
    // Without XML in the bytes the document stays as constructed, and the root name check decides
    // about it.
    if (XMLTextWithin(bytes))
        LoadXMLBytes(*document.Root(), bytes);
    const TXMLItem &root = *document.Root();
    if (root.Name().compare(RootName, Qt::CaseInsensitive) != 0)
        throw Exception(QStringLiteral("{Файл %s не является файлом направлений}"), {FileName});
    std::vector<Direction> directions;
    QSet<int> seen;
    // Children of the root are taken by position and their names are not looked at: two records
    // named "R7" pass, two with the same ID raise.
    for (int i = 0; i < root.SubItemCount(); ++i)
        directions.push_back(ReadRecord(*root.SubItems(i), i + 1, seen));
    return directions;
}

} // namespace

void SaveDirectionsFile(TDM &DM, const QString &FileName)
{
    TECXMLParser document;
    TXMLItem &root = *document.Root();
    root.SetName(RootName);
    FbStatement rows(DM.Module().IBTransactionO(),
                     QStringLiteral("select ID, NAME, CODE, DSC, REGION_ID from directions order by ID"));
    rows.Execute();
    // n counts records, not IDs: directions 4 and 9 become R1 and R2.
    for (int n = 1; rows.Fetch(); ++n) {
        TXMLItem &record = *root.New(QStringLiteral("R") + QString::number(n));
        record.NamedItem(QStringLiteral("ID"))->SetText(rows.Value(0).toString());
        for (int c = 0; c < int(std::size(TextColumns)); ++c)
            record.NamedItem(QLatin1String(TextColumns[c]))->SetText(rows.Value(c + 1).toString());
        record.NamedItem(QStringLiteral("REGION_ID"))->SetText(rows.IsNull(4) ? QString() : rows.Value(4).toString());
    }
    // Reached after the last fetch, so a query that throws leaves an existing file untouched.
    SaveWholeFile(FileName, XMLDocumentText(root));
}

void LoadDirectionsFile(TDM &DM, const QString &FileName)
{
    const std::vector<Direction> directions = ReadFile(FileName);
    TBRSRV &module = DM.Module();
    FbTransaction &orders = module.IBTransactionO();
    CommitAllOrNothing(orders, [&] {
        FbStatement write(orders, QStringLiteral("update or insert into directions (ID, NAME, CODE, DSC, REGION_ID) "
                                                 "values (?, ?, ?, ?, ?) matching (ID)"));
        for (const Direction &direction : directions) {
            // The one statement serves all records. Its five parameters are set anew each time,
            // nulls included, so nothing of the previous direction carries over.
            write.SetParam(0, direction.ID);
            for (int c = 0; c < direction.Texts.size(); ++c)
                write.SetParam(c + 1, direction.Texts[c]);
            write.SetParam(4, direction.Region);
            write.Execute();
        }
    });
    // New IDs from the file are not handed out again.
    module.SetGeneratorToMaxId(dbOrders, QStringLiteral("directions"));
    // The data set has to read again to show the rows written past it by the statement.
    DM.Directions->Refresh();
}
