/*
 * Runs the accessory installation dialog for the tests without a modal loop. The constructor fills
 * the catalogue, connects the panel to it, raises a model and diverts message boxes into Shown.
 * Install selects the catalogue row, puts the lines set into insert or edit state and executes the
 * panel's action, whose callback shows the real form and plays the user. Catalogue and model
 * changes therefore come before Install, and results are read from Items, Shown, StillOpen and the
 * view's drawn levels.
 */
#include "set_all_kompl_support.h"

#include "calc/state/calc_state.h"
#include "fixture_tables.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"

#include "model/model_tree.h"

#include <QPainter>
#include <QPolygonF>
#include <QPushButton>

#include <algorithm>

void OutlineView::GetModelDraw(TZkImage &Image, QPaintDevice &Canvas, int DLevel, int MarginX, int MarginY, int,
                               int, int, int, bool, bool, bool, bool)
{
    // The level is noted as requested, so 9 is recorded as 9 although level 6 is drawn for it.
    DrawnLevels << DLevel;
    const TXMLItem *params = FindItem(Image.LevelItem(0), mn::Params);
    const double xMin = Num(params, mn::XMIN), xMax = Num(params, mn::XMAX);
    const double yMin = Num(params, mn::YMIN), yMax = Num(params, mn::YMAX);
    // One scale serves both axes, the smaller ratio: 580 by 380 free pixels for 1000 by 1000 units
    // give 0.38. Both extents must be above zero.
    const double scale = std::min((Canvas.width() - 2.0 * MarginX) / (xMax - xMin),
                                  (Canvas.height() - 2.0 * MarginY) / (yMax - yMin));
    Image.CurrMST = scale;
    Image.DeltaX = (Canvas.width() - (xMax - xMin) * scale) / 2 - xMin * scale;
    // Canvas Y grows downwards, so the model is flipped: with height 400, Y from 0 to 600 and
    // scale 0.5, DeltaY is 350, which puts Y 0 at 350 and Y 600 at 50.
    Image.DeltaY = (Canvas.height() + (yMax - yMin) * scale) / 2 + yMin * scale;
    const auto at = [&](const TXMLItem *Vertex) {
        return QPointF(Image.DeltaX + Num(Vertex, mn::X) * scale, Image.DeltaY - Num(Vertex, mn::Y) * scale);
    };
    QPainter painter(&Canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    // Level 1 goes first, since its fill would cover the contours of the other level.
    for (int level : {1, DLevel == 9 ? 6 : DLevel}) {
        const TXMLItem *conturs = FindItem(Image.LevelItem(level), mn::Conturs);
        for (int c = 0; conturs && c < conturs->Count(); ++c) {
            QPolygonF outline;
            for (int v = 0; v < conturs->SubItems(c)->Count(); ++v)
                outline << at(conturs->SubItems(c)->SubItems(v));
            painter.setPen(QPen(Qt::darkGray, level == 1 ? 3 : 2));
            painter.setBrush(level == 1 ? QColor(235, 235, 235) : QColor(190, 220, 245));
            painter.drawPolygon(outline);
            if (level != 1)
                painter.drawText(outline.boundingRect(), Qt::AlignCenter, QString::number(c + 1));
        }
    }
}

namespace {

// The fields of the accessory catalogue (table KOMPL) the dialog and the
// copy into a line read.
FieldDefList KomplFields()
{
    FieldDefList defs;
    const auto add = [&defs](FieldType Type, const char *Names) {
        // Names are parted by exactly one blank; a second one would define a field with an empty
        // name.
        for (const QString &name : QString::fromLatin1(Names).split(QLatin1Char(' ')))
            defs.Add(name, Type, Type == FieldType::WideString ? 255 : 0);
    };
    add(FieldType::Integer, "ID PID TIP ALTYPE SKP TN OR_ID CLW HIQ UP1 UP2 UP3 UP4 UP5 UP6 UP7 UP8 UP9 ROUNDVALUE");
    add(FieldType::Float, "MAXW MAXL MONT DEMONT MQTY MPERCENT MLENGTH MINMONT PQ PL");
    add(FieldType::WideString, "NAME ZDESC MAT SKSSIZE WSIZES DEFVALUES SNAME1 SNAME2 SNAME3 SCODES URL TEXTDSC");
    add(FieldType::Blob, "KUParams IMG");
    return defs;
}

} // namespace

AccessoryDialogTest::AccessoryDialogTest()
    : Items(Fixture.Environment().curkompl())
{
    Kompl.FieldDefs() = KomplFields();
    Kompl.CreateDataSet();
    const FixtureFile file(QStringLiteral("accessories.xml"));
    AppendFixtureRows(Kompl, *file.Table(QStringLiteral("kompl")), file.Name());
    Panel.KomplSet = &Kompl;
    Panel.GoodsSet = &Fixture.Set(QStringLiteral("goods"));
    UseModel(QStringLiteral("base_window"));
    // Answering OK at once keeps a message box from blocking the test.
    FPrevious = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
        Shown << TranslateText(MessageText(Text));
        return int(mrOk);
    });
}

