#pragma once
// The station aggregation window (not built yet: an empty form with the members its callers use).
#include "core/empty_form.h"

#include <cstdint>

class DataRecord;
class QAction;
struct AppContext;

class Tsdruzeni01 : public EmptyForm {
    Q_OBJECT
public:
    Tsdruzeni01(AppContext&, QWidget* owner = nullptr);
};
