/*
 * Builds the SQL of the orders list and hands it to the "offers" query. A caller's condition has
 * its dates rewritten, goes inside or outside the derived table depending on the names it uses,
 * and is then joined with the filter and visibility settings of the current tab. The finished text
 * goes through SetQuerySQL, which needs the "offers" query to be registered already, and parameter
 * values are then put on the matching data sets. The methods for an ID, a text number and no
 * filter all end in ReFilterOffersByQuery.
 */
#include "data/brsrv.h"

#include "data/batch_levels.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field_value.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"

namespace {

// One source shared by all TBRSRV objects, created on first use. While it is empty, OffersTabNo
// answers 0.
std::function<int()> &OffersTabNoSource()
{
    static std::function<int()> source;
    return source;
}

// The columns of OFFERS that the list carries, each under its own name.
constexpr const char *OfferColumns[] = {
    "NONSTANDART", "NOACT",        "ACTDATE",     "NONAKL",      "NOBILL",        "CUSTOMERADDR", "CUSTOMERTEL",
    "MENEGERNAME", "PAY1",         "PAY2",        "PAY3",        "ZREM",          "ZRES0",        "ZRES1",
    "ZRES2",       "MANDATA",      "MANID",       "ZRES3",       "STATUSID",      "COLOR",        "OS",
    "OSDATE",      "ZON",          "ONDATE",      "OFFERTYPEID", "CONSTRUCTNAME", "NOTEXT",       "DATEOUT",
    "ZMAKE",       "ZRES4",        "ZRES5",       "PAYDATE",     "ClientID",      "ZTYPE",        "MAKERID",
    "PNO",         "zreadyd",      "COID",        "COEXP",       "COSEND",        "PARTID",       "CreatorID",
    "StatusNPID",  "STATUSNPDATE", "NPERROR",     "PART1ID",     "ZMAKEDATE",     "NO1C",         "SCDATE",
    "SUDATE",      "DIRECTID",     "MANAGERID",   "ZRES6",       "ZRES7",         "ZRES8",        "ZRES9",
    "ZRES10",      "PAYCODE",      "ZSUMO",       "ZRES11",      "ZRES12",        "ZRES13",       "ZRES14",
    "ZRES15",      "ZRES16",       "ZRES17",      "ZRES18",      "ZRES19",        "ZRES20",       "Part2ID",
    "Part3ID",     "Part4ID",      "NERROR_ID",   "Pay_1C",      "UList1_ID",     "UList2_ID",    "UList3_ID",
    "UList4_ID",   "UList5_ID",    "UList6_ID",   "UList7_ID",   "UList8_ID",     "UList9_ID",    "GI1",
    "GI3",         "GI4",          "GI5",         "GI6",         "GI7",           "GI8",          "GI9",
    "ClientNameS", "ShiftID",      "GRoup_ID",    "MeasureDate", "ZRESD1",        "ZRESD2",       "ZRESD3",
    "ZRESD4",      "MeasureID",    "DateOutPlan", "NoTextO",     "OptHistory",    "SPDATE",       "DELIVERY_TYPE_1C",
    "GUID",        "c1_skidding",  "is99profile",
};

// The batch of each level for its name and date: parts_0 .. parts_4.
QString LevelAlias(int Level)
{
    // Levels count from 1 and aliases from 0, so level 1 is parts_0.
    return QStringLiteral("parts_") + QString::number(Level - 1);
}

// The head of the list: totals, the first position's choices, client and batches.
QStringList ListHead()
{
    // The derived table opened here is left open: ReFilterOffersByQuery adds the joins that supply
    // the aliases used below and closes the bracket. The order's own ID comes out as ID, which is
    // what the outer conditions compare.
    QStringList lines = {QStringLiteral("select * from (select offers.id as ID"),
                         QStringLiteral(",parts.zdate as PARTS_DATE")};
    for (const char *total : {"ZSUM", "ZSUMI", "ZSUMB", "ZQTY", "ZSQR", "ZQTYS", "OE", "QIMP", "QPANES", "QSPANES",
                              "F1", "F2", "F3", "F4", "F5", "WEIGHT", "Pays_Sum"})
        lines << QStringLiteral(",offers_total.") + QLatin1String(total);
    for (const char *first : {"ProfName", "FurnName", "ColorName", "CTName", "R1", "R2", "R3", "R4", "R5", "R6", "R7",
                              "R8", "R9", "PaneTypeID", "utypeid"})
        lines << QStringLiteral(",offers_first.") + QLatin1String(first) + QLatin1Char(' ');
    lines << QStringLiteral(",clients.name as ClientName") << QStringLiteral(",clients.region_id as Clients_Region_ID");
    for (int level = 1; level <= BatchLevelCount; ++level) {
        const QString alias = LevelAlias(level);
        lines << QLatin1Char(',') + alias + QStringLiteral(".name as ") + BatchLevelField(level, QStringLiteral("Name"))
              << QLatin1Char(',') + alias + QStringLiteral(".zdate as ") + BatchLevelField(level, QStringLiteral("Date"));
    }
    for (const char *column : OfferColumns)
        lines << QStringLiteral(", offers.") + QLatin1String(column) + QStringLiteral(" as ") + QLatin1String(column);
    return lines;
}

// The batch of the level shown, joined as "parts".
QString BatchJoin(int Level)
{
    // The alias is "parts" whatever table the level uses, so PARTS_DATE and conditions on "parts."
    // work unchanged at any level.
    return QStringLiteral("left join ") + BatchLevelTable(Level) + QStringLiteral(" as parts on parts.id=offers.") +
           BatchLevelField(Level, QStringLiteral("ID"));
}

// Every SQL literal of Q ('' inside stands for a quote) whose whole content
// is a date in the short date format becomes that date as YYYY-MM-DD; other
// literals, and an unterminated one, stay as they are.
QString RewriteQuotedDates(const QString &Q)
{
    // With a day.month.year short format, "zdate > '05.03.2024'" becomes "zdate > '2024-03-05'".
    // Text between literals is copied unchanged, and a time inside a literal that reads as a date
    // is dropped.
    QString result;
    qsizetype at = 0;
    while (at < Q.size()) {
        const qsizetype open = Q.indexOf(QLatin1Char('\''), at);
        if (open < 0)
            break;
        result += Q.mid(at, open - at);
        qsizetype close = open + 1;
        QString content;
        bool closed = false;
        while (close < Q.size()) {
            if (Q.at(close) == QLatin1Char('\'')) {
                // A doubled quote is one quote of the content and does not end the literal, so
                // both characters are stepped over together.
                if (close + 1 < Q.size() && Q.at(close + 1) == QLatin1Char('\'')) {
                    content += QLatin1Char('\'');
                    close += 2;
                    continue;
                }
                closed = true;
                break;
            }
            content += Q.at(close++);
        }
        if (!closed) {
            // Going back to the opening quote lets the return below copy the unterminated rest
            // exactly as it was written.
            at = open;
            break;
        }
        const QDateTime date = TextToDate(content);
        // A literal that is not a date is copied from Q and not from content, which keeps its
        // doubled quotes doubled.
        result += date.isValid()
                      ? QLatin1Char('\'') + date.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'')
                      : Q.mid(open, close + 1 - open);
        at = close + 1;
    }
    return result + Q.mid(at);
}

