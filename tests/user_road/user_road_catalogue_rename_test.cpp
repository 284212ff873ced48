// A profile system renamed in the catalogue editor on the real session: the
// objects named after it follow, so that its windows calculate as before;
// records emptied of their names take no object along.

#include "user_road_support.h"

#include "calc/state/calc_state.h"
#include "catalogue/object_names.h"
#include "catalogue/ui/config_f.h"
#include "data/dm/dm_f.h"
#include "data/dmc/dmc.h"
#include "designer/ui/vbm1.h"
#include "offers/ui/view_offers_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "pricing/ui/ctrl_f.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

const QString OldSystem = QStringLiteral("ПВХ-70");
// Typed: the keyboard of the tests gives Latin letters.
const QString NewSystem = QStringLiteral("PVC-70 Plus");
const QString Packing = QStringLiteral("Упаковка окна");

QString ConstructionObject(const QString &System)
{
    return System + QStringLiteral("_Конструкция");
}

// The system's construction object, found by the system's name (its
// reference stays empty), holds one packing of every window; saved beside
// the session, Сервис -> Обновить расчетную базу данных takes it in.
void AddConstructionObject(const FirstStartLogin &Login)
{
    FbConnection catalogue;
    catalogue.SetDatabaseName(Login.Folder() + QStringLiteral("BRGLOBAL.FDB"));
    catalogue.SetUserName(QStringLiteral("SYSDBA"));
    FbTransaction &transaction = catalogue.DefaultTransaction();
    FbExecute(transaction,
              QStringLiteral("insert into GOODS (ID, MAT_NAME, ARTICUL, MAT_EXPR, MAT_TYPE, EDIZM, ZGROUP, "
                             "PRICE_GROUP, PRICE_1, PRICE_2, PRICE_3, GOODP_I, GOODP_O5, PID) "
                             "select gen_id(GOODS_ID, 1), ?, 'УП', MAT_EXPR, MAT_TYPE, EDIZM, ZGROUP, PRICE_GROUP, "
                             "PRICE_1, PRICE_2, PRICE_3, GOODP_I, GOODP_O5, PID from GOODS where MAT_NAME = ?"),
              {Packing, QStringLiteral("Москитная сетка_Объект")});
    FbExecute(transaction,
              QStringLiteral("insert into GOODS (ID, MAT_NAME, PARAMS, MAT_TYPE, ZGROUP, PRICE_1, PRICE_2, PRICE_3, PID) "
                             "select gen_id(GOODS_ID, 1), ?, ?, 0, 0, 0, 0, 0, ID from GOODCAT where NAME = ?"),
              {ConstructionObject(OldSystem), QStringLiteral("Ширина,Высота"), QStringLiteral("Услуги")});
    FbExecute(transaction,
              QStringLiteral("insert into LINKS (ID, G_PID, G_ID, PARAMS, ZTYPE) "
                             "select gen_id(LINKS_ID, 1), p.ID, c.ID, '1', 0 from GOODS p, GOODS c "
                             "where p.MAT_NAME = ? and c.MAT_NAME = ?"),
              {ConstructionObject(OldSystem), Packing});
    transaction.Commit();
}

// What a calculated window came to: its material rows and its price.
struct Calculated {
    QString System;      // the panel's profile system
    std::string Rows;    // object, pieces, measure and price of each row, a line each
    double Price = 0;    // the added position's ZSUMB
};

std::string MaterialRows()
{
    const MaterialList &list = Calc().CalcSpisok;
    QStringList rows;
    for (int i = 0; i <= list.Last; ++i) {
        const matlist &row = list.Rows[size_t(i)];
        if (row.qty > 0)
            rows << QStringLiteral("%1 x%2 %3 at %4").arg(row.prof).arg(row.qty).arg(row.znach).arg(row.prize);
    }
    rows.sort();
    return rows.join(u'\n').toStdString();
}

// Добавить позиции: a window with an impost and a sash, Расчет, Ctrl+D.
Calculated CalculateWindow(TViewOffersF &Orders)
{
    Calculated result;
    WhenModalShows<TForm1>([&](TForm1 *designer) {
        DrawWindowWithImpostAndSash(*designer);
        CalculateAndAdd(*designer,
                        [&](TCtrl &panel) { result.System = Named<QComboBox>(panel, "ComboBoxPS")->currentText(); });
        result.Rows = MaterialRows();
        LeaveDesigner(*designer);
    });
    const int before = PositionCount();
    NamedAction(Orders, "AddToOfferA")->trigger();
    EXPECT_EQ(PositionCount(), before + 1);
    DataSet &positions = *DM->constructions;
    positions.Last();
    result.Price = positions.FieldByName(QStringLiteral("ZSUMB"))->AsFloat();
    return result;
}

// The user empties the field: its text selected, Backspace, Tab.
void Erase(QLineEdit *Field)
{
    Field->setFocus();
    Field->selectAll();
    QTest::keyClick(Field, Qt::Key_Backspace);
    QTest::keyClick(Field, Qt::Key_Tab);
}

int StoredObjects(const FirstStartLogin &Login, const QString &Name)
{
    FbConnection catalogue;
    catalogue.SetDatabaseName(Login.Folder() + QStringLiteral("BRGLOBAL.FDB"));
    catalogue.SetUserName(QStringLiteral("SYSDBA"));
    return FbSelectValue(catalogue.DefaultTransaction(), QStringLiteral("select count(*) from GOODS where MAT_NAME = ?"),
                         {Name})
        .toInt();
}

} // namespace

