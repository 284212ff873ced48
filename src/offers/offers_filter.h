#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// A condition on the orders list: the SQL handed to the data layer with the
// values bound to its parameters, and the text the user reads.
struct OfferCondition {
    QString Sql;
    QString Text;
    QVariantMap Values;
};

// The type of the field a grid filter criterion is bound to.
enum class CriterionField { Number, DateTime, Text, Lookup };

// One criterion of the order grid's filter.
struct OfferFilterCriterion {
    QString FieldName;
    // A lookup field's key field names, ";" between them.
    QString KeyFields;
    QString Label;
    CriterionField Type = CriterionField::Text;
    // Only equality reaches the SQL; other criteria show in the text alone.
    bool Equal = true;
    QVariant Value;
    QString DisplayText;
};

// A top-level criterion, or a nested list whose members any may hold.
struct OfferFilterItem {
    OfferFilterCriterion Criterion;
    QList<OfferFilterCriterion> AnyOf;
};

// The grid filter as a server-side condition (FilterItemToSQL over each
// item): top-level parts joined by " and " / " и ", a nested list as one
// bracketed group of " or " / " или ". Every value is bound as a parameter
// (":GF1", ":GF2", ...); a field name that is no plain SQL name adds nothing.
OfferCondition GlobalFilterCondition(const QList<OfferFilterItem> &Items);

// What the filter bar of a list tab holds.
struct OfferListFilter {
    int DocKind = 0;
    bool OwnDocs = false;
    int UserID = 0;
    // The period applies to the document date, or else (ByBatchDate) to the
    // batch date; with neither it does not apply.
    bool ByDocDate = false;
    bool ByBatchDate = false;
    QDate Begin;
    QDate End;
};

// The date text of the list SQL, "yyyy-MM-dd".
QString FormatFilterDate(const QDate &Date);

// The list condition of ShowOffers: "( ZTYPE=<kind> ... )" and, when the
// global filter has one, " and " with its SQL and values.
OfferCondition ListCondition(const OfferListFilter &Filter, const OfferCondition &Global);

// The search by number or client: the label as the user reads it and the
// condition with "like" patterns bound as parameters; the ID part only when
// the text is an integer.
OfferCondition SearchCondition(const QString &Text, const QString &NoTextLabel, const QString &ClientNameLabel);
