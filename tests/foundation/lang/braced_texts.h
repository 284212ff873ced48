#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>

// What the program can show of its sources, as TranslateText will see it:
// - C++: string literals, decoded (escapes, raw literals, encoding prefixes),
//   adjacent literals joined as the compiler joins them; comments and
//   character literals are skipped.
// - Pascal (built-in scripts, report scripts): quoted strings with '' decoded
//   and #13-style characters joined to them; {...}, (*...*) and // comments
//   are skipped, so a brace comment is never a text.
// - Report templates: every attribute value and element text, XML-unescaped;
//   the text of <Script> is Pascal.
QStringList CppStringLiterals(QStringView source);
QStringList PascalStringLiterals(QStringView source);
QStringList ReportTexts(const QByteArray &xml);

// The innermost {...} pairs of a text that hold a Cyrillic letter: the keys
// TranslateText looks up. Braces around Latin text (HTML styles, formats) are
// not keys.
QStringList BracedKeys(QStringView text);

// Each key of the program's sources under root (src/*.cpp|h,
// resources/reports/*.fr3, resources/scripts/**.pas), with the first file
// that holds it, relative to root.
QMap<QString, QString> BracedKeysOfSources(const QString &root);