// Сервис -> Конфигуратор, the profile system ПВХ-70 renamed PVC-70 Plus in its
// editor, OK: its construction object takes the new name, the editor's
// name table shows it, and a window of the system calculates the same
// material list and price as before the rename.
TEST(UserRoadCatalogueRename, ARenamedProfileSystemsObjectsFollowAndItsWindowsCalculateAsBefore)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    WalkOrdersWindow(login, [&](TViewOffersF *orders) {
        AddConstructionObject(login);
        NamedAction(*orders, "N29")->trigger();
        orders->PageControl1->setCurrentWidget(orders->OTab);
        NamedAction(*orders, "NewOfferA")->trigger();
        const Calculated before = CalculateWindow(*orders);
        EXPECT_EQ(before.System, OldSystem);
        EXPECT_NE(before.Rows.find(Packing.toStdString()), std::string::npos) << before.Rows;

        {
            SCOPED_TRACE("Сервис -> Конфигуратор: Профильные системы, Редактировать, Наименование, OK; OK to leave");
            messages.Answer = mrOk;
            messages.Texts.clear();
            bool renamed = false;
            WhenModalShows<TConfigF>([&](TConfigF *catalogue) {
                const auto close = qScopeGuard([catalogue] { catalogue->reject(); });
                ASSERT_TRUE(DMC->Profsys->Locate(QStringLiteral("ProfName"), OldSystem));
                {
                    // The catalogue is a modal dialog too: the answer waits for the editor.
                    const EveryModal<QDialog> editors([&](QDialog *editor) {
                        if (editor->objectName() != QLatin1String("EditProfF"))
                            return;
                        Type(Named<QLineEdit>(*editor, "DBProfName"), NewSystem);
                        Named<QPushButton>(*editor, "BitBtn1")->click();
                        renamed = editor->result() == QDialog::Accepted;
                        if (!renamed)
                            editor->reject();
                    });
                    catalogue->Action(QStringLiteral("EditProfA"))->trigger();
                }
                EXPECT_EQ(GlobalObjects().Name(1), ConstructionObject(NewSystem));
                EXPECT_TRUE(GlobalObjects().Exists(1));
            });
            orders->MenuItem14->trigger();
            messages.Answer = mrYes;
            EXPECT_TRUE(renamed) << messages.Texts.join(u'\n').toStdString();
            EXPECT_EQ(StoredObjects(login, ConstructionObject(NewSystem)), 1);
            EXPECT_EQ(StoredObjects(login, ConstructionObject(OldSystem)), 0);
        }

        NamedAction(*orders, "N29")->trigger();
        const Calculated after = CalculateWindow(*orders);
        EXPECT_EQ(after.System, NewSystem);
        EXPECT_EQ(after.Rows, before.Rows);
        EXPECT_DOUBLE_EQ(after.Price, before.Price);
    });
}

// Сервис -> Конфигуратор: the addition Откос ПВХ and the fittings system
// Стандарт each emptied of its name in its editor, OK. Their objects keep
// their names: none becomes a bare "_Объект" or "_СтворкаВСборе", which
// every record without a name would claim.
TEST(UserRoadCatalogueRename, EmptiedNamesLeaveTheirObjectsAsTheyWere)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    WalkOrdersWindow(login, [&](TViewOffersF *orders) {
        messages.Answer = mrOk;
        messages.Texts.clear();
        QStringList saved;
        WhenModalShows<TConfigF>([&](TConfigF *catalogue) {
            const auto close = qScopeGuard([catalogue] { catalogue->reject(); });
            const EveryModal<QDialog> editors([&](QDialog *editor) {
                for (const char *field : {"DBNAME", "DBFURN"}) {
                    if (auto *name = editor->findChild<QLineEdit *>(QString::fromLatin1(field)))
                        Erase(name);
                }
                Named<QPushButton>(*editor, "BitBtn1")->click();
                if (editor->result() == QDialog::Accepted)
                    saved << editor->objectName();
                else
                    editor->reject();
            });
            // Дополнения: "Показывать все объекты", Откос ПВХ, Редактировать.
            catalogue->FilterCheckBoxK->click();
            ASSERT_TRUE(DMC->kompl->Locate(QStringLiteral("NAME"), QStringLiteral("Откос ПВХ")));
            catalogue->Action(QStringLiteral("EditKomplA"))->trigger();
            ASSERT_TRUE(DMC->Furn->Locate(QStringLiteral("FURN"), QStringLiteral("Стандарт")));
            catalogue->Action(QStringLiteral("EditFurnA"))->trigger();
        });
        orders->MenuItem14->trigger();
        messages.Answer = mrYes;
        EXPECT_EQ(saved, (QStringList{QStringLiteral("EditKomplF"), QStringLiteral("EditFurnF")}))
            << messages.Texts.join(u'\n').toStdString();
        EXPECT_EQ(messages.Texts, QStringList{QStringLiteral("Выйти из конфигуратора?")});
        EXPECT_EQ(StoredObjects(login, QStringLiteral("Откос ПВХ_Объект")), 1);
        EXPECT_EQ(StoredObjects(login, QStringLiteral("Стандарт_СтворкаВСборе")), 1);
        EXPECT_EQ(StoredObjects(login, QStringLiteral("_Объект")), 0);
        EXPECT_EQ(StoredObjects(login, QStringLiteral("_СтворкаВСборе")), 0);
    });
}
