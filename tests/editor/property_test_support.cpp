/*
 * Sets up small window models for tests and puts the selection on parts of them. BuildProfileModel
 * writes the profile lists and one frame into an image, and AddLine appends lines to one of its
 * levels. SelectEdgeAt and SelectLine then find a part by position or by pointer and store its
 * index as the selection, so adding or removing items afterwards can make that selection point
 * elsewhere.
 */
#include "property_test_support.h"

#include "model/model_tree.h"
#include "model/zk_image.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const char *const ProfileConfig = R"(<Config>
  <R1>Frame
    <Frame><TT>3</TT><W>60</W></Frame>
    <Wide><TT>15</TT><W>80</W></Wide>
    <Fixed><DST>1</DST><TT>15</TT></Fixed>
  </R1>
  <R14><Sill><TT>15</TT></Sill></R14>
  <R12></R12>
  <R2><Sash><TT>1</TT></Sash></R2>
  <L0>Conn
    <Conn><ID>5</ID><W0>30</W0></Conn>
    <Clip><ID>6</ID></Clip>
  </L0>
  <L1>Impost
    <Impost><W>40</W></Impost>
    <Mullion><W>50</W></Mullion>
  </L1>
  <L1_1><Shtulp><W>30</W></Shtulp></L1_1>
</Config>)";

void AddVertex(TXMLItem *Contur, double X, double Y)
{
    TXMLItem *vertex = Contur->New(QStringLiteral("Item"));
    SetNum(vertex, mn::X, X);
    SetNum(vertex, mn::Y, Y);
    SetNum(vertex, mn::R, 0);
}

} // namespace

TXMLItem *BuildProfileModel(TZkImage &Image)
{
    Image.Root()->NamedItem(QStringLiteral("Config"))->SetAsString(QString::fromUtf8(ProfileConfig));
    TXMLItem *frame = Item(Image.LevelItem(0), mn::Conturs)->New(QStringLiteral("Item"));
    // Each vertex starts the edge to the next one, and Y grows upwards: vertex 0 starts the top, 1
    // the right, 2 the bottom running left, 3 the left side.
    AddVertex(frame, 0, 1400);
    AddVertex(frame, 1000, 1400);
    AddVertex(frame, 1000, 0);
    AddVertex(frame, 0, 0);
    return frame;
}

TXMLItem *AddLine(TZkImage &Image, int Level, double X1, double Y1, double X2, double Y2, int LType)
{
    TXMLItem *line = Item(Image.LevelItem(Level), mn::Lines)->New(QStringLiteral("Item"));
    SetNum(line, mn::X1, X1);
    SetNum(line, mn::Y1, Y1);
    SetNum(line, mn::X2, X2);
    SetNum(line, mn::Y2, Y2);
    SetNum(line, mn::R, 0);
    SetInt(line, mn::LType, LType);
    return line;
}

TXMLItem *SelectEdgeAt(TZkImage &Image, int Level, double X, double Y)
{
    Image.SetLevel(Level);
    TXMLItem *contur = Item(Image.LevelItem(Level), mn::Conturs)->SubItems(0);
    for (int i = 0; i < contur->Count(); ++i) {
        TXMLItem *vertex = contur->SubItems(i);
        if (std::abs(Num(vertex, mn::X) - X) < 1 && std::abs(Num(vertex, mn::Y) - Y) < 1) {
            Image.SetSelectType(2);
            Image.SetSelectContur(0);
            Image.SetSelectIndex(i);
            return vertex;
        }
    }
    // Non-fatal: the test runs on, so callers must expect the null pointer.
    ADD_FAILURE() << "no vertex at " << X << ", " << Y;
    return nullptr;
}

void SelectLine(TZkImage &Image, const TXMLItem *Line)
{
    // The level is left alone, so it must already be the line's own.
    Image.SetSelectType(5);
    Image.SetSelectIndex(Line->Parent()->IndexOf(Line));
}
