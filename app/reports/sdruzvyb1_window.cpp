#include "reports/sdruzvyb1_window.h"

Tsdruzvyb1::Tsdruzvyb1(AppContext&, QWidget* owner) : EmptyForm("sdruzvyb1", QStringLiteral("Vyber"), owner)
{}
