/*
 * Only passes the object name, the title and the owner to EmptyForm.
 */
#include "evaluation/vistab_window.h"

Tvistab::Tvistab(AppContext&, QWidget* owner) : EmptyForm("vistab", QStringLiteral("TABULKA"), owner)
{}
