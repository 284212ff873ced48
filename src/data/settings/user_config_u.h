#pragma once

#include <QString>

#include <functional>

class DataSet;
struct IntPair;
struct TextPair;

// The binders that tie one numbered row of a settings data set (USERCONFIG,
// USERCONFIGU, USERCONFIGO, indexed on ID) to one program variable.
//
// Read or create: when the row exists and Write is false, the variable takes
// the row's column(s); otherwise (row missing, or Write) the row is edited or
// appended with ID and the binder's column(s) from the variable, posted and
// applied at once (ApplyUpdates(-1)), so a setting reaches the database the
// moment it is written. Other columns stay as they are. NULL reads as 0,
// false or empty; a flag is the low byte of i1. A failed post leaves the
// data set browsing and raises.
void UserConfigBool(DataSet &DS, int ID, bool &Variable, bool Write);     // i1
void UserConfigInt(DataSet &DS, int ID, int &Variable, bool Write);       // i1
void UserConfigInt2(DataSet &DS, int ID, IntPair &Variable, bool Write);  // i1, i2
void UserConfigFloat(DataSet &DS, int ID, double &Variable, bool Write);  // f1
void UserConfigStr(DataSet &DS, int ID, QString &Variable, bool Write);   // s1
void UserConfigStr2(DataSet &DS, int ID, TextPair &Variable, bool Write); // s1, s2
// b1 as text (Windows-1251): read when the row exists, else appended; an
// existing row is never overwritten.
void UserConfigText(DataSet &DS, int ID, QString &Variable);

// The read-or-create rule for rows that a loader writes itself: Read takes
// the current row's values, Fill sets the columns of the row being written
// (ID is set already).
void BindConfigRow(DataSet &DS, int ID, bool Write, const std::function<void(DataSet &)> &Read,
                   const std::function<void(DataSet &)> &Fill);
// Edits the row of ID or appends it, lets Fill set its columns, posts and
// applies at once; a failure leaves nothing pending and raises.
void WriteConfigRow(DataSet &DS, int ID, const std::function<void(DataSet &)> &Fill);
// The captions a loader stores with the rows it writes itself.
void SetConfigRowCaptions(DataSet &DS, const QString &Group, const QString &Name, const QString &Rem);
// The flag form of i1: 0 or 1 written, the low byte read.
bool ConfigFlag(const DataSet &DS, const QString &FieldName);
