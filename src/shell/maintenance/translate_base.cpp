/*
 * Translates a fixed list of text columns in a database file and can save the dictionary keys that
 * were new in this run. TranslateBase chooses the language, loads the dictionary, notes its size,
 * then passes each column through TranslateTableColumn. KeepNewKeysSorted afterwards cuts the
 * dictionary down to what came after the noted size. One transaction spans all columns and is
 * committed last.
 */
#include "shell/maintenance/translate_base.h"

#include "foundation/utils/command_line.h"
#include "shell/maintenance/maintenance_base.h"

#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/ansi_code_page.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_names.h"
#include "platform/fb/fb_statement.h"
#include "platform/message_dialog.h"

#include <QCollator>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct TextColumn {
    const char *Table;
    const char *Column;
};

// The catalogue's translatable texts, in the order they are translated.
constexpr TextColumn TextColumns[] = {
    {"articuls", "articul"}, {"clientsfrom", "name"}, {"colors", "name"},     {"constrtypes", "name"},
    {"fdecors", "name"},     {"fdecors", "dsc"},      {"furn", "furn"},       {"goodcat", "name"},
    {"goods", "mat_name"},   {"goods", "msg"},        {"goods", "msg1"},      {"inners", "name"},
    {"komlcat", "name"},     {"kompl", "name"},       {"kompl", "zdesc"},     {"kompl", "mat"},
    {"lamtypes", "name"},    {"offertype", "name"},   {"panetypes", "name"},  {"panetypes", "zgroup"},
    {"pricl", "name"},       {"pricl", "zdsc"},       {"profsys", "profname"}, {"rassh", "name"},
    {"status", "name"},      {"statusnp", "name"},    {"utypes", "name"},     {"utypes", "zdsc"},
    {"userconfig", "s1"},    {"userconfig", "s2"},    {"userconfig", "s3"},   {"userconfig", "s4"},
    {"userconfig", "s5"},
};

// With Ansi set, the round trip reduces the text to what the code page can hold, so the caller
// compares and stores that form.
QString Translated(const QString &Text, bool Ansi)
{
    const QString text = TranslateText(Text);
    return Ansi ? AnsiToText(TextToAnsi(text)) : text;
}

void TranslateTableColumn(FbTransaction &Transaction, const QString &TableName, const QString &ColumnName, bool Ansi)
{
    // Table and column names cannot be statement parameters and are placed into the SQL text, so
    // both pass CheckSqlName first.
    const QString table = CheckSqlName(TableName);
    const QString column = CheckSqlName(ColumnName);
    // All rows are read before the first update, so the select never runs over rows this loop has
    // changed.
    std::vector<std::pair<QVariant, QString>> rows;
    FbStatement select(Transaction, QStringLiteral("select id as ID, %1 as FV from %2").arg(column, table));
    select.Execute();
    while (select.Fetch())
        rows.emplace_back(select.Value(0), select.Value(1).toString());
    FbStatement update(Transaction, QStringLiteral("update %1 set %2 = :FV where id = :ID").arg(table, column));
    for (const auto &[id, old] : rows) {
        const QString text = Translated(old, Ansi);
        // Unchanged texts cost no write. A null is read as an empty string, so it stays null as
        // long as its translation is empty too.
        if (text == old)
            continue;
        // A row that cannot be written is reported and the loop goes on, so one bad text does not
        // cost the rest of the column.
        try {
            update.SetParam(QStringLiteral("FV"), text);
            update.SetParam(QStringLiteral("ID"), id);
            update.Execute();
        } catch (const Exception &error) {
            const QString gap = QStringLiteral("\r\r");
            MessageDlg(QStringLiteral("Ошибка записи перевода в базу: ") + gap + error.Summary() + gap + TableName + gap +
                           ColumnName + gap + old + gap + text,
                       error.Detail(), TMsgDlgType::mtError, mbOK);
        }
    }
}

// Keeps the keys from First on, sorted by their upper-case names as the
// locale orders them (equal names keep their order).
void KeepNewKeysSorted(TXMLItem &Root, int First)
{
    // The index stays 0 because the remaining keys move down after each deletion: with First 3,
    // the keys a b c d e become d e.
    for (int i = 0; i < First && Root.Count() > 0; ++i)
        Root.Delete(0);
    std::vector<TXMLItem *> keys;
    for (int i = 0; i < Root.Count(); ++i)
        keys.push_back(Root.SubItems(i));
    const QCollator collator;
    std::stable_sort(keys.begin(), keys.end(), [&collator](const TXMLItem *a, const TXMLItem *b) {
        return collator.compare(a->Name().toUpper(), b->Name().toUpper()) < 0;
    });
    // Positions below i are already final. From C A B, step 0 brings A to the front (A C B), step
    // 1 brings B to place 1 (A B C), and step 2 changes nothing.
    for (int i = 0; i < int(keys.size()); ++i)
        Root.Move(keys[size_t(i)], i);
}

} // namespace

void TranslateBase(const TranslateBaseOptions &Options)
{
    if (!Options.Language.isEmpty())
        SetCurrentLanguage(Options.Language);
    TECXMLParser &dictionary = LangDictionary2();
    if (!Options.UDict.isEmpty())
        dictionary.LoadFromFile(Options.UDict);
    // Must be taken after loading and before translating, as it parts old keys from new: with 200
    // keys here and 230 after the columns, the last 30 are kept.
    const int known = dictionary.Root()->Count();
    FbConnection connection;
    OpenMaintenanceBase(connection, Options.Base);
    FbTransaction transaction(connection);
    for (const TextColumn &text : TextColumns)
        TranslateTableColumn(transaction, QString::fromLatin1(text.Table), QString::fromLatin1(text.Column), Options.Ansi);
    // This deletes the known keys from the very dictionary used for translating, so it has to wait
    // until the last column is done.
    KeepNewKeysSorted(*dictionary.Root(), known);
    if (!Options.SDict.isEmpty())
        dictionary.SaveToFile(Options.SDict);
    // Comes after the save, so an exception while writing the dictionary leaves before the
    // translations are committed.
    transaction.Commit();
    connection.Close();
}

void RunTranslateBase(const CommandLine &Arguments)
{
    // The results of FindValue are not needed: TranslateBase skips the step belonging to an empty
    // Language, UDict or SDict.
    TranslateBaseOptions options;
    options.Ansi = Arguments.FindSwitch(QStringLiteral("Ansi"));
    Arguments.FindValue(QStringLiteral("Lang"), options.Language);
    Arguments.FindValue(QStringLiteral("Base"), options.Base);
    Arguments.FindValue(QStringLiteral("u_dict"), options.UDict);
    Arguments.FindValue(QStringLiteral("s_dict"), options.SDict);
    TranslateBase(options);
}
