#pragma once
// The record evaluation window (not built yet: an empty form with the members its callers use).
#include "core/empty_form.h"

#include <cstdint>

class DataRecord;
class QAction;
struct AppContext;

class Tvisual1 : public EmptyForm {
    Q_OBJECT
public:
    Tvisual1(AppContext&, QWidget* owner = nullptr);
    void InitEvaluationWindow() {}
    void LoadEvaluationWindowTexts() {}
    // The record drawn (the data file's current record), nullptr: none.
    DataRecord* ShownRecord = nullptr;
    // 1: the record was read from a device and is not stored.
    std::uint8_t DeviceViewFlag = 0;
    // The menu items that step to the next and previous identification.
    QAction* Iddal1;
    QAction* Idpred1;
};
