#pragma once

class QWidget;

// Shows help topic ID; a failure (no help to be had) is shown, not raised.
void ShowHelpTopic(int ID);
// Shows the help's contents the same way.
void ShowHelpContents();

// F1 in Window opens help topic ID, whichever of its controls has the focus.
void AddHelpKey(QWidget *Window, int ID);
