// Additions of a window on the real session: sills aligned to the window's
// width or not, through saving, reopening and recalculating; the next window
// loaded from the library after the add starts without them; and the frame
// and sash numbers of a calculated window's merged material list.

#include "user_road_support.h"

#include "calc/model_file/model_reader.h"
#include "calc/state/calc_state.h"
#include "data/dm/dm_f.h"
#include "designer/ui/vbm1.h"
#include "editor/zk_image_control_f.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/ui/view_offers_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "pricing/pricing_panel.h"
#include "pricing/ui/ctrl_f.h"
#include "pricing/ui/set_all_kompl_f.h"
#include "shell/main_f.h"
#include "shell/session_setup.h"

#include <QDoubleSpinBox>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Three additions of the starter catalogue: one the user keeps at its own
// length, two aligned to the width, one shorter and one longer than the
// 700 mm window.
struct Sill {
    const char *Name;
    bool AlignToWidth;
    const char *Typed;
    const char *Length;
};
const Sill Sills[] = {{"Подоконник ПВХ 250", false, "650", "650"},
                      {"Подоконник ПВХ 400", true, "600", "700"},
                      {"Отлив оцинкованный 150", true, "760", "760"}};

// The user picks the addition Name in the catalogue, fills its dialog and
// presses OK.
void AddAddition(TCtrl &Panel, const QString &Name, const std::function<void(TSetAllKomplF &)> &Fill)
{
    ASSERT_TRUE(DM->kompl->Locate(QStringLiteral("NAME"), Name)) << Name.toStdString();
    bool shown = false;
    WhenModalShows<TSetAllKomplF>([&](TSetAllKomplF *dialog) {
        shown = true;
        Fill(*dialog);
        Named<QPushButton>(*dialog, "BitBtnOk")->click();
    });
    Panel.Panel().BitBtnAddKomplClick(nullptr);
    EXPECT_TRUE(shown) << Name.toStdString();
}

// A sill: its length typed and the alignment chosen.
void AddSill(TCtrl &Panel, const Sill &S)
{
    AddAddition(Panel, QString::fromUtf8(S.Name), [&S](TSetAllKomplF &Dialog) {
        Named<QRadioButton>(Dialog, S.AlignToWidth ? "RadioButtonAL1" : "RadioButtonAL0")->click();
        Type(Named<QDoubleSpinBox>(Dialog, "SpinBoxP1"), QString::fromUtf8(S.Typed));
    });
}

// The length (UQTY) of each addition by its name.
QMap<QString, QString> ShownLengths()
{
    QMap<QString, QString> lengths;
    DataSet &lines = *DM->curkompl;
    for (lines.First(); !lines.Eof(); lines.Next())
        lengths[lines.FieldByName(QStringLiteral("NAME"))->AsString()] = lines.FieldByName(QStringLiteral("UQTY"))->AsString();
    return lengths;
}

// The same of the current position's stored model.
QMap<QString, QString> StoredLengths()
{
    TECXMLParser model;
    ReadModelDocument(DM->constructions->FieldByName(QStringLiteral("MODEL"))->AsBytes(), model);
    QMap<QString, QString> lengths;
    TXMLItem *records = model.Root()->NamedItem(QStringLiteral("KOMPL"));
    for (int i = 0; i < records->Count(); ++i) {
        TXMLItem *record = records->SubItems(i);
        lengths[record->NamedItem(QStringLiteral("NAME"))->Text()] = record->NamedItem(QStringLiteral("UQTY"))->Text();
    }
    return lengths;
}

QMap<QString, QString> ExpectedLengths()
{
    QMap<QString, QString> lengths;
    for (const Sill &s : Sills)
        lengths[QString::fromUtf8(s.Name)] = QString::fromUtf8(s.Length);
    return lengths;
}