AccessoryDialogTest::~AccessoryDialogTest()
{
    // The handler captures this, so it must not outlive the fixture.
    SetMessageDialogHandler(FPrevious);
}

TZkImage &AccessoryDialogTest::UseModel(const QString &Name)
{
    // The earlier model is destroyed here, so item pointers and references into it end, and the
    // designer needs the new pointer.
    Model = Fixture.RaiseModel(Name);
    Model->SetView(&View);
    Designer.Model = Model.get();
    Designer.Tip = 7;
    return *Model;
}

void AccessoryDialogTest::SetAccessory(int ID, const std::vector<std::pair<const char *, QVariant>> &Values)
{
    ASSERT_TRUE(Kompl.Locate(QStringLiteral("ID"), ID));
    Kompl.Edit();
    for (const auto &[name, value] : Values)
        Kompl.FieldByName(QString::fromLatin1(name))->SetValue(value);
    Kompl.Post();
}

void AccessoryDialogTest::SetParams(int ID, const std::vector<Param> &Params)
{
    TECXMLParser document;
    TXMLItem *root = document.Root();
    root->SetName(QStringLiteral("KUParams"));
    for (const Param &param : Params) {
        TXMLItem *item = root->New(QStringLiteral("P"));
        for (const auto &[name, text] : param)
            item->New(name)->SetText(text);
    }
    ASSERT_TRUE(Kompl.Locate(QStringLiteral("ID"), ID));
    Kompl.Edit();
    SaveToBlob(document, *Kompl.FieldByName(QStringLiteral("KUParams")), 0, 0, 0);
    Kompl.Post();
}

bool AccessoryDialogTest::Install(int ID, const std::function<void(TSetAllKomplF &)> &Play, bool NewLine)
{
    EXPECT_TRUE(Kompl.Locate(QStringLiteral("ID"), ID));
    if (NewLine)
        Items.Append();
    else
        Items.Edit();
    bool accepted = false;
    // The callback holds references to Play and accepted, which end with this call; each Install
    // sets a new one before the action runs.
    Panel.ShowSetAllKompl = [&](SetAllKompl &Installation) {
        TSetAllKomplF form(Installation);
        form.PickGoods = [this] { return PickedGoods; };
        form.show();
        Play(form);
        StillOpen = form.isVisible();
        // A form that refused OK is still open and not accepted, so it counts as false like a
        // cancelled one.
        accepted = form.result() == QDialog::Accepted;
        return accepted;
    };
    Panel.Action(QStringLiteral("SetAllKomplA")).Execute();
    return accepted;
}

void AccessoryDialogTest::ClickOk(TSetAllKomplF &Form)
{
    Find<QPushButton>(Form, QStringLiteral("BitBtnOk"))->click();
}

// The walk moves the cursor to the end, so a test that edits a certain line afterwards has to go
// back to it.
QVariantList AccessoryDialogTest::Lines(const char *FieldName)
{
    QVariantList values;
    for (Items.First(); !Items.Eof(); Items.Next())
        values << Items.FieldByName(QString::fromLatin1(FieldName))->Value();
    return values;
}
