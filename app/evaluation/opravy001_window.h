#pragma once
// The stored-data correction dialog (not built yet: an empty form with the members its callers use).
#include "core/empty_form.h"

#include <cstdint>

class DataRecord;
class QAction;
struct AppContext;

class Topravy001 : public EmptyForm {
    Q_OBJECT
public:
    Topravy001(AppContext&, QWidget* owner = nullptr);
};
