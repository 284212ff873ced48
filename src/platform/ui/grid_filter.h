#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

class DataSet;

// A grid's own filter over the records of its data set, apart from the data
// set's filter: "like" conditions on fields ("%" any run of characters, "_"
// one character, letter case ignored) joined by AND or OR. A NULL value
// matches no pattern.
class GridFilter {
public:
    enum class Join { And, Or };
    struct Condition {
        QString FieldName;
        QString Pattern;
    };

    const QList<Condition> &Conditions() const { return FConditions; }
    bool IsEmpty() const { return FConditions.isEmpty(); }
    void Add(const QString &fieldName, const QString &pattern);
    // Removes every condition on the field (names without regard to case).
    void RemoveField(const QString &fieldName);
    void Clear() { FConditions.clear(); }
    Join JoinKind() const { return FJoin; }
    void SetJoin(Join join) { FJoin = join; }
    // An inactive filter keeps its conditions and accepts every record.
    bool Active() const { return FActive; }
    void SetActive(bool active) { FActive = active; }

    // Resolves the fields against the data set; conditions on fields it lacks
    // are left out. Call before Accept whenever the conditions or fields change.
    void Prepare(const DataSet &dataSet);
    bool Accept(const DataSet &dataSet, int record) const;

    // One line a condition, "FIELD=pattern"; the join as "AND" or "OR".
    QString ConditionsText() const;
    void SetConditionsText(const QString &text);

private:
    struct Compiled {
        int FieldIndex;
        QRegularExpression Expression;
    };

    QList<Condition> FConditions;
    Join FJoin = Join::And;
    bool FActive = false;
    std::vector<Compiled> FCompiled;
};

// Whether the text matches the "like" pattern, ignoring letter case.
bool LikeMatch(const QString &text, const QString &pattern);