// Q and a further condition joined by "and".
void AppendCondition(QString &Q, const QString &part)
{
    // The brackets hold an "or" already in Q together: "a or b" with "c" becomes "(a or b) and c".
    // Without them the new condition would bind to b alone.
    Q = Q.isEmpty() ? part : QLatin1Char('(') + Q + QStringLiteral(") and ") + part;
}

// The user's groups as a comma list of integers; anything else is refused,
// so that no text of the users table reaches the SQL.
QString GroupList(const QString &groups)
{
    // " 3, 7" becomes "3,7", while "3,,7" is refused because an empty entry is no number. An empty
    // string is refused for the same reason, so the caller checks for it first.
    QStringList ids;
    for (const QString &entry : groups.split(QLatin1Char(','))) {
        bool ok = false;
        const int id = entry.trimmed().toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("{Неверный список групп пользователя}: %s"), {groups});
        ids << QString::number(id);
    }
    return ids.join(QLatin1Char(','));
}

} // namespace

TECXMLParser &TBRSRV::OffersTabsDoc()
{
    return *FOffersTabsDoc;
}

int TBRSRV::OffersTabNo() const
{
    return OffersTabNoSource() ? OffersTabNoSource()() : 0;
}

void TBRSRV::SetOffersTabNoSource(std::function<int()> Source)
{
    OffersTabNoSource() = std::move(Source);
}

void TBRSRV::ReFilterOffersByQuery(const QString &Q)
{
    // Passing no values also clears parameters left on the data sets by an earlier filter.
    ReFilterOffersByQuery(Q, {});
}

