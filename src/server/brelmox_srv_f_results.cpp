// The automation object: drawings, panes and the construction's figures.

#include "server/brelmox_srv_f.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "data/dm/dm_f.h"
#include "foundation/utils/picture_helpers.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "reports/custom_functions.h"

#include <QBuffer>
#include <QImage>

namespace {

constexpr int GraphicEditorModel = 7;

TDM &MainModule()
{
    if (!DM)
        throw EDatabaseError(QStringLiteral("{Нет соединения с базой данных}"));
    return *DM;
}

// The report drawing as a PCX picture; an empty stream when it holds none.
QByteArray DrawingAsPcx(const QByteArray &Stored)
{
    if (Stored.isEmpty())
        return {};
    QImage bitmap;
    ConvertImageToBmp(bitmap, Stored);
    QByteArray bytes;
    PlainBitmapToStream(bitmap, bytes);
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadWrite);
    ConvertBmpToPCX(stream);
    return stream.data();
}

[[noreturn]] void Unavailable(const char *Name)
{
    throw Exception(QStringLiteral("{Функция недоступна}: %s"), {QString::fromLatin1(Name)});
}

} // namespace

AutomationStatus TBrelmoxSRV::GetMainDraw(QVariant &Value)
{
    return AutomationCall([&] {
        DataSet &constructions = *MainModule().constructions;
        DataSet &drawings = Calc().Environment().LogoCD();
        OleVariantArray draw = OleVariantArray::Bounded(1, 10);
        SetBytePair(draw, 1, constructions.FieldByName(QStringLiteral("Constr"))->AsBytes());
        if (constructions.FieldByName(QStringLiteral("MT"))->AsInteger() != GraphicEditorModel)
            SetBytePair(draw, 3, DrawingAsPcx(drawings.FieldByName(QStringLiteral("i3"))->AsBytes()));
        SetBytePair(draw, 5, drawings.FieldByName(QStringLiteral("constructions_img_big"))->AsBytes());
        Value = draw.ToVariant();
    });
}

AutomationStatus TBrelmoxSRV::GetPanes(QVariant &)
{
    return AutomationCall([] { Unavailable("GetPanes"); });
}

AutomationStatus TBrelmoxSRV::GetConstructionInfo(QVariant &)
{
    return AutomationCall([] { Unavailable("GetConstructionInfo"); });
}

AutomationStatus TBrelmoxSRV::GetCurInstallInfo(QVariant &)
{
    return AutomationCall([] { Unavailable("GetCurInstallInfo"); });
}

AutomationStatus TBrelmoxSRV::ShowOfferFromFile(const QString &)
{
    return AutomationCall([] { Unavailable("ShowOfferFromFile"); });
}
