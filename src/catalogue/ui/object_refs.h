#pragma once

#include <QString>

#include <functional>

class DataSource;
struct ObjectPreset;
class QGroupBox;
class QLabel;
class QWidget;

// Calculation objects by name and the widgets that refer to them.

// The ID of the object of that name, compared without regard to case; 0 when
// none bears it.
int FindObjectID(const QString &Name);

// Opens the object editor on the object of the preset's name, or on a new
// object pre-filled with the preset (in the catalogue's current category).
void OpenOrCreateObject(const ObjectPreset &Preset);

// Builds in group box G the reference widget of field FieldName of Source:
// the lookup G_LCB and the buttons "..." (pick), "++" G_ORCB (create through
// Create, called with G), "»" G_ORSB (open), "x" (clear) and the hidden
// G_ORCBR that runs Create. An empty field of a record being edited (not
// inserted) takes the object named Default when it exists.
void CreateORs(QGroupBox *G, const QString &Default, const std::function<void(QWidget *Box)> &Create,
               const QString &FieldName, DataSource *Source);

// Records Name for the Tag's entry of the name table and whether its object
// exists; ERangeError for a Tag of 0 or beyond +-1000.
bool RefreshObject(int Tag, const QString &Name);
// The same for an object label: "создать объект" while the object is
// missing (enabled only for a positive Tag), the object's name once it exists.
void RefreshObject(QLabel *Label, const QString &Name);

// Renames the objects of the saved names to the current names of the table,
// with a progress window; refused entries warn and the others go on.
void RenameGloablObects(QWidget *Window);
