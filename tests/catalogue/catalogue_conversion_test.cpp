/*
 * Runs the conversion to 3.1 through the editor and compares the catalogue rows and the log with
 * what each rule should produce. SetUp inserts a handful of objects and links, each chosen to meet
 * one rule, and must finish before the window is opened. Text reads single values back from the
 * database, Log splits the window's memo into lines, and Snapshot condenses the objects and links
 * into one string. With these the first test also proves that a second run finds nothing left to
 * do, and the second test covers a delete that the database refuses.
 */
#include "config_window_support.h"

#include "data/brsrv.h"
#include "platform/message_dialog.h"

#include <QPlainTextEdit>

// "Конвертировать в 3.1" on a small 3.0 catalogue: the profile system "P",
// variants of a glazing bead, a glass unit object of the older name, a
// substitution object, fittings and ordinary parameters and a leftover
// variant for the review list.
class CatalogueConversionTest : public ConfigWindowTest {
protected:
    // The IDs tie the rows to the expectations below: links 200 to 203 hang on objects 2, 5, 6 and
    // 7, and the furn row points to object 6, which is what makes that one a fittings object.
    // Object 7 has the same parameters but no such row, so the two show the different renaming.
    void SetUp() override
    {
        ConfigWindowTest::SetUp();
        for (const char *sql : {
                 "insert into goodcat (id, pid, name) values (1, 0, 'Объекты')",
                 "insert into profsys (id, profname) values (1, 'P')",
                 "insert into goods (id, pid, mat_name, mat_type) values (1, 1, 'штапик', 0)",
                 "insert into goods (id, pid, mat_name, mat_type) values (2, 1, 'штапикs', 0)",
                 "insert into goods (id, pid, mat_name, mat_type) values (3, 1, 'P_Steklof', 0)",
                 "insert into goods (id, pid, mat_name, mat_type) values (4, 1, 'X', 0)",
                 "insert into goods (id, pid, mat_name, mat_type) values (5, 1, 'X_chl', 0)",
                 "insert into goods (id, pid, mat_name, mat_type, params) values (6, 1, 'Фурн', 0, 'Q=1,W=[W]')",
                 "insert into goods (id, pid, mat_name, mat_type, params, mat_expr) "
                 "values (7, 1, 'Общий', 0, 'Q=1,W=[W]', '[W]*[H]')",
                 "insert into goods (id, pid, mat_name, mat_type) values (10, 1, 'Петля', 1)",
                 "insert into goods (id, pid, mat_name, mat_type) values (11, 1, 'Профиль', 1)",
                 "insert into goods (id, pid, mat_name, mat_type) values (13, 1, 'Уголp', 0)",
                 "insert into goods (id, pid, mat_name, mat_type) values (14, 1, 'Угол', 0)",
                 "insert into goods (id, pid, mat_name, mat_type) values (15, 1, 'Стекло  ', 0)",
                 "insert into links (id, g_pid, g_id, ztype, confexpr) values (200, 2, 10, 0, null)",
                 "insert into links (id, g_pid, g_id, ztype) values (201, 5, 10, 0)",
                 "insert into links (id, g_pid, g_id, ztype, params, confexpr) "
                 "values (202, 6, 10, 0, 'L=[L]', '[T]=1 AND [W]>0')",
                 "insert into links (id, g_pid, g_id, ztype, params) values (203, 7, 11, 0, 'Q=[H]')",
                 "insert into furn (id, furn, or_id) values (1, 'Фурнитура', 6)",
             })
            Exec(dbCatalogue, QString::fromUtf8(sql));
    }

    QString Text(const char *Sql) { return Stored(QString::fromUtf8(Sql)).toString(); }
    QStringList Log() const { return window->Memo1->toPlainText().split(QLatin1Char('\n')); }
    // Covers the columns that the conversion rewrites, in ID order, so that equal catalogues give
    // equal strings. Each nullable column goes through coalesce because joining text with a null
    // gives null in SQL, and list would then skip the whole row without a trace.
    QString Snapshot()
    {
        return Text("select list(t, '|') from (select id || ':' || mat_name || ':' || coalesce(params, '') || ':' || "
                    "coalesce(mat_expr, '') as t from goods order by id)") +
               Text("select list(t, '|') from (select id || ':' || g_pid || ':' || ztype || ':' || "
                    "coalesce(params, '') || ':' || coalesce(confexpr, '') as t from links order by id)");
    }
};