void TBRSRV::ReFilterOffersByQuery(const QString &Q, const QVariantMap &Values)
{
    // Dates are rewritten before the condition is placed, so both the inner and the outer position
    // get the same form. Filter text from the tab is added later and is not rewritten.
    QString condition = RewriteQuotedDates(Q);

    QStringList lines = ListHead();
    lines << QStringLiteral(" from offers")
          << QStringLiteral("left join offers_total_v9_win1251(offers.id) as offers_total on "
                            "offers_total.offers_id=offers.id")
          << QStringLiteral("left join offers_first_v3_win1251(offers.id) as offers_first on "
                            "offers_first.offers_id=offers.id")
          << BatchJoin(BatchKind) << QStringLiteral("left join clients as clients on clients.id = offers.clientid");
    for (int level = 1; level <= BatchLevelCount; ++level) {
        const QString alias = LevelAlias(level);
        lines << QStringLiteral("left join ") + BatchLevelTable(level) + QStringLiteral(" as ") + alias +
                     QStringLiteral(" on ") + alias + QStringLiteral(".id = offers.") +
                     BatchLevelField(level, QStringLiteral("ID"));
    }
    // A condition on the table's own columns goes inside, before the list's
    // columns take over the names.
    if (condition.toUpper().contains(QLatin1String("OFFERS."))) {
        // "offers.pno = 5" goes here and "id = 5" stays for the outer where. Clearing the
        // condition keeps it from being applied a second time outside.
        lines << QStringLiteral(" where ") + condition;
        condition.clear();
    }
    lines << QStringLiteral(") as OFFERS");
    const QString sql = FormatSQLUTF(lines.join(QLatin1Char('\n')), IBDatabaseO());
    // OffersSQL keeps the list without the outer where, so the tab's filter and visibility terms
    // are not in it, though a condition placed inside is.
    OffersSQL = sql;

    // The settings of tab 2 are read from the node T2 under Tabs.
    TXMLItem *tab = OffersTabsDoc()
                        .Root()
                        ->NamedItem(QStringLiteral("Tabs"))
                        ->NamedItem(QStringLiteral("T") + QString::number(OffersTabNo()));
    const QString filter = tab->NamedItem(QStringLiteral("OffersFilter"))->Text();
    if (!filter.isEmpty())
        AppendCondition(condition, filter);
    const QString user = QString::number(_UserId);
    // With both view flags set the terms are joined by "and", so only the user's own orders are
    // left.
    if (tab->NamedItem(QStringLiteral("ViewSelf"))->AsBoolean())
        AppendCondition(condition, QStringLiteral(" CreatorID = ") + user);
    // User 12 of group 3 with further groups "4,5" sees orders whose Group_ID is -1, 3, 4 or 5,
    // and those created by user 12. Orders with Group_ID -1 pass this term for every user. The
    // outer brackets keep the "or" terms together when the condition is joined to others.
    if (tab->NamedItem(QStringLiteral("ViewSelfGroup"))->AsBoolean()) {
        const QString groups = _UserGroupS.isEmpty() ? QString()
                                                     : QStringLiteral(" or (Group_ID in (") + GroupList(_UserGroupS) +
                                                           QStringLiteral("))");
        AppendCondition(condition, QStringLiteral(" ((Group_ID = -1) or (Group_ID = ") + QString::number(_UserGroup) +
                                       QStringLiteral(") or (CreatorID = ") + user + QStringLiteral(") ") + groups +
                                       QLatin1Char(')'));
    }

    QString where;
    if (!condition.isEmpty()) {
        const QString upper = condition.toUpper();
        if (SuppressOffersList)
            where = QStringLiteral("where id = 0");
        else if (upper.contains(QLatin1String("PARTS.")) || upper.contains(QLatin1String("OFFERS.")))
            // A tab filter on the table's or the batch's columns reaches the
            // orders through their IDs, together with the visibility terms.
            where = QStringLiteral("where id in (select offers.id from offers ") + BatchJoin(BatchKind) +
                    QStringLiteral(" where ") + condition + QLatin1Char(')');
        else
            where = QStringLiteral("where ") + condition;
    }
    // The text is set before the values are bound. Nothing is opened here, so the list shows the
    // new filter once its data set is opened again.
    SetQuerySQL(QStringLiteral("offers"), where.isEmpty() ? sql : sql + QLatin1Char('\n') + where);
    BindOffersValues(Values);
}

void TBRSRV::BindOffersValues(const QVariantMap &Values)
{
    // Until SetProviders has recorded a data module, the data sets are looked for among this
    // object's own children.
    const QObject *module = FDataModule ? FDataModule.data() : this;
    for (DataSet *child : module->findChildren<DataSet *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->Name().compare(QLatin1String("offers"), Qt::CaseInsensitive) != 0)
            continue;
        // Clearing first stops values of an earlier condition from staying beside the new ones.
        // The loop goes on after a match, so each direct child with this name gets the values.
        child->ClearParams();
        for (auto value = Values.constBegin(); value != Values.constEnd(); ++value)
            child->SetParam(value.key(), value.value());
    }
}

void TBRSRV::FilterOffersByID(int ID)
{
    // The condition names no table, so it goes to the outer where. The tab's filter and visibility
    // terms still apply, and an order they hide gives an empty list.
    ReFilterOffersByQuery(QStringLiteral(" id = ") + QString::number(ID));
}

void TBRSRV::FilterOffersByTextNO(const QString &NO)
{
    OpenDatabase(dbOrders);
    const QVariant found =
        FbSelectValue(IBTransactionO(),
                      QStringLiteral("select first 1 offers.id from offers where offers.ztype=0 and "
                                     "upper(offers.notext)=upper(?)"),
                      {NO});
    // With no match the list is filtered on ID -1 and does not stay on the earlier filter.
    FilterOffersByID(found.isValid() ? found.toInt() : -1);
}

void TBRSRV::ClearOffersFilter()
{
    // Only the caller's condition goes; the tab's own filter and visibility terms are added again.
    ReFilterOffersByQuery(QString());
}
