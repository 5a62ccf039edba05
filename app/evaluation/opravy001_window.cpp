#include "evaluation/opravy001_window.h"

Topravy001::Topravy001(AppContext&, QWidget* owner) : EmptyForm("opravy001", QStringLiteral("OPRAVA DAT"), owner)
{}
