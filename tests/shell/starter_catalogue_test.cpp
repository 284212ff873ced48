// The starter catalogue on a fresh data folder: the first session fills the
// catalogue once, its rows hold together, and a window with an impost and a
// turn-tilt sash is drawn, calculated and priced on it in the real session.

#include "shell_test_support.h"

#include "common/test_support.h"
#include "data/base_files.h"
#include "data/brsrv.h"
#include "data/starter_catalogue.h"
#include "calc/state/calc_state.h"
#include "data/maintenance/clear_thread.h"
#include "designer/ui/vbm1.h"
#include "foundation/connection_values.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "offers/view_offers_hooks.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "pricing/pricing_panel.h"
#include "pricing/ui/ctrl_f.h"
#include "shell/login_f.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

QVariant CatalogueValue(const QString &Folder, const QString &Sql)
{
    FbConnection catalogue;
    catalogue.SetDatabaseName(Folder + QStringLiteral("BRGLOBAL.FDB"));
    catalogue.SetUserName(Connection().DatabaseUser);
    catalogue.SetPassword(Connection().DatabasePassword);
    return FbSelectValue(catalogue.DefaultTransaction(), Sql);
}

// One row of the bill of materials: the object, one piece's measure (a bar's
// length in mm), the pieces.
struct BomRow {
    QString Object;
    double Measure;
    int Pieces;
};

// The rows of List by object and measure, their pieces added up.
std::map<std::pair<QString, long>, int> Pieces(const MaterialList &List)
{
    std::map<std::pair<QString, long>, int> pieces;
    for (int i = 0; i <= List.Last; ++i) {
        const matlist &row = List.Rows.at(size_t(i));
        if (row.qty != 0)
            pieces[{row.prof.trimmed(), std::lround(row.znach)}] += row.qty;
    }
    return pieces;
}

} // namespace

// A first session completes the catalogue and then fills it: a catalogue
// whose rows refer to one another by name, every article with its object,
// every glass unit with its object, every link between existing objects,
// every sold object priced, each system with the profiles of a window.
TEST(StarterCatalogue, TheFirstSessionFillsTheCatalogueOnceAndItHoldsTogether)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    RunInSession(login, [] {});
    WaitForClearThread();
    FreeBRSRV();
    const QString folder = login.Folder();
    const auto value = [&folder](const char *Sql) { return CatalogueValue(folder, QString::fromUtf8(Sql)).toInt(); };

    EXPECT_EQ(value("select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME = 'STARTER_CATALOGUE'"), 0);
    const std::pair<const char *, int> counts[] = {
        {"select count(*) from PROFSYS", 2},
        {"select count(*) from FURN", 1},
        {"select count(*) from PANETYPES", 6},
        {"select count(*) from UTYPES", 2},
        {"select count(*) from LAMTYPES", 3},
        {"select count(*) from CONSTRTYPES", 3},
        {"select count(*) from REGIONS", 1},
        // Frame, impost, sash, shtulp, frame bead and sash bead in each system.
        {"select count(*) from PROFSYS s where (select count(distinct a.PARENTTIP) from ARTICULS a "
         "where a.PARENTID = cast(s.ID as varchar(20)) and a.PARENTTIP in (0, 1, 202, 5, 4, 3)) = 6", 2},
        // Orphans, each expected none.
        {"select count(*) from ARTICULS a where not exists (select 1 from GOODS g where g.MAT_NAME = a.ARTICUL)", 0},
        {"select count(*) from ARTICULS a where not exists "
         "(select 1 from PROFSYS s where cast(s.ID as varchar(20)) = a.PARENTID)", 0},
        {"select count(*) from PANETYPES p where not exists (select 1 from GOODS g where g.ID = p.OR_ID)", 0},
        {"select count(*) from LINKS l where not exists (select 1 from GOODS g where g.ID = l.G_ID) "
         "or not exists (select 1 from GOODS g where g.ID = l.G_PID)", 0},
        {"select count(*) from GOODS where MAT_TYPE > 0 and MATGROUP1 is distinct from 'монтаж' "
         "and (GOODP_O5 is null or GOODP_O5 <= 0)", 0},
        {"select count(*) from GOODS g where not exists (select 1 from GOODCAT c where c.ID = g.PID)", 0},
        // Names are looked up exactly: none carries blanks at its end.
        {"select count(*) from GOODS where char_length(MAT_NAME) <> char_length(trim(MAT_NAME))", 0},
        {"select count(*) from ARTICULS where char_length(ARTICUL) <> char_length(trim(ARTICUL))", 0},
        {"select count(*) from PANETYPES where char_length(NAME) <> char_length(trim(NAME))", 0},
        {"select count(*) from KOMPL where char_length(NAME) <> char_length(trim(NAME))", 0},
    };
    for (const auto &[sql, expected] : counts)
        EXPECT_EQ(value(sql), expected) << sql;
    // The list price in roubles: a frame metre of 260 at the margin 1.6.
    EXPECT_EQ(value("select GOODP_O5 from GOODS where MAT_NAME = 'ПВХ-70 Рама 66'"), 416);
}

