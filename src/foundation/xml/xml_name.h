#pragma once

#include <QStringView>

// Whether a text is a name by the rules of XML 1.0 (a name-start character,
// then name characters): only such a tag reads back as the element it was
// written for, whatever reader takes it.
bool XMLIsName(QStringView text);
