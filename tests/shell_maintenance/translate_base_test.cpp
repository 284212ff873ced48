/*
 * Runs TranslateBase on a fixture database and checks both the texts it leaves in the tables and
 * the dictionary file it saves. SetUp seeds three rows; each test then fills the options, makes
 * one call and reads the results back through separate database access. The message handler,
 * current language and second dictionary outlive a test, so TearDown puts them back.
 */
#include "shell/maintenance/translate_base.h"

#include "data_test_support.h"
#include "maintenance_test_support.h"

#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/message_dialog.h"

#include <gtest/gtest.h>

namespace {

// One transaction covers all the statements, and it must be committed before the connection
// closes, or later reads would not find the rows.
void RunSql(const QString &Database, const QStringList &Statements)
{
    FbConnection connection;
    connection.SetDatabaseName(Database);
    FbTransaction transaction(connection);
    for (const QString &sql : Statements)
        FbExecute(transaction, sql);
    transaction.Commit();
    connection.Close();
}

QString Text(const QString &Database, const QString &Sql)
{
    return CommittedValue(Database, Sql).toString();
}

class TranslateBaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Folder.SessionStarted();
        Base = Folder.Path(QStringLiteral("BRGLOBAL.FDB"));
        // Row 901 has two keys with a plain space between them, 902 has none, and 903 mixes a key
        // with plain text in one column and fills another with a single key.
        RunSql(Base, {QStringLiteral("insert into colors (id, name) values (901, '{Белый} {глянец}')"),
                   QStringLiteral("insert into colors (id, name) values (902, 'без ключей')"),
                   QStringLiteral("insert into goods (id, mat_name, msg) values (903, '{Рама} 60', '{Новое слово}')")});
        Errors.clear();
        // Collects the text and answers at once, so no dialog waits for a user. The handler
        // captures this fixture, so it must not stay installed after the test.
        Previous = SetMessageDialogHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            Errors << text;
            return int(mrOk);
        });
    }
    void TearDown() override
    {
        SetMessageDialogHandler(Previous);
        SetCurrentLanguage(QStringLiteral("ru"));
        LangDictionary2().Clear();
    }

    DataTestFolder Folder;
    QString Base;
    QStringList Errors;
    MessageDialogHandler Previous;
};

} // namespace

TEST_F(TranslateBaseTest, RussianDropsTheBracesAndAddsNoKeys)
{
    const QString saved = Folder.Path(QStringLiteral("s_dict.xml"));
    TranslateBaseOptions options;
    options.Language = QStringLiteral("ru");
    options.Base = Base;
    options.SDict = saved;
    TranslateBase(options);

    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Text(Base, QStringLiteral("select name from colors where id = 901")), QStringLiteral("Белый глянец"));
    EXPECT_EQ(Text(Base, QStringLiteral("select name from colors where id = 902")), QStringLiteral("без ключей"));
    EXPECT_EQ(Text(Base, QStringLiteral("select mat_name from goods where id = 903")), QStringLiteral("Рама 60"));
    EXPECT_EQ(Text(Base, QStringLiteral("select msg from goods where id = 903")), QStringLiteral("Новое слово"));
    TECXMLParser dictionary;
    dictionary.LoadFromFile(saved);
    // None of the keys had a translation supplied, yet in Russian they do not count as missing.
    EXPECT_EQ(dictionary.Root()->Count(), 0);
}

TEST_F(TranslateBaseTest, OtherLanguageKeepsOnlyTheMissingKeysSorted)
{
    const QString given = Folder.Path(QStringLiteral("u_dict.xml"));
    // Translates Белый and Рама only, which leaves глянец and Новое слово as the missing keys.
    WriteFile(given, "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><LNG><Белый><de>Weiß</de></Белый>"
                     "<Рама><de>Rahmen</de></Рама></LNG>");
    const QString saved = Folder.Path(QStringLiteral("s_dict.xml"));
    TranslateBaseOptions options;
    options.Language = QStringLiteral("de");
    options.Base = Base;
    options.UDict = given;
    options.SDict = saved;
    options.Ansi = true;
    TranslateBase(options);

    // "глянец" has no translation: the key's own text stands; the code page
    // has no "ß", so it became the code page's replacement character.
    const QString colour = Text(Base, QStringLiteral("select name from colors where id = 901"));
    // 3 letters of "Wei", 1 replacement character and 7 for " глянец" make 11, so a dropped or
    // doubled character shows up here.
    EXPECT_EQ(colour.size(), 11) << colour.toStdString();
    EXPECT_TRUE(colour.startsWith(QStringLiteral("Wei"))) << colour.toStdString();
    EXPECT_TRUE(colour.endsWith(QStringLiteral(" глянец"))) << colour.toStdString();
    EXPECT_NE(colour.at(3), QChar(u'ß'));
    EXPECT_EQ(Text(Base, QStringLiteral("select mat_name from goods where id = 903")), QStringLiteral("Rahmen 60"));
    TECXMLParser dictionary;
    dictionary.LoadFromFile(saved);
    QStringList keys;
    for (int i = 0; i < dictionary.Root()->Count(); ++i)
        keys << dictionary.Root()->SubItems(i)->Name();
    // Alphabetical order, not code point order: Н (U+041D) has a lower code than г (U+0433) and
    // would otherwise come first.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("глянец"), QStringLiteral("Новое слово")}));
}
