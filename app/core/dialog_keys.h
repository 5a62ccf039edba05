#pragma once
// Return and Escape in the program's dialogs, as a desktop user expects them:
// - Return on a focused button presses that button;
// - Return anywhere else (an edit, a spin box, a combo box, a list) presses the dialog's
//   OK-kind button, and no other: a dialog without one leaves such a Return alone, so
//   that no "save" or "print" runs by surprise;
// - Escape is the dialog's reject() (QDialog's own key), as is the close box; a dialog with
//   a cancel-kind button overrides reject() to run that button's handler, so the edit is
//   dropped as the button drops it.
// A control that has a meaning of its own for Return (a multi-line edit, a grid editing a
// cell) takes the key before the dialog sees it.
class QDialog;
class QPushButton;

// Call once the dialog's buttons are made. okButton may be null. A dialog of several
// pages, each with an OK of its own, makes the shown page's OK the default
// (QPushButton::setDefault) when it switches pages.
void SetDialogKeys(QDialog& dialog, QPushButton* okButton);
