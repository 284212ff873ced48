#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Opens Url in the program the desktop keeps for its scheme (the browser, the
// mail program). Where the desktop has none, the user is told Refusal (a
// text in braces) with the address below it; false then.
bool OpenLink(const QUrl &Url,
              const QString &Refusal = QStringLiteral("{Адрес не открыт: в системе не выбрана программа для него}"));

// The desktop's opener: false when no program takes the address.
using LinkOpener = std::function<bool(const QUrl &Url)>;
// For tests: links go to Opener instead; an empty one restores the desktop's.
void SetLinkOpenerForTests(LinkOpener Opener);
