#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class FieldList;
class PackedRow;

// A data set's filter text, compiled once against its fields. The language:
// comparisons (=, <>, <, >, <=, >=) between field names, numbers and texts in
// single quotes (a doubled quote inside), "IS [NOT] NULL", combined with AND,
// OR, NOT and parentheses; names and words without regard to case, a name
// with blanks in [brackets]. A constant compared with a field is read as the
// field's type ("PID='5'" compares numbers); a comparison with NULL is false.
// Example: "PARENTTIP = 5 AND (NAME <> 'x' OR D IS NULL)".
class FilterExpression {
public:
    // Raises EDatabaseError for a syntax error or an unknown field.
    FilterExpression(const QString &text, const FieldList &fields);
    ~FilterExpression();

    // Whether a record with these values (in field order) passes.
    bool Accept(const PackedRow &values) const;

    struct Node;

private:
    std::unique_ptr<Node> FRoot;
};
