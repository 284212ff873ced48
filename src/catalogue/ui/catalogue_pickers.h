#pragma once

#include <QString>

#include <functional>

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

// A reference field shown by the name it points to, with a "..." button
// beside it: Pick gives the ID to store, -1 leaves the field. The name box
// is called Name and the button Name + "Button".
QHBoxLayout *NewPickerRow(QWidget *Parent, const QString &Name, DataSource *Source, const QString &Field,
                          DataSource *List, const QString &ListField, const std::function<int()> &Pick);
