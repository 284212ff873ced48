// What the windows and modules ask of the working session through their
// hooks, answered by the real session on a fresh data folder.

#include "shell_test_support.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "data/dm/dm_f.h"
#include "data/dmc/dmc.h"
#include "data/maintenance/clear_thread.h"
#include "designer/ui/vbm1.h"
#include "foundation/lang/translation.h"
#include "foundation/process_flags.h"
#include "offers/ui/dict_ctrl_f.h"
#include "offers/ui/view_offers_f.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/ui/data_set_model.h"
#include "platform/ui/data_source.h"
#include "reports/report_start.h"
#include "shell/login_f.h"
#include "shell/session_setup.h"

#include <QAction>
#include <QImage>
#include <QPushButton>
#include <QScopeGuard>

#include <gtest/gtest.h>

// RunInSession runs the lambda while a session is open, and each block checks one group of hooks.
// A block asserts that a hook is set before it calls it, and ends by comparing the answer with
// state the block prepared or the session already holds. The state is shared by the whole process,
// so blocks that alter it restore it through a scope guard.
TEST(SessionHooks, TheSessionAnswersWhatItsWindowsAndModulesAsk)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    RunInSession(login, [] {
        {
            SCOPED_TRACE("the catalogue module: element type captions and the main module's data sets");
            const DMCHooks &catalogue = TDMC::Hooks();
            ASSERT_TRUE(catalogue.GetTipName);
            EXPECT_EQ(catalogue.GetTipName(202), QStringLiteral("створка"));
            ASSERT_TRUE(catalogue.MainDataModule);
            EXPECT_EQ(catalogue.MainDataModule(), DM);
        }
        {
            SCOPED_TRACE("the orders window knows an automation start");
            const auto started = Flags().AutomationStarted;
            // The guard also runs when an ASSERT returns early from the lambda, so the flag cannot
            // stay set for later tests.
            const auto restore = qScopeGuard([started] { Flags().AutomationStarted = started; });
            Flags().AutomationStarted = true;
            ASSERT_TRUE(OffersHooks().StartedByAutomation);
            EXPECT_TRUE(OffersHooks().StartedByAutomation());
        }
        {
            SCOPED_TRACE("the drawing report's objects are the openings the report drawings rendered");
            // The images are kept from index 1 while the report's hook counts from 0, so
            // DrawingObjectImage(0) must return OpeningImages[1]. The odd size of 3 by 2
            // identifies the picture.
            QImage &opening = Calc().Environment().OpeningImages[1];
            const auto forget = qScopeGuard([&opening] { opening = QImage(); });
            opening = QImage(3, 2, QImage::Format_RGB32);
            ASSERT_TRUE(ReportStartHooks().DrawingObjectImage);
            EXPECT_EQ(ReportStartHooks().DrawingObjectImage(0).size(), QSize(3, 2));
        }
        {
            SCOPED_TRACE("the conversion's impost levelling reaches the panel, which says why it levels nothing");
            ASSERT_NE(Form1, nullptr);
            ASSERT_TRUE(Form1->Logic().Links.MakeBalRecA);
            // This is a reference into the shared line model. With -2 in the first record the
            // panel refuses to level and shows its message, and the guard sets the record back to
            // 0.
            int &first = Calc().LineModel.BAlign().REC[0];
            const auto clear = qScopeGuard([&first] { first = 0; });
            first = -2;
            MessageLog messages;
            Form1->Logic().Links.MakeBalRecA();
            EXPECT_EQ(messages.Texts, QStringList{QStringLiteral("Импост уже уравнен автоматически!")});
        }
        {
            SCOPED_TRACE("report 21 has no template: the menu leaves it out, the payments' print button says so");
            ASSERT_NE(ViewOffersF, nullptr);
            EXPECT_FALSE(ViewOffersF->StandartReport_21->isVisible());
            ASSERT_NE(DictCtrlF, nullptr);
            MessageLog messages;
            // The click must produce one message instead of a report, because the template is not
            // there.
            DictCtrlF->BitBtn2->click();
            ASSERT_EQ(messages.Texts.size(), 1);
            // Two fragments are compared instead of the whole text, so other wording in the
            // message may differ.
            for (const QString &part : {QStringLiteral("Не найден шаблон отчета"), QStringLiteral(" 21 (BrelmoxReport_21.fr3)")})
                EXPECT_TRUE(messages.Texts.first().contains(part)) << messages.Texts.first().toStdString();
        }
    });
    WaitForClearThread();
    FreeBRSRV();
}

// Colours are stored under their untranslated names; every grid shows them in
// the user's language, and other texts as they are.
TEST(SessionHooks, GridsShowAStoredColourInTheUsersLanguage)
{
    InstallUiHandlers();
    // The current language is global; the guard returns it to Russian however the test ends.
    const auto russian = qScopeGuard([] { SetCurrentLanguage(QStringLiteral("ru")); });
    LoadLanguageResource(QStringLiteral("LNG"));
    DataSet positions;
    positions.FieldDefs().Add(QStringLiteral("ColorName"), FieldType::WideString, 40);
    positions.FieldDefs().Add(QStringLiteral("POS"), FieldType::WideString, 40);
    positions.CreateDataSet();
    // The rows hold a colour under its Russian name, the same colour under its German name, and
    // one that is expected to read the same in both languages.
    for (const char *stored : {"Белый", "Weiß", "Дуб"}) {
        positions.Append();
        positions.FieldByName(QStringLiteral("ColorName"))->SetAsString(QString::fromUtf8(stored));
        // POS holds the same word as a translatable colour, which shows that translation depends
        // on the column and not on the text.
        positions.FieldByName(QStringLiteral("POS"))->SetAsString(QStringLiteral("Белый"));
        positions.Post();
    }
    DataSource source;
    source.SetDataSet(&positions);
    DataSetModel model;
    model.SetSource(&source);
    // Reads a cell through the model, as a grid does, since the data set itself keeps the stored
    // text.
    const auto shown = [&model](int row, const char *field) {
        return model.data(model.index(row, model.ColumnOf(QLatin1String(field))), Qt::DisplayRole).toString();
    };
    // The model is not rebuilt between languages, so the text must be translated at the time it is
    // read. Row 1, stored as "Weiß", has to show "Белый" in Russian, so a German stored name is
    // translated as well.
    for (const auto &[language, white] : {std::pair{"de", "Weiß"}, std::pair{"ru", "Белый"}}) {
        SetCurrentLanguage(QString::fromLatin1(language));
        EXPECT_EQ(shown(0, "ColorName"), QString::fromUtf8(white)) << language;
        EXPECT_EQ(shown(1, "ColorName"), QString::fromUtf8(white)) << language;
        EXPECT_EQ(shown(2, "ColorName"), QStringLiteral("Дуб")) << language;
        EXPECT_EQ(shown(0, "POS"), QStringLiteral("Белый")) << language;
    }
}
