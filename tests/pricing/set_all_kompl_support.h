#pragma once

#include "common/null_image_view.h"
#include "pricing_test_support.h"

#include "pricing/accessories/set_all_kompl.h"
#include "model/zk_image_view.h"
#include "platform/dataset/data_set.h"
#include "pricing/ui/set_all_kompl_f.h"

#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>

class TZkImage;

// Draws a level's contours with their numbers fitted into the canvas, as
// the designer's view does, and leaves its scale and offsets in the model.
class OutlineView : public NullImageView {
public:
    void GetModelDraw(TZkImage &Image, QPaintDevice &Canvas, int DLevel, int MarginX, int MarginY, int, int, int,
                      int, bool, bool, bool, bool) override;
    QList<int> DrawnLevels;
};

// One user parameter of an accessory: its children's names and texts.
using AccessoryParam = std::vector<std::pair<QString, QString>>;

// The installation dialog over the fixture's accessories (accessories.xml)
// and a graphic window: the panel's action shows the real form offscreen,
// Play acts as the user, and the message boxes are recorded.
class AccessoryDialogTest : public PanelTest {
protected:
    AccessoryDialogTest();
    ~AccessoryDialogTest() override;

    // Catalogue fields of accessory ID.
    void SetAccessory(int ID, const std::vector<std::pair<const char *, QVariant>> &Values);
    // The user parameters of accessory ID, each given as its children's
    // names and texts.
    using Param = AccessoryParam;
    void SetParams(int ID, const std::vector<Param> &Params);
    // Opens the dialog for accessory ID over a new line, or over the current
    // line (edit); Play plays the user. True when it closed with OK.
    bool Install(int ID, const std::function<void(TSetAllKomplF &)> &Play, bool NewLine = true);
    // The model of that name becomes the designer's.
    TZkImage &UseModel(const QString &Name);

    template <class Widget>
    static Widget *Find(TSetAllKomplF &Form, const QString &Name)
    {
        auto *widget = Form.findChild<Widget *>(Name);
        EXPECT_NE(widget, nullptr) << Name.toStdString();
        return widget;
    }
    // Clicks OK.
    static void ClickOk(TSetAllKomplF &Form);
    // A field of every line of curkompl, in order.
    QVariantList Lines(const char *FieldName);

    DataSet Kompl;
    DataSet &Items;
    OutlineView View;
    std::unique_ptr<TZkImage> Model;
    QStringList Shown; // texts of the message boxes
    QList<int> PickedGoods;
    bool StillOpen = false; // the form was still shown after Play

private:
    MessageDialogHandler FPrevious;
};
