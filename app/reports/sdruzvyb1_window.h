#pragma once
// The report pre-dialog (not built yet: an empty form with the members its callers use).
#include "core/empty_form.h"

#include <cstdint>

class DataRecord;
class QAction;
struct AppContext;

class Tsdruzvyb1 : public EmptyForm {
    Q_OBJECT
public:
    Tsdruzvyb1(AppContext&, QWidget* owner = nullptr);
};
