#pragma once
// The measured-values table (not built yet: an empty form with the members its callers use).
#include "core/empty_form.h"

#include <cstdint>

class DataRecord;
class QAction;
struct AppContext;

class Tvistab : public EmptyForm {
    Q_OBJECT
public:
    Tvistab(AppContext&, QWidget* owner = nullptr);
    void LoadMeasuredValuesTableTexts() {}
    // Fills the table from TableRecord (the evaluation window calls it after each step).
    void FillMeasuredValuesTable() {}
    // The record the table lists (the data file's current record), nullptr: none.
    DataRecord* TableRecord = nullptr;
};
