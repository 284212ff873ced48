#pragma once

class QWidget;
class TECXMLParser;

// Disables the form's enabled controls around long work. Calls nest per
// form: the first lock disables and records the controls, later ones only
// count, and the unlock that brings the count back to 0 enables exactly the
// recorded controls. A control is a named widget of the form (not of a window
// it owns); one that was disabled before the lock stays disabled.
void LockFormControls(QWidget *Form);
void UnlockFormControls(QWidget *Form);

// The process-wide record of the locks: under the root's "Enabled", one
// element a locked form, named after it, whose integer text is the nesting
// count and whose children are named after the controls the lock disabled.
TECXMLParser &FormLockDoc();
