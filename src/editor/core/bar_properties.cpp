#include "editor/core/bar_properties.h"

#include "model/zk_image.h"

BarProperties::BarProperties(TZkImage &Image)
    : FImage(Image)
{
}

TXMLItem *BarProperties::ConfigRec() const
{
    return FSelectObject ? FImage.GetConfigRecord(FSelectObject) : nullptr;
}

void BarProperties::Show() {}

void BarProperties::SetLineType(int Type)
{
    LineType = Type;
}

void BarProperties::SetBarIndex(int Index)
{
    BarIndex = Index;
}

QString BarProperties::BarName() const
{
    return Names.value(BarIndex);
}

QString BarProperties::Validate() const
{
    return {};
}

void BarProperties::Apply() {}

void BarProperties::LoadList() {}

void BarProperties::BarNameChange() {}
