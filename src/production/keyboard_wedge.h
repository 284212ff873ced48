#pragma once

#include <QString>

// Scanners type their codes as key presses of the US layout. Under the
// Russian layout the same keys give Cyrillic letters; they are read back as
// the Latin characters of the same keys (Й as Q, Ж as ;), so a scan decodes
// whatever layout was active. Other characters stay as they are.
QString LatinKeys(const QString &Typed);
