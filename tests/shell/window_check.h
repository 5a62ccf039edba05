#pragma once
// What a person sees of a window, checked on its widgets: no two visible controls of one
// parent overlap, none is cut by its parent or the window's edge, and every text of a
// label, button, field or grid fits its control in the control's own font (measured with
// QFontMetrics against the control's size).
#include <QStringList>

class QWidget;

namespace windowcheck {

// One line per fault of window's visible controls, each naming the window and the
// control ("uvod001/Label8 overlaps uvod001/Label7"); empty when the window is whole.
QStringList LayoutFaults(QWidget& window);

} // namespace windowcheck
