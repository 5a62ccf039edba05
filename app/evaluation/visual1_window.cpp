#include "evaluation/visual1_window.h"

#include <QAction>

Tvisual1::Tvisual1(AppContext&, QWidget* owner) : EmptyForm("visual1", QStringLiteral("VIZUALIZACE"), owner)
{
    Iddal1 = new QAction(QStringLiteral("Dalsi identifikace"), this);
    Iddal1->setObjectName(QStringLiteral("Iddal1"));
    Idpred1 = new QAction(QStringLiteral("Predchozi identifikace"), this);
    Idpred1->setObjectName(QStringLiteral("Idpred1"));
    addAction(Iddal1);
    addAction(Idpred1);
}