TEST_F(CatalogueConversionTest, ConvertsOnceAndASecondRunChangesNothing)
{
    Open();
    Trigger("Convert31A");
    EXPECT_EQ(Messages.first(), QStringLiteral("Конвертировать базу данных из версии 3.0 в версию 3.1?"));
    EXPECT_EQ(Messages.last(), QStringLiteral("Операция выполнена."));

    // The s variant merged into its object with the arc condition.
    EXPECT_EQ(Text("select count(*) from goods where id = 2"), QStringLiteral("0"));
    // Link 200 moved from object 2 to object 1. Its condition was null, so the added one stands
    // alone without a joining operator.
    EXPECT_EQ(Text("select g_pid || ':' || confexpr from links where id = 200"), QStringLiteral("1:[ПРОФИЛЬАРКА]=0"));
    // Only the part after the profile system's prefix is replaced.
    EXPECT_EQ(Text("select mat_name from goods where id = 3"), QStringLiteral("P_Стеклопакет"));
    // The substitution object's content belongs to X as substitutions.
    EXPECT_EQ(Text("select count(*) from goods where id = 5"), QStringLiteral("0"));
    // Link 201 went from owner 5 with type 0 to owner 4 with type 1.
    EXPECT_EQ(Text("select g_pid || ':' || ztype from links where id = 201"), QStringLiteral("4:1"));
    // Objects reached from the fittings and the links in which they are
    // members take the sash names, the others the opening's.
    EXPECT_EQ(Text("select params from goods where id = 6"), QStringLiteral("Кво=1,W=[ШСФ]"));
    // The operator is translated along with the names, so AND turns into И, while the numbers and
    // comparisons stay.
    EXPECT_EQ(Text("select params || '|' || confexpr from links where id = 202"),
              QStringLiteral("Длина=[Длина]|[ТипОткрывания]=1 И [ШСФ]>0"));
    EXPECT_EQ(Text("select params || '|' || mat_expr from goods where id = 7"),
              QStringLiteral("Кво=1,W=[Ширина]|[Ширина]*[Высота]"));
    EXPECT_EQ(Text("select params from links where id = 203"), QStringLiteral("Кво=[Высота]"));
    // The name was inserted with two trailing spaces, which the conversion removes.
    EXPECT_EQ(Text("select mat_name from goods where id = 15"), QStringLiteral("Стекло"));

    const QStringList first = Log();
    EXPECT_EQ(first.first(), QStringLiteral("Конвертация базы данных 3.1"));
    EXPECT_TRUE(first.contains(QStringLiteral("Удален объект \"штапикs\". Содержимое привязано к объекту \"штапик\".")));
    EXPECT_TRUE(first.contains(QStringLiteral("Переименован объект \"P_Steklof\" на \"P_Стеклопакет\".")));
    EXPECT_TRUE(first.contains(
        QStringLiteral("Удален объект \"X_chl\". Содержимое привязано к объекту \"X\" в подмену.")));
    EXPECT_TRUE(first.contains(QStringLiteral("Исправлен объект \"Фурн\"")));
    const int review = int(first.indexOf(QStringLiteral("Внимание! Необходимо вручную обработать следующие объекты:")));
    // The heading must exist and cannot be the first line, which is the title. The check is fatal
    // because the next line uses the index.
    ASSERT_GT(review, 0);
    // The name ends like a variant, yet it is listed for manual work and not merged, although an
    // object without the last letter exists.
    EXPECT_EQ(first.at(review + 1), QStringLiteral("Уголp"));
    EXPECT_EQ(first.last(), QStringLiteral("Операция выполнена."));

    const QString converted = Snapshot();
    // The second run starts directly instead of through the menu action.
    window->Convert31AExecute(false);
    EXPECT_EQ(Snapshot(), converted);
    // Apart from the name still waiting for review, the second run may print only lines that the
    // first run printed too.
    for (const QString &line : Log())
        EXPECT_TRUE(line == QStringLiteral("Уголp") || first.contains(line)) << line.toStdString();
    // No line may report a change. This also needs the memo to start afresh on each run, since the
    // first run's reports would fail here.
    for (const QString &line : Log())
        for (const char *change : {"Исправлен ", "Удален объект", "Переименован объект"})
            EXPECT_FALSE(line.startsWith(QString::fromUtf8(change))) << line.toStdString();
}

// The database refuses to remove the substitution object: the conversion
// ends with that refusal, not "done", and the object keeps its content, also
// after the session's next commit.
TEST_F(CatalogueConversionTest, ARefusedSubstitutionObjectKeepsItsContent)
{
    // The trigger refuses the delete of object 5 alone, so the other rules can still do their
    // work. It is created before the window opens its connection.
    Exec(dbCatalogue, QStringLiteral("create exception e_kept 'kept'"));
    Exec(dbCatalogue, QStringLiteral("create trigger goods_kept for goods before delete as begin "
                                     "if (old.id = 5) then exception e_kept; end"));
    Open();
    Trigger("Convert31A");
    EXPECT_TRUE(Messages.last().contains(QStringLiteral("kept"))) << Messages.last().toStdString();
    // A link that was moved but not rolled back would still be pending in this transaction.
    // Committing it makes such a leftover visible to the two checks below.
    TBRSRV::CommitTransaction(module->IBTransactionG());
    EXPECT_EQ(Text("select count(*) from goods where id = 5"), QStringLiteral("1"));
    // Owner 5 and type 0 are the values SetUp inserted.
    EXPECT_EQ(Text("select g_pid || ':' || ztype from links where id = 201"), QStringLiteral("5:0"));
}
