#pragma once

#include <QString>

// White is no lamination record: a position stores it under this one
// untranslated name, and only the lists a user sees show it translated.
QString WhiteColourName();

// Whether a stored colour name is white: the untranslated name, or white as
// an earlier session stored it in its own language.
bool IsWhiteColourName(const QString &Name);

// The colour name positions are grouped by: white stored in any language
// is one colour.
QString GroupedColourName(const QString &Stored);

// A stored colour name as the user's language shows it.
QString ShownColourName(const QString &Stored);
