#pragma once
// Tident001 ("IDENTIFIKACE AMPERMETRU OXA"), the identification register window. One
// instance lives from the start to the end of the program; its register component is
// IdentRegister (app/store/ident_register.h), which holds the table, the rules and the
// state. The window shows a header (Label1) over a notebook of five pages without tabs,
// switched by whoever opens it:
//   0 edit page, 1 browse page, 2 merge progress, 3 "Ctvrta": the ask page of a device
//   read, 4 "pata": renaming an identification.
// The ask page is the register's RegisterAskPage: RegisterAskIdentification switches to it,
// sets the header and shows the window modally.
#include "store/ident_register.h"

#include <QDialog>
#include <QString>
#include <memory>

struct AppContext;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

class Tident001 : public QDialog, public RegisterAskPage {
    Q_OBJECT
public:
    // The program's window: creates the register component of the program folder, opens
    // IDENT.DB and publishes the register in the context (AppContext::identRegister).
    explicit Tident001(AppContext& context, QWidget* owner = nullptr);
    // A window over a register made elsewhere (opened by its maker).
    explicit Tident001(IdentRegister& reg, QWidget* owner = nullptr);
    ~Tident001() override;

    IdentRegister& reg() { return *reg_; }

    enum Page { EditPage = 0, BrowsePage = 1, MergePage = 2, AskPage = 3, RenamePage = 4 };
    void showPage(int page);
    int currentPage() const;

    // Captions from the language texts; also called when the language is reloaded.
    void ApplyRegisterFormTexts();

    // Handlers.
    void FormActivate();
    void AskOkClick();
    void AskCancelClick();

    // RegisterAskPage
    void showAskPage(const QString& header) override;
    void setAskSerialText(const QString& text) override;
    QString askSerialText() const override;
    void setAskIdentificationText(const QString& text) override;
    QString askIdentificationText() const override;
    void setAskDateText(const QString& text) override;
    void focusAskIdentification() override;
    void execAskPage() override;

    // Controls.
    QLabel* Label1;              // the header
    QStackedWidget* Notebook1;   // the five pages
    QWidget* pages[5];
    // The ask page.
    QLabel* AskSerialCaption;
    QLabel* Label18;             // the serial asked about
    QLabel* AskIdentificationCaption;
    QLineEdit* Edit1;            // the identification, at most 20 characters
    QLabel* AskDateCaption;
    QLabel* AskDateLabel;        // today
    QPushButton* AskOkButton;
    QPushButton* AskCancelButton;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override; // Escape and closing the window

private:
    void build();

    std::unique_ptr<IdentRegister> ownRegister_;
    IdentRegister* reg_;
    bool asking_ = false; // the ask page is shown modally and not answered yet
};
