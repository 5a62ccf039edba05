#include "stations/sdruzeni01_window.h"

Tsdruzeni01::Tsdruzeni01(AppContext&, QWidget* owner) : EmptyForm("sdruzeni01", QStringLiteral("Sdruzeni"), owner)
{}
