#include "pricing/saving/order_uniformity.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "data/brsrv.h"
#include "data/colour_names.h"
#include "foundation/lang/translation.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"

#include <QSet>

namespace {

struct Requirement {
    int Setting;
    const char *Sql; // parameters: the order, the construction left out
    const char *Message;
};

// In the order they are checked; rows whose value means "none" are left out
// where the company may leave the value open.
const Requirement Requirements[] = {
    {10070,
     "select distinct iif(coalesce(PS_D_ID, 0) = 0, PSID, PS_D_ID) from constructions "
     "where pid = ? and PSID > 0 and id <> ?",
     "{В заказе не допускаются различные профильные системы}!"},
    {10071, "select distinct FSID from constructions where pid = ? and id <> ?",
     "{В заказе не допускаются различные фурнитуры}!"},
    {10072, "select distinct CTID from constructions where pid = ? and id <> ?",
     "{В заказе не допускаются различные типы конструкций}!"},
    {10073, "select distinct ColorName from constructions where ColorName <> '' and pid = ? and id <> ?",
     "{В заказе не допускаются различные цвета ламинации}!"},
    {10075, "select distinct UTypeID from constructions where UTypeID <> 0 and pid = ? and id <> ?",
     "{В заказе не допускаются различные уплотнители}!"},
    {10074, "select distinct U90 from constructions where pid = ? and id <> ?",
     "{В заказе не допускаются стандартные и нестандартные конструкции}!"},
};

// The distinct values the other positions hold, as text; a NULL reads as
// the data sets read it (0 or the empty text), so it is one value with them.
QSet<QString> StoredValues(const Requirement &Check, int OfferID, int ConstrID, bool Numeric)
{
    FbStatement &query = BRSRV->iwqo();
    query.Close();
    query.Prepare(QString::fromLatin1(Check.Sql));
    query.SetParam(0, OfferID);
    query.SetParam(1, ConstrID);
    query.Execute();
    QSet<QString> values;
    while (query.Fetch()) {
        if (query.IsNull(0))
            values.insert(Numeric ? QStringLiteral("0") : QString());
        else
            values.insert(Numeric ? QString::number(query.Value(0).toLongLong())
                                  : GroupedColourName(query.Value(0).toString()));
    }
    return values;
}

} // namespace

void CheckOrderSystemsUniform(int OfferID, int ConstrID, int ProfSysID, int FurnID, int CTID, const QString &ColorName,
                              int PS_D_ID, int U90, int UTypeID)
{
    const CalcSettings &settings = Calc().Environment().Settings();
    const QString own[] = {
        QString::number(PS_D_ID != 0 ? PS_D_ID : ProfSysID),
        QString::number(FurnID),
        QString::number(CTID),
        GroupedColourName(ColorName),
        QString::number(UTypeID),
        QString::number(U90),
    };
    for (int i = 0; i < int(std::size(Requirements)); ++i) {
        const Requirement &check = Requirements[i];
        if (!settings.Flag(check.Setting))
            continue;
        if (!BRSRV)
            throw EDatabaseError(QStringLiteral("{Нет соединения с базой данных}"));
        const bool numeric = check.Setting != 10073;
        const QSet<QString> stored = StoredValues(check, OfferID, ConstrID, numeric);
        // Several values: the order is mixed already and admits nothing.
        if (stored.size() > 1 || (stored.size() == 1 && *stored.cbegin() != own[i]))
            throw Exception(TranslateText(QString::fromUtf8(check.Message)));
    }
}