// The installed catalogue stays empty unless the first start marks it; the
// filling of a marked one is all or nothing, so a failed one is tried again.
TEST(StarterCatalogue, OnlyAMarkedCatalogueIsFilledAndAFailedFillingKeepsTheMark)
{
    QTemporaryDir folder;
    const QString user = Connection().DatabaseUser;
    const QString password = Connection().DatabasePassword;
    const QString plain = folder.filePath(QStringLiteral("PLAIN.FDB"));
    const QString marked = folder.filePath(QStringLiteral("MARKED.FDB"));
    CreateInstalledBase(dbCatalogue, plain, user, password);
    CreateStarterCatalogueBase(marked, user, password);
    const auto connect = [&](FbConnection &Base, const QString &File) {
        Base.SetDatabaseName(File);
        Base.SetUserName(user);
        Base.SetPassword(password);
    };

    FbConnection empty;
    connect(empty, plain);
    EXPECT_FALSE(InstallPendingStarterCatalogue(empty));
    EXPECT_EQ(FbSelectValue(empty.DefaultTransaction(), QStringLiteral("select count(*) from GOODS")).toInt(), 0);

    // Without the schema steps the catalogue lacks its tables: nothing stays.
    FbConnection incomplete;
    connect(incomplete, marked);
    EXPECT_THROW(InstallPendingStarterCatalogue(incomplete), Exception);
    FbTransaction &transaction = incomplete.DefaultTransaction();
    EXPECT_EQ(FbSelectValue(transaction, QStringLiteral("select count(*) from GOODS")).toInt(), 0);
    EXPECT_EQ(FbSelectValue(transaction, QStringLiteral("select count(*) from GOODCAT")).toInt(), 0);
    EXPECT_EQ(FbSelectValue(transaction, QStringLiteral("select count(*) from RDB$GENERATORS "
                                                        "where RDB$GENERATOR_NAME = 'STARTER_CATALOGUE'"))
                  .toInt(),
              1);
}

