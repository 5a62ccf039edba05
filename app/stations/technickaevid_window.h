#pragma once
// "Technicka evidence": the technical records INSTALAC in a grid, every field in the
// order of the file. Read only: the operator's file is never written. A new window per
// use; it frees itself when closed.
#include <QDialog>

class QTableWidget;
struct AppContext;

class Ttechnickaevid : public QDialog {
    Q_OBJECT
public:
    Ttechnickaevid(AppContext& ctx, QWidget* owner = nullptr);
    // Reads the table into the grid; false (after the message) when it cannot be read.
    bool FormShow();
    QTableWidget* DBGrid1;

private:
    AppContext& ctx_;
};
