/*
 * Works out which rows a new addition gives one position, and reads or removes that position's
 * glazing bars, all from the construction tree passed in. Spread chooses the rule by kind and asks
 * SashQualifies about each sash of a fittings addition or mosquito net. LengthDelta supplies the
 * Delta that linear rows add to each opening's width. No state is kept between calls, and only
 * ClearGlazingBars deletes from the tree.
 */
#include "offers/addition_spread.h"

#include "foundation/lang/translation.h"
#include "foundation/xml/xml_item.h"
#include "model/work_conturs.h"
#include "platform/errors.h"

#include <cmath>

namespace AdditionSpread {

namespace {

TXMLItem *LevelList(TXMLItem &Construct, int Level, const char *List)
{
    return Construct.NamedItem(QString::number(Level))->NamedItem(QLatin1String(List));
}

QString Entry(TXMLItem &Construct, int Level, const char *List, int N)
{
    return LevelList(Construct, Level, List)->NamedItem(QStringLiteral("S") + QString::number(N))->Text();
}

bool OpeningSash(int Code)
{
    static const QList<int> codes = {1, 2, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14};
    return codes.contains(Code);
}

} // namespace

int LengthDelta(double AdditionLength, TXMLItem &Construct)
{
    TXMLItem *params = Construct.NamedItem(QStringLiteral("0"))->NamedItem(QStringLiteral("PARAMS"));
    const double width = params->NamedItem(QStringLiteral("XMAX"))->AsFloat() -
                         params->NamedItem(QStringLiteral("XMIN"))->AsFloat();
    // An addition of 1050 on a frame from 0 to 1000 gives 50; a shorter addition gives a negative
    // result.
    return int(std::lround(AdditionLength - width));
}

bool SashQualifies(int Kind, int Level, TXMLItem &Construct, int N, const QString &SCodes)
{
    // The outer commas let a code match only as a whole entry: "1,12" becomes ",1,12,", where "12"
    // is found and "2" is not.
    const QString list = QLatin1Char(',') + SCodes + QLatin1Char(',');
    const auto listed = [&list](const QString &Code) { return list.contains(QLatin1Char(',') + Code + QLatin1Char(',')); };
    const QString code = Entry(Construct, Level, "SashCodes", N);
    // On level 2 a mosquito net also accepts the codes of OpeningSash when SCodes does not list
    // them; on level 4 it needs a listed code.
    if (!listed(code) && !(Kind == MosquitoNet && Level == 2 && OpeningSash(code.toInt())))
        return false;
    // Shtulp values stand in SCodes with a minus sign. Fittings need both entries: "2,-0" takes
    // code 2 with shtulp 0 but not with shtulp 1.
    const QString shtulp = Entry(Construct, Level, "Shtulp", N);
    return listed(QLatin1Char('-') + shtulp) || Kind == MosquitoNet;
}

Rows Spread(int Kind, TXMLItem &Construct, const QString &SCodes, int Delta)
{
    Rows rows;
    switch (Kind) {
    case Linear: {
        TXMLItem *openings = LevelList(Construct, 1, "Conturs");
        for (int i = 0; i < openings->Count(); ++i) {
            double minX = 0, minY = 0, maxX = 0, maxY = 0;
            WorkContur::Copy(openings->SubItems(i)).Bounds(minX, minY, maxX, maxY);
            // The width is rounded before Delta is added: 700.4 with Delta 50 gives 750.
            rows.Par1 << double(std::lround(maxX - minX) + Delta);
        }
        break;
    }
    case Piece:
    case FreePosition:
        rows.KeepPar1 = true;
        // The 0 only makes the list one entry long; KeepPar1 tells the caller not to write it.
        rows.Par1 << 0;
        break;
    case Fittings:
    case MosquitoNet:
        for (const int level : {2, 4}) {
            const int sashes = LevelList(Construct, level, "Conturs")->Count();
            for (int n = 0; n < sashes; ++n) {
                // Numbers start at 1 so that the sign can tell the levels apart: index 0 gives 1
                // on level 2 and -1 on level 4.
                if (SashQualifies(Kind, level, Construct, n, SCodes))
                    rows.Par1 << (level == 2 ? n + 1 : -(n + 1));
            }
        }
        break;
    case Sandwich:
    case Film:
    case Blinds: {
        const int panes = LevelList(Construct, 6, "Conturs")->Count();
        for (int n = 0; n < panes; ++n)
            rows.Par1 << n + 1;
        break;
    }
    default:
        throw Exception(TranslateText(QStringLiteral("{Данный тип дополнения еще в разработке}!")));
    }
    return rows;
}

QString GlazingBarNames(TXMLItem &Construct)
{
    TXMLItem *lines = LevelList(Construct, 6, "Lines");
    TXMLItem *params = Construct.NamedItem(QStringLiteral("PParams"));
    QString names;
    for (int i = 0; i < lines->Count(); ++i) {
        const QString config = lines->SubItems(i)->NamedItem(QStringLiteral("ConfigID"))->Text();
        const QString name = params->NamedItem(QStringLiteral("C") + config)->NamedItem(QStringLiteral("Name"))->Text();
        // a name already in the list as text is not added again
        if (name.isEmpty() || names.contains(name))
            continue;
        if (!names.isEmpty())
            names += QStringLiteral(", ");
        names += name;
    }
    return names;
}

void ClearGlazingBars(TXMLItem &Construct)
{
    TXMLItem *lines = LevelList(Construct, 6, "Lines");
    // Runs from the end so that a deletion does not shift the items still to be deleted.
    for (int i = lines->Count() - 1; i >= 0; --i)
        lines->Delete(i);
}

} // namespace AdditionSpread
