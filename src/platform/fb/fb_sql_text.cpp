/*
 * Scans SQL text character by character for placeholders and statement ends that stand outside
 * literals and comments. Both scanners ask SkipSqlLiteralOrComment at each position: a result
 * other than the position itself marks a span to step over whole, so a colon or terminator inside
 * it is not acted on. Nothing is parsed beyond that, and no state outlives a call except the
 * compiled expressions.
 */
#include "platform/fb/fb_sql_text.h"

#include <QRegularExpression>

namespace {

bool IsNameStart(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool IsNamePart(QChar c)
{
    return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'$';
}

// Position of the first character that is neither blank nor inside a comment.
qsizetype SkipBlanksAndComments(const QString &sql, qsizetype i)
{
    // A quote has to stop this loop, although SkipSqlLiteralOrComment would step over a literal
    // too; hence the test for a dash or slash before asking it.
    while (i < sql.size()) {
        if (sql.at(i).isSpace()) {
            ++i;
            continue;
        }
        const QChar c = sql.at(i);
        if ((c == u'-' || c == u'/') && SkipSqlLiteralOrComment(sql, i) != i) {
            i = SkipSqlLiteralOrComment(sql, i);
            continue;
        }
        break;
    }
    return i;
}

bool DefinesPsql(const QString &sql)
{
    static const QRegularExpression psql(QStringLiteral(R"(^(create|alter|recreate|execute\s+block)\b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Leading comments are stepped over first, so a CREATE below a header comment is still
    // recognised.
    const qsizetype start = SkipBlanksAndComments(sql, 0);
    return psql.match(QStringView(sql).mid(start)).hasMatch();
}

} // namespace

qsizetype SkipSqlLiteralOrComment(const QString &sql, qsizetype i)
{
    const qsizetype size = sql.size();
    if (i >= size)
        return i;
    const QChar c = sql.at(i);
    if (c == u'\'' || c == u'"') {
        // A doubled quote inside the literal stands for the quote itself.
        for (qsizetype j = i + 1; j < size; ++j) {
            if (sql.at(j) == c) {
                if (j + 1 < size && sql.at(j + 1) == c) {
                    ++j;
                    continue;
                }
                return j + 1;
            }
        }
        return size;
    }
    if (c == u'-' && i + 1 < size && sql.at(i + 1) == u'-') {
        const qsizetype end = sql.indexOf(u'\n', i + 2);
        return end < 0 ? size : end + 1;
    }
    if (c == u'/' && i + 1 < size && sql.at(i + 1) == u'*') {
        // The search starts behind the opening mark, so that mark's own asterisk followed by a
        // slash cannot end the comment.
        const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
        return end < 0 ? size : end + 2;
    }
    return i;
}

FbSqlParams ParseSqlParams(const QString &sql)
{
    FbSqlParams result;
    if (DefinesPsql(sql)) {
        result.Sql = sql;
        return result;
    }
    result.Sql.reserve(sql.size());
    qsizetype i = 0;
    while (i < sql.size()) {
        const qsizetype skipped = SkipSqlLiteralOrComment(sql, i);
        if (skipped != i) {
            result.Sql += QStringView(sql).mid(i, skipped - i);
            i = skipped;
            continue;
        }
        const QChar c = sql.at(i);
        if (c == u'?') {
            result.Names << QString();
        } else if (c == u':' && i + 1 < sql.size() && IsNameStart(sql.at(i + 1))) {
            qsizetype end = i + 2;
            while (end < sql.size() && IsNamePart(sql.at(end)))
                ++end;
            // The text "A = :id and B = ?" becomes "A = ? and B = ?" with the names "ID" and "".
            result.Names << sql.mid(i + 1, end - i - 1).toUpper();
            result.Sql += u'?';
            i = end;
            continue;
        }
        result.Sql += c;
        ++i;
    }
    return result;
}

QStringList SplitSqlScript(const QString &script)
{
    // The captured group needs at least one character, so the terminator cannot become empty; an
    // empty one would match at every position and the scan would never advance.
    static const QRegularExpression setTerm(QStringLiteral(R"(^\s*set\s+term\s+(\S+)\s*$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString terminator = QStringLiteral(";");
    qsizetype start = 0;
    bool hasCode = false;
    auto take = [&](qsizetype end) {
        const QString statement = script.mid(start, end - start).trimmed();
        // In "set term ^ ;" the semicolon ends the statement and ^ becomes the terminator; a later
        // "set term ; ^" ends at ^ and switches back.
        const QRegularExpressionMatch term =
            setTerm.match(QStringView(statement).mid(SkipBlanksAndComments(statement, 0)));
        if (term.hasMatch())
            terminator = term.captured(1);
        else if (hasCode)
            statements << statement;
        hasCode = false;
    };
    qsizetype i = 0;
    while (i < script.size()) {
        const qsizetype skipped = SkipSqlLiteralOrComment(script, i);
        if (skipped != i) {
            // A literal is code; a comment is not.
            const QChar c = script.at(i);
            hasCode = hasCode || c == u'\'' || c == u'"';
            i = skipped;
            continue;
        }
        if (QStringView(script).mid(i).startsWith(terminator)) {
            take(i);
            i += terminator.size();
            start = i;
            continue;
        }
        hasCode = hasCode || !script.at(i).isSpace();
        ++i;
    }
    // The last statement needs no terminator; trailing blanks leave hasCode false and add nothing.
    take(script.size());
    return statements;
}
