#pragma once
// TPasswordDlg1, the service password dialog: the right password turns the service mode
// on (AppContext::serviceMode, for the rest of the run); a wrong one turns the dialog red
// with text 393 for a second. The main window makes a new one for each use.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
struct AppContext;

class TPasswordDlg1 : public QDialog {
    Q_OBJECT
public:
    explicit TPasswordDlg1(AppContext& ctx, QWidget* owner = nullptr);

    void OKBtnClick();

    QLabel* Label1;
    QLineEdit* Password;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

private:
    AppContext& ctx_;
};