std::string Shown(const QMap<QString, QString> &Lengths)
{
    QStringList lines;
    for (auto i = Lengths.cbegin(); i != Lengths.cend(); ++i)
        lines << i.key() + QStringLiteral(": ") + i.value();
    return lines.join(u'\n').toStdString();
}

} // namespace

// A 700 mm window takes a sill at 650 mm, and a sill and a drip aligned to its
// width: the first keeps its length, the aligned ones take the width or
// their own length beyond it. The lengths stay as stored, recalculated and
// reopened; the catalogue's articles filter works while the construction is
// open only, also when a model fails to load.
TEST(UserRoadAdditions, SillsAlignedToTheWidthFollowItThroughSaveRecalculationAndReopening)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    const QMap<QString, QString> expected = ExpectedLengths();
    WalkOrdersWindow(login, [&](TViewOffersF *orders) {
        orders->PageControl1->setCurrentWidget(orders->OTab);
        NamedAction(*orders, "NewOfferA")->trigger();
        {
            SCOPED_TRACE("Добавить позиции: Глухая 700 x 1500, Расчет, three additions, Ctrl+D");
            WhenModalShows<TForm1>([&](TForm1 *designer) {
                DrawFixedWindow(*designer);
                CalculateAndAdd(*designer, [&](TCtrl &panel) {
                    EXPECT_TRUE(TDM::Hooks().ModelLoadActive());
                    for (const Sill &s : Sills)
                        AddSill(panel, s);
                    EXPECT_EQ(ShownLengths(), expected) << Shown(ShownLengths());
                });
                LeaveDesigner(*designer);
            });
            NamedAction(*orders, "AddToOfferA")->trigger();
            ASSERT_EQ(PositionCount(), 1) << messages.Texts.join(u'\n').toStdString();
            EXPECT_FALSE(TDM::Hooks().ModelLoadActive());
            EXPECT_EQ(StoredLengths(), expected) << Shown(StoredLengths());
        }
        {
            SCOPED_TRACE("Пересчитать заказ (Ctrl+R)");
            messages.Answer = mrOk;
            NamedAction(*orders, "RecalcOfA")->trigger();
            messages.Answer = mrYes;
            DM->constructions->First();
            EXPECT_EQ(StoredLengths(), expected) << Shown(StoredLengths());
        }
        {
            SCOPED_TRACE("Конструкции -> Редактировать: the panel, Выход, Выход");
            WhenModalShows<TCtrl>([&](TCtrl *panel) {
                EXPECT_EQ(ShownLengths(), expected) << Shown(ShownLengths());
                Named<QPushButton>(*panel, "BitBtnExit")->click();
                WhenModalShows<TForm1>([](TForm1 *designer) { LeaveDesigner(*designer); });
            });
            NamedAction(*orders, "EditModelA")->trigger();
        }
        {
            SCOPED_TRACE("a model of a newer version is refused");
            TECXMLParser newer;
            newer.LoadFromBytes("<BrelmoxModelFile><MinVer>99</MinVer></BrelmoxModelFile>");
            EXPECT_THROW(mainF->LoadModelFromXML(&newer), EMathError);
            EXPECT_FALSE(TDM::Hooks().ModelLoadActive());
        }
    });
}