// The road of a new user on the starter catalogue: a new position opens the
// designer, the window 1200 x 1400 with a vertical impost at 600, a fixed
// field and a turn-tilt sash is calculated and priced on the real panel
// without a message, and its bill of materials is what a window maker cuts.
TEST(StarterCatalogue, AWindowWithAnImpostAndATurnTiltSashCalculatesAndPrices)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    TECXMLParser window;
    window.LoadFromFile(FixturePath(QStringLiteral("shell/starter_window.xml")));
    std::map<std::pair<QString, long>, int> bom;
    QStringList messages;
    QStringList shown;
    double price = 0;
    QString system;
    QString glass;
    bool calculated = false;
    RunInSession(login, [&] {
        const MessageDialogHandler previous =
            SetMessageDialogHandler([&shown](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
                shown << Text;
                return int(mrNo);
            });
        WhenModalShows<TForm1>([&](TForm1 *designer) {
            TZkImage &model = designer->EditorModel();
            for (int i = 0; i < window.Root()->Count(); ++i) {
                const TXMLItem *part = window.Root()->SubItems(i);
                model.LevelItem(part->Name().toInt())->CopyFrom(part);
            }
            model.SetLevel(9);
            WhenModalShows<TCtrl>([&](TCtrl *panel) {
                PricingPanel &pricing = panel->Panel();
                system = pricing.ComboBoxPS.Text();
                glass = pricing.ComboBoxPaneTypes.Text();
                // A failure must not leave the modal windows through Qt's event loop.
                try {
                    pricing.Action(QStringLiteral("PrizeCC")).Execute();
                    pricing.Action(QStringLiteral("KomPred")).Execute();
                } catch (const Exception &error) {
                    ADD_FAILURE() << error.Message().toStdString();
                }
                CalcState &state = Calc();
                bom = Pieces(state.CalcSpisok);
                price = state.MatPriceSum;
                for (int i = 0; i < state.CalcMessageList.Root()->Count(); ++i)
                    messages << state.CalcMessageList.Root()->SubItems(i)->NamedItem(QStringLiteral("NAME"))->Text();
                panel->reject();
            });
            QTest::mouseClick(designer->BitBtnCalc, Qt::LeftButton);
            // Leaving the result tab asks to add the window to the order: No.
            QTest::mouseClick(designer->BitBtn8, Qt::LeftButton);
            calculated = true;
        });
        OffersHooks().LoadModelFromXML();
        SetMessageDialogHandler(previous);
    });
    WaitForClearThread();
    FreeBRSRV();

    ASSERT_TRUE(calculated);
    EXPECT_EQ(system, QStringLiteral("ПВХ-70"));
    EXPECT_EQ(glass, QStringLiteral("4-10-4-10-4"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Добавить изделие в заказ?")})
        << shown.join(QLatin1Char('\n')).toStdString();

    // Worked out by hand from the articles (ПВХ-70: frame face 66, sash
    // overlap 8, impost 82, sash 77, weld allowance 3 a bar end):
    // - frame bars: the sizes plus 2 x 3;
    // - the sash lies from the impost's sash line 600 + 33 to the frame's
    //   1200 - 58 and from 58 to 1400 - 58: 509 x 1284, bars plus 2 x 3;
    // - reinforcement 100 shorter than the bar it lies in;
    // - the glass of the sash: 509 - 2 x 63 by 1284 - 2 x 63; of the fixed
    //   field from the frame's glass line 48 to the impost's 600 - 23, by
    //   1400 - 2 x 48;
    // - the impost from frame to frame, 1400 - 2 x 66, square;
    // - the beads on the sight lines: the fixed field's from 66 to the
    //   impost's 600 - 41 by 1400 - 2 x 66, the sash's 509 - 2 x 77 by
    //   1284 - 2 x 77;
    // - the turn-tilt set for a sash up to 1400 high, its right hinge and a
    //   handle.
    const BomRow expected[] = {
        {QStringLiteral("ПВХ-70 Рама 66"), 1206, 2},
        {QStringLiteral("ПВХ-70 Рама 66"), 1406, 2},
        {QStringLiteral("ПВХ-70 Створка 77"), 515, 2},
        {QStringLiteral("ПВХ-70 Створка 77"), 1290, 2},
        {QStringLiteral("Армирование рамы 1,5 мм"), 1106, 2},
        {QStringLiteral("Армирование рамы 1,5 мм"), 1306, 2},
        {QStringLiteral("Армирование створки 1,5 мм"), 415, 2},
        {QStringLiteral("Армирование створки 1,5 мм"), 1190, 2},
        {QStringLiteral("ПВХ-70 Импост 82"), 1268, 1},
        {QStringLiteral("ПВХ-70 Штапик рамы 32"), 493, 2},
        {QStringLiteral("ПВХ-70 Штапик рамы 32"), 1268, 2},
        {QStringLiteral("ПВХ-70 Штапик створки 32"), 355, 2},
        {QStringLiteral("ПВХ-70 Штапик створки 32"), 1130, 2},
        {QStringLiteral("Стеклопакет 4-10-4-10-4"), 383 * 1158, 1},
        {QStringLiteral("Стеклопакет 4-10-4-10-4"), 529 * 1304, 1},
        {QStringLiteral("Комплект поворотно-откидной до 1400"), 1, 1},
        {QStringLiteral("Петля нижняя правая"), 1, 1},
        {QStringLiteral("Ручка оконная белая"), 1, 1},
    };
    for (const BomRow &row : expected)
        EXPECT_EQ((bom[{row.Object, std::lround(row.Measure)}]), row.Pieces)
            << row.Object.toStdString() << " " << row.Measure;
    QStringList objects;
    for (const auto &[key, pieces] : bom)
        objects << QStringLiteral("%1 %2 x %3").arg(key.first).arg(key.second).arg(pieces);
    const auto holds = [&bom](const QString &Object) {
        for (const auto &[key, pieces] : bom)
            if (key.first == Object)
                return true;
        return false;
    };
    for (const char *object : {"Армирование импоста 2 мм", "Уплотнитель EPDM черный"})
        EXPECT_TRUE(holds(QString::fromUtf8(object))) << object << "\n" << objects.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(holds(QStringLiteral("Уплотнитель EPDM серый")));
    EXPECT_GT(price, 0);
}
