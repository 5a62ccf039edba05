#pragma once
// Typing into a text field whose value goes into a field of a record or of the register:
// the field takes only characters code page 1250 holds, and no more of them while typing
// than typedLimit. A longer text the program put there stays whole and may only get
// shorter. The correction dialog, the register window and the input boxes of the dialogs
// seam use it.
#include <QValidator>

class QLineEdit;

class StoredTextValidator : public QValidator {
public:
    StoredTextValidator(QLineEdit* edit, int typedLimit);
    State validate(QString& input, int& position) const override;

private:
    QLineEdit* edit_;
    int limit_;
};

// The validator with typedLimit, and the edit's maxLength at storedLength: what the stored
// field holds. The common case, a field typed up to its size: both the same.
void LimitToStoredField(QLineEdit* edit, int storedLength, int typedLimit = 0);
