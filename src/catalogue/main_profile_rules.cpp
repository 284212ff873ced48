#include "catalogue/main_profile_rules.h"

#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

namespace {

// A geometry field filled from an older value plus an allowance; Guard, when
// set, names an older value that must not be 0.
struct GeometryFill {
    const char *Target;
    int Par;
    double Add = 0;
    int Guard = 0;
};

struct ElementGeometry {
    QList<int> Codes;
    QList<GeometryFill> Fills;
    QList<const char *> Captions; // Par1 .. Par5, then the older axis offset
};

// Code 2, which no caption names, is what an empty type text selects: a sash.
const QList<ElementGeometry> &Geometries()
{
    static const QList<ElementGeometry> geometries = {
        {{0, 20},
         {{"WR", 5, 20}, {"W1", 1}, {"W2", 4}, {"W5", 5}, {"W6", 3}},
         {"{Рама / Импост}", "{Рама / Порог}", "{Рама / Стеклопакет}", "{Рама / Створка}", "{Рама / Штапик}",
          "{Смещение оси}"}},
        {{1, 14},
         {{"WR", 1}, {"W1", 2}, {"W2", 4}, {"W5", 5}, {"W6", 3}},
         {"{Внешняя высота}", "{Импост / Импост}", "{Импост / Стеклопакет}", "{Импост / Створка}",
          "{Импост / Штапик}", ""}},
        {{6},
         {{"WR", 1}, {"W1", 3}, {"W2", 5}, {"W5", 4}, {"W6", 2}},
         {"{Внешняя высота}", "{Импост / Стеклопакет}", "{Импост / Импост}", "{Импост / Штапик}",
          "{Импост / Створка}", ""}},
        {{2, 202, 203, 210, 211},
         {{"WR", 1, 20}, {"W1", 3}, {"W5", 1}, {"W6", 2}},
         {"{Створка / Штапик}", "{Створка / Стеклопакет}", "{Створка / Импост}", "{Т-створка}",
          "{Дельта пакет/замок}", ""}},
        {{5},
         {{"W2", 1}, {"PTW", 3}},
         {"{Штульп / Створка}", "{Штульп вместо створки}", "{Дельта створка/штульп}", "", "", ""}},
        {{7},
         {{"WR", 4, 8, 1}, {"W1", 2}, {"W2", 4}},
         {"{Мех. соединение}", "{Порог / Импост}", "{Порог / Стеклопакет}", "{Порог / Створка}", "{Порог / Рама}",
          ""}},
    };
    return geometries;
}

const ElementGeometry *GeometryOf(int Code)
{
    for (const ElementGeometry &geometry : Geometries()) {
        if (geometry.Codes.contains(Code))
            return &geometry;
    }
    return nullptr;
}

double Par(const DataSet &Profile, int N)
{
    return Profile.FieldByName(QStringLiteral("PAR") + QString::number(N))->AsFloat();
}

} // namespace

const QList<int> &ElementTypeCodes()
{
    static const QList<int> codes = {0, 20, 7, 1, 6, 14, 202, 210, 211, 203, 5, 50, 3, 4, 12, 8, 11, 13, 15, 16};
    return codes;
}

bool IsSashType(int Code)
{
    return Code == 202 || Code == 203 || Code == 210 || Code == 211;
}

bool ShowsSashAssembly(int Code)
{
    return Code == 202 || Code == 203;
}

QStringList OlderValueCaptions(int Code)
{
    QStringList captions(6);
    if (const ElementGeometry *geometry = GeometryOf(Code)) {
        for (int i = 0; i < 6; ++i)
            captions[i] = QString::fromUtf8(geometry->Captions.at(i));
    }
    return captions;
}

void FillGeometry(DataSet &Profile, int Code)
{
    const ElementGeometry *geometry = GeometryOf(Code);
    if (!geometry)
        return;
    for (const GeometryFill &fill : geometry->Fills) {
        Field &target = *Profile.FieldByName(QString::fromLatin1(fill.Target));
        if (!target.IsNull() && target.AsFloat() != 0)
            continue;
        if (fill.Guard && Par(Profile, fill.Guard) == 0)
            continue;
        target.SetAsFloat(Par(Profile, fill.Par) + fill.Add);
    }
    Field &lookOut = *Profile.FieldByName(QStringLiteral("LOOKOUT"));
    if (geometry->Codes.contains(202) && lookOut.IsNull())
        lookOut.SetAsInteger(Par(Profile, 4) != 0 ? 1 : 0);
}

int DefaultJoint(int DTT)
{
    if (DTT & Joint90V)
        return Joint90V;
    if (DTT & Joint90H)
        return Joint90H;
    return Joint45;
}

int AvailableJoints(int TT)
{
    return TT > 0 ? TT : Joint45 | Joint90V | Joint90H;
}

QString Parent1(const QString &ConstrTypes, const QString &Colours, const QString &Mass)
{
    return ConstrTypes + u'-' + Colours + u'-' + Mass;
}

QString Parent2(const QString &Panes, const QString &Seals)
{
    return QStringLiteral("--") + Panes + u'-' + Seals;
}

QString ParentPiece(const QString &Parent, int Index)
{
    return Parent.split(u'-').value(Index);
}

FilterSource ConstrTypesSource(const QString &ConstrTypesID, const QString &Parent1)
{
    const QString piece = ParentPiece(Parent1, 0);
    if (ConstrTypesID.isEmpty() && piece != QLatin1String("x"))
        return {IdListKind::ConstrTypePositions, piece};
    return {IdListKind::ConstrTypes, ConstrTypesID};
}

FilterSource ColoursSource(const QString &ColorsID, const QString &Parent1)
{
    if (!ColorsID.isEmpty())
        return {IdListKind::LamCodes, ColorsID};
    return {IdListKind::LamPositions, ParentPiece(Parent1, 1)};
}

FilterSource SealsSource(const QString &UTypesID, const QString &Parent2)
{
    if (!UTypesID.isEmpty())
        return {IdListKind::SealCodes, UTypesID};
    return {IdListKind::SealPositions, ParentPiece(Parent2, 3)};
}