namespace {

// The user loads the library model Name in the designer's model tab.
void LoadFromLibrary(TForm1 &Designer, MessageLog &Messages, const char *Name)
{
    TZkImageControlF &editor = Designer.ZkImageControlF();
    ClickTab(editor, editor.TabSheetModel);
    ASSERT_TRUE(DM->Models->Locate(QStringLiteral("NAME"), QString::fromUtf8(Name))) << Name;
    const int answer = Messages.Answer;
    Messages.Answer = mrOk;
    editor.Action(QStringLiteral("LoadModelA"))->trigger();
    Messages.Answer = answer;
}

// The catalogue IDs of the additions that the stored offer of the current
// position lists.
QList<int> StoredOfferAdditions()
{
    TECXMLParser offer;
    LoadFromBlob(offer, *DM->constructions->FieldByName(QStringLiteral("OFFER")), 0, 0, 0);
    TXMLItem *items = offer.Root()->NamedItem(QStringLiteral("OFFERITEMS"));
    QList<int> additions;
    for (int i = 0; i < items->Count(); ++i) {
        TXMLItem *item = items->SubItems(i);
        if (item->IndexOfName(QStringLiteral("KID")) >= 0)
            additions << item->NamedItem(QStringLiteral("KID"))->AsInteger();
    }
    return additions;
}

// On the first session's orders window: Заказ -> Новый, Design in the
// designer of its positions (left by "Выход"), "Добавить в заказ", and
// Added looks at the order.
void DesignNewOrder(const std::function<void(TForm1 &, MessageLog &)> &Design,
                    const std::function<void(MessageLog &)> &Added)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    WalkOrdersWindow(login, [&](TViewOffersF *orders) {
        orders->PageControl1->setCurrentWidget(orders->OTab);
        NamedAction(*orders, "NewOfferA")->trigger();
        WhenModalShows<TForm1>([&](TForm1 *designer) {
            Design(*designer, messages);
            LeaveDesigner(*designer);
        });
        NamedAction(*orders, "AddToOfferA")->trigger();
        Added(messages);
    });
}

} // namespace

// A library window with a sill is added; in the designer that stays open the
// next library window is loaded: it is the order's next position, priced and
// offered without the first one's sill, which stays with the first. The
// panel's "Предложение" before the order has a position says so.
TEST(UserRoadAdditions, TheNextLibraryWindowAfterTheAddCarriesNoneOfTheAddedOnesAdditions)
{
    const Sill &sill = Sills[0];
    const QString sillName = QString::fromUtf8(sill.Name);
    int sillID = 0;
    DesignNewOrder(
        [&](TForm1 &designer, MessageLog &messages) {
            {
                SCOPED_TRACE("Окно глухое 800 x 1200 from the library, Расчет, Предложение, a sill, Ctrl+D");
                LoadFromLibrary(designer, messages, "Окно глухое 800 x 1200");
                CalculateAndAdd(designer, [&](TCtrl &panel) {
                    messages.Texts.clear();
                    Named<QToolButton>(panel, "ButtonOffer")->click();
                    EXPECT_EQ(messages.Texts, QStringList{QStringLiteral(
                                                  "В заказе нет позиций! Предложение печатается по позициям заказа: "
                                                  "сначала добавьте изделие в заказ.")});
                    AddSill(panel, sill);
                    sillID = DM->kompl->FieldByName(QStringLiteral("ID"))->AsInteger();
                });
                ASSERT_EQ(PositionCount(), 1) << messages.Texts.join(u'\n').toStdString();
                EXPECT_EQ(StoredOfferAdditions(), QList<int>{sillID});
            }
            {
                SCOPED_TRACE("the designer stays open: Окно поворотно-откидное 700 x 1400 from the library, "
                             "Расчет, Ctrl+D");
                LoadFromLibrary(designer, messages, "Окно поворотно-откидное 700 x 1400");
                CalculateAndAdd(designer, [&](TCtrl &) { EXPECT_TRUE(ShownLengths().isEmpty()) << Shown(ShownLengths()); });
                ASSERT_EQ(PositionCount(), 2) << messages.Texts.join(u'\n').toStdString();
                EXPECT_TRUE(StoredOfferAdditions().isEmpty());
                EXPECT_TRUE(StoredLengths().isEmpty()) << Shown(StoredLengths());
            }
        },
        [&](MessageLog &) {
            EXPECT_EQ(PositionCount(), 2);
            DM->constructions->First();
            const QMap<QString, QString> first{{sillName, QString::fromUtf8(sill.Length)}};
            EXPECT_EQ(StoredLengths(), first) << Shown(StoredLengths());
        });
}

