/*
 * Sets only the object name, caption, owner and starting size of the window.
 */
#include "core/empty_form.h"

EmptyForm::EmptyForm(const char* objectName, const QString& caption, QWidget* owner) : QDialog(owner)
{
    setObjectName(QLatin1String(objectName));
    setWindowTitle(caption);
    resize(400, 240);
}
