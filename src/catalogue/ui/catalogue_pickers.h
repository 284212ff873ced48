#pragma once

#include <QString>
#include <Qt>

#include <functional>

class DataSet;
class DataSource;
class QHBoxLayout;
class QWidget;

// The catalogue's object picker over its categories: the chosen object's ID,
// or -1 when nothing was chosen.
int PickCatalogueObject(const QString &Caption = QString());
// The catalogue's category picker: the chosen category's ID, or -1.
int PickCatalogueCategory();
// A picture file asked for through the record editors' picture dialog;
// empty when none was chosen.
QString ChooseCataloguePicture(QWidget *Parent);
// The spreadsheet file a catalogue sheet import reads ("ODS files"); empty
// when none was chosen.
QString ChooseCatalogueSheet(QWidget *Parent);
// Answers ChooseCatalogueSheet in place of the file dialog (tests); an empty
// function brings the dialog back.
void SetCatalogueSheetChooser(std::function<QString()> Chooser);
// A picture field's double click: the left button loads a picture file asked
// for, the right one clears the picture once the user confirms. The record
// is put in edit state when it changes.
void PictureFieldDoubleClick(QWidget *Parent, Qt::MouseButton Button, DataSet &Data, const QString &FieldName);
// Stores the file's picture in the field; a file that cannot be read or is
// no picture raises EConfigError naming it and leaves the field.
void LoadPictureIntoField(DataSet &Data, const QString &FieldName, const QString &FileName);

// A reference field shown by the name it points to, with a "..." button
// beside it: Pick gives the ID to store, -1 leaves the field. The name box
// is called Name and the button Name + "Button".
QHBoxLayout *NewPickerRow(QWidget *Parent, const QString &Name, DataSource *Source, const QString &Field,
                          DataSource *List, const QString &ListField, const std::function<int()> &Pick);