namespace {

// An addition of the catalogue: its name and type.
struct Addition {
    QString Name;
    int Type = 0;
};

QList<Addition> CatalogueAdditions()
{
    QList<Addition> additions;
    DataSet &catalogue = *DM->kompl;
    for (catalogue.First(); !catalogue.Eof(); catalogue.Next())
        additions.append({catalogue.FieldByName(QStringLiteral("NAME"))->AsString(),
                          catalogue.FieldByName(QStringLiteral("TIP"))->AsInteger()});
    return additions;
}

// The user adds the addition as its dialog asks: a piece by length at the
// window's width that it starts with, placed "По ширине", opening 1 ticked,
// or (Manual) the opening's sizes typed; a plain one as it comes.
void AddAsAsked(TCtrl &Panel, const Addition &A, bool Manual)
{
    AddAddition(Panel, A.Name, [&](TSetAllKomplF &Dialog) {
        if (A.Type == 1)
            Named<QRadioButton>(Dialog, "RadioButtonAL1")->click();
        if (A.Type < 3 || A.Type == 7)
            return;
        if (Manual) {
            Named<QTabWidget>(Dialog, "TabControlPRMan")->setCurrentIndex(1);
            Type(Named<QDoubleSpinBox>(Dialog, "SpinBoxW"), QStringLiteral("700"));
            Type(Named<QDoubleSpinBox>(Dialog, "SpinBoxH"), QStringLiteral("1400"));
            return;
        }
        auto *openings = Named<QListWidget>(Dialog, "ListBoxP3");
        for (int i = 0; i < openings->count(); ++i)
            openings->item(i)->setCheckState(i == 0 ? Qt::Checked : Qt::Unchecked);
    });
}

// The measures of the merged list's rows of the objects whose name begins
// with Name.
QList<long> Measures(const QString &Name)
{
    const MaterialList &list = Calc().CalcSpisok;
    QList<long> measures;
    for (int i = 0; i <= list.Last; ++i) {
        const matlist &row = list.Rows[size_t(i)];
        if (row.qty != 0 && row.prof.startsWith(Name))
            measures << std::lround(row.znach);
    }
    std::sort(measures.begin(), measures.end());
    return measures;
}

} // namespace

// Every addition of the starter catalogue on the library's turn-tilt window,
// each as its dialog asks (those placed on an opening once on opening 1 and,
// where the dialog offers it, once on an opening of 700 x 1400 typed by
// hand), is priced by "Цена" without a message. The sill and the slope are
// measured on the whole window, not on its sash: the sill along its width,
// the slope along the top and both sides.
TEST(UserRoadAdditions, EveryStarterAdditionIsPricedOnAStarterWindow)
{
    DesignNewOrder(
        [](TForm1 &designer, MessageLog &messages) {
            LoadFromLibrary(designer, messages, "Окно поворотно-откидное 700 x 1400");
            CalculateAndAdd(designer, [&](TCtrl &panel) {
                const QList<Addition> additions = CatalogueAdditions();
                ASSERT_EQ(additions.size(), 6);
                for (const Addition &addition : additions) {
                    AddAsAsked(panel, addition, false);
                    if (addition.Type == 5 || addition.Type == 9)
                        AddAsAsked(panel, addition, true);
                }
                messages.Texts.clear();
                Named<QToolButton>(panel, "ButtonPrice0")->click();
                EXPECT_GT(ShownPrice(messages.Texts), 0) << messages.Texts.join(u'\n').toStdString();
                EXPECT_EQ(messages.Texts.size(), 1) << messages.Texts.join(u'\n').toStdString();
                const TXMLItem *warnings = Calc().CalcMessageList.Root();
                for (int i = 0; i < warnings->Count(); ++i)
                    ADD_FAILURE() << warnings->SubItems(i)->NamedItem(QStringLiteral("NAME"))->Text().toStdString();
                DataSet &lines = *DM->curkompl;
                for (lines.First(); !lines.Eof(); lines.Next())
                    EXPECT_GT(lines.FieldByName(QStringLiteral("PPrice"))->AsFloat(), 0)
                        << lines.FieldByName(QStringLiteral("NAME"))->AsString().toStdString();
                EXPECT_EQ(Measures(QStringLiteral("Подоконник ПВХ 250")), QList<long>{700});
                EXPECT_EQ(Measures(QStringLiteral("Откос ПВХ")), QList<long>{700 + 2 * 1400});
            });
        },
        [](MessageLog &messages) { EXPECT_EQ(PositionCount(), 1) << messages.Texts.join(u'\n').toStdString(); });
}

