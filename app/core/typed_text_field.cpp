#include "core/typed_text_field.h"

#include "platform/cp1250.h"

#include <QLineEdit>

StoredTextValidator::StoredTextValidator(QLineEdit* edit, int typedLimit)
    : QValidator(edit), edit_(edit), limit_(typedLimit)
{
}

QValidator::State StoredTextValidator::validate(QString& input, int&) const
{
    if (!platform::fitsCp1250(input))
        return Invalid;
    if (input.size() > limit_ && input.size() > edit_->text().size())
        return Invalid;
    return Acceptable;
}

void LimitToStoredField(QLineEdit* edit, int storedLength, int typedLimit)
{
    edit->setValidator(new StoredTextValidator(edit, typedLimit > 0 ? typedLimit : storedLength));
    edit->setMaxLength(storedLength);
}
