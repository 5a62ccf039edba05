#pragma once
// A long-lived window whose part is not built yet: it exists so that the program can
// create it in its place at start, and shows nothing.
#include <QDialog>

class EmptyForm : public QDialog {
    Q_OBJECT
public:
    EmptyForm(const char* objectName, const QString& caption, QWidget* owner);
};
