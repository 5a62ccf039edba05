/*
 * Builds dialogs that carry only an object name, a caption and a starting size; each derived form
 * passes its fixed name and caption to the common base.
 */
#include "shell/later_forms.h"

#include <QAction>

EmptyForm::EmptyForm(const char* objectName, const QString& caption, QWidget* owner) : QDialog(owner)
{
    setObjectName(QLatin1String(objectName));
    setWindowTitle(caption);
    resize(400, 240);
}

Tvistab::Tvistab(AppContext&, QWidget* owner) : EmptyForm("vistab", QStringLiteral("TABULKA"), owner) {}
Topravy001::Topravy001(AppContext&, QWidget* owner) : EmptyForm("opravy001", QStringLiteral("OPRAVA DAT"), owner) {}
Tsdruzeni01::Tsdruzeni01(AppContext&, QWidget* owner) : EmptyForm("sdruzeni01", QStringLiteral("Sdruzeni"), owner) {}
Tsdruzvyb1::Tsdruzvyb1(AppContext&, QWidget* owner) : EmptyForm("sdruzvyb1", QStringLiteral("Vyber"), owner) {}
Tvisual1::Tvisual1(AppContext&, QWidget* owner) : EmptyForm("visual1", QStringLiteral("VIZUALIZACE"), owner)
{
    // The form is the parent and deletes both actions; addAction only attaches them to the widget
    // and takes no ownership.
    Iddal1 = new QAction(QStringLiteral("Dalsi identifikace"), this);
    Iddal1->setObjectName(QStringLiteral("Iddal1"));
    Idpred1 = new QAction(QStringLiteral("Predchozi identifikace"), this);
    Idpred1->setObjectName(QStringLiteral("Idpred1"));
    addAction(Iddal1);
    addAction(Idpred1);
}
