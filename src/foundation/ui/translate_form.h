#pragma once

class QObject;
class QWidget;
class TECXMLParser;

// Translates a form (or another owner) and every object it holds, in the
// current language (see foundation/lang/translation.h):
//  - the owner's window title, when it is a window;
//  - the tool tip of every widget (its hint);
//  - label texts and action texts (menu items included);
//  - group box titles, and the texts of buttons, check boxes and radio
//    buttons, except tool buttons that show an action;
//  - every combo box item and every tab title;
//  - the column headers of table and tree views;
//  - the display labels of the fields of its data sets, which also learn to
//    translate their "_T" columns (see foundation/lang/translate_data_set.h).
// Before translation the window title, the label texts and the action texts
// are kept in FormTextsStore, so RestoreFormTexts can put them back when the
// language changes.
void TranslateForm(QObject *owner);

// Puts back the kept window title, label texts and action texts of the
// form, found by object name; a form without kept texts stays as it is.
void RestoreFormTexts(QWidget *form);

// The kept texts: under an element named after the form, "Caption" with the
// window title, "LabelText" with one child per label and "ActionText" with
// one child per action, named after the objects.
TECXMLParser &FormTextsStore();
