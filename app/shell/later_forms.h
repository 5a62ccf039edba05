#pragma once
// The long-lived windows that other parts of the program build, as empty forms with the
// members the start-up and the language reload use. Each part replaces its form here by
// including its real window instead (and deletes the empty one).
//   Tvistab, Topravy001, Tsdruzeni01,
//   Tsdruzvyb1, Tvisual1                app/evaluation
#include "device/prozad1_window.h"
#include "device/sprcasu_window.h"
#include "store/ident001_window.h"
#include "store/uvod001_window.h"

#include <QDialog>
#include <cstdint>

class DataRecord;
class QAction;
struct AppContext;

// A window that exists so that it can be created in its place; it shows nothing yet.
class EmptyForm : public QDialog {
    Q_OBJECT
public:
    EmptyForm(const char* objectName, const QString& caption, QWidget* owner);
};

// measured-values table
class Tvistab : public EmptyForm {
    Q_OBJECT
public:
    Tvistab(AppContext&, QWidget* owner = nullptr);
    void LoadMeasuredValuesTableTexts() {}
    // The record the table lists (the data file's current record), nullptr: none.
    DataRecord* TableRecord = nullptr;
};

// stored-data correction
class Topravy001 : public EmptyForm {
    Q_OBJECT
public:
    Topravy001(AppContext&, QWidget* owner = nullptr);
};

// station aggregation
class Tsdruzeni01 : public EmptyForm {
    Q_OBJECT
public:
    Tsdruzeni01(AppContext&, QWidget* owner = nullptr);
};

// report pre-dialog
class Tsdruzvyb1 : public EmptyForm {
    Q_OBJECT
public:
    Tsdruzvyb1(AppContext&, QWidget* owner = nullptr);
};

// record evaluation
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