// The slope of the library's balcony block runs along its top and both
// sides of its taller frame, the door's: the window's side over the step and
// the door's jamb under it make up that height.
TEST(UserRoadAdditions, TheSlopeOfABalconyBlockRunsAlongItsTopAndTheDoorsHeightOnBothSides)
{
    DesignNewOrder(
        [](TForm1 &designer, MessageLog &messages) {
            LoadFromLibrary(designer, messages, "Балконный блок: дверь 700 x 2100 и окно 1200 x 1400");
            CalculateAndAdd(designer, [&](TCtrl &panel) {
                AddAsAsked(panel, {QStringLiteral("Откос ПВХ"), 1}, false);
                messages.Texts.clear();
                Named<QToolButton>(panel, "ButtonPrice0")->click();
                EXPECT_EQ(messages.Texts.size(), 1) << messages.Texts.join(u'\n').toStdString();
                EXPECT_EQ(Measures(QStringLiteral("Откос ПВХ")), QList<long>{1900 + 2 * 2100});
            });
        },
        [](MessageLog &messages) { EXPECT_EQ(PositionCount(), 1) << messages.Texts.join(u'\n').toStdString(); });
}

namespace {

// The sash and frame numbers of the merged list's rows in each opening.
QMap<int, QPair<int, int>> OpeningNumbers(const MaterialList &List)
{
    QMap<int, QPair<int, int>> numbers;
    for (int i = 0; i <= List.Last; ++i) {
        const matlist &row = List.Rows[size_t(i)];
        if (row.nop > 0)
            numbers.insert(row.nop, {row.nos, row.nor});
    }
    return numbers;
}

} // namespace

// A window with an impost and a turn-tilt sash in each field: the glass units
// and beads of the merged list carry the sash of their opening and frame 1,
// as the calculation numbered them.
TEST(UserRoadAdditions, TheMergedListOfATwoSashWindowCarriesItsFrameAndSashNumbers)
{
    DesignNewOrder(
        [](TForm1 &designer, MessageLog &) {
            DrawWindowWithImpostAndSash(designer);
            {
                SCOPED_TRACE("a second sash: tab Створка, Поворотно-откидная левая, click in the left field");
                TZkImageControlF &editor = designer.ZkImageControlF();
                ClickTab(editor, editor.findChild<QWidget *>(QStringLiteral("TabSheetL2")));
                editor.Action(QStringLiteral("T9"))->trigger();
                ClickDrawing(designer, 150, 300);
            }
            CalculateAndAdd(designer, [](TCtrl &) {
                // The classic designer's rows are numbered by the calculation's line model.
                EXPECT_EQ(TDM::Hooks().ModelTip(), 7);
                EXPECT_EQ(TDM::Hooks().CurrentLineModel(), &Calc().LineModel);
            });
            const QMap<int, QPair<int, int>> numbers = OpeningNumbers(Calc().CalcSpisok);
            const QMap<int, QPair<int, int>> expected{{1, {1, 1}}, {2, {2, 1}}};
            EXPECT_EQ(numbers, expected);
        },
        [](MessageLog &messages) { EXPECT_EQ(PositionCount(), 1) << messages.Texts.join(u'\n').toStdString(); });
}
