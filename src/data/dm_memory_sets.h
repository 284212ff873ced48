#pragma once

#include "platform/dataset/field_defs.h"

#include <QString>
#include <QStringList>

// The layouts of the main data module's in-memory data sets that the
// calculation reads and fills (and of the main form's picture set LogoCD):
// the one place the module creating them and every stand-in of them take
// their fields from.
//
// Names compare without regard to case. The save buffers share the layout of
// the set they buffer (calculation_buffer that of constructions_calculation,
// CurKompl_Buffer that of curkompl with the order,
// position and count of each row, ...).

// Every name MemoryDataSetFields knows.
QStringList MemoryDataSetNames();
bool IsMemoryDataSet(const QString &Name);
// The field definitions of the named set; EDatabaseError for another name.
FieldDefList MemoryDataSetFields(const QString &Name);
