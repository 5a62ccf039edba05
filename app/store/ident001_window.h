#pragma once
// Tident001 ("IDENTIFIKACE AMPERMETRU OXA"), the identification register window. One
// instance lives from the start to the end of the program; its register component is
// IdentRegister (app/store/ident_register.h), which holds the table, the rules and the
// state. The window shows a header (Label1) over a notebook of five pages without tabs,
// switched by whoever opens it:
//   0 "Prvni": the edit page, one row of the table cursor at a time;
//   1 "Druha": the browse page, the browse query's rows with selections, searches,
//     battery queries and the printout;
//   2 "Treti": the progress of a merge (register_maintenance.h);
//   3 "Ctvrta": the ask page of a device read (RegisterAskIdentification);
//   4 "pata": renaming an identification in the data file (identification_rename.h).
//
// The edits of page 0 show the cursor's row; typing puts the row into edit state, and
// the typed texts reach the row when it is saved. Whatever is still pending when the
// window closes, in any way, is cancelled.
#include "store/ident_register.h"
#include "store/register_maintenance.h"

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

struct AppContext;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableView;
class RegisterBrowseModel;

class Tident001 : public QDialog, public RegisterAskPage, public RegisterMergeView {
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

    // Opening for the user (the main window's items): page 0 or 1 with its header,
    // RegisterShownByUser 1, shown modally.
    void ShowEditPageModal();
    void ShowBrowsePageModal();
    // Page 0 on the serial's valid row, modal; false (nothing shown) when it has none.
    bool ShowEntryOfSerialModal(std::int32_t serial);
    // Page 4 for an identification of the data file, modal.
    void ShowRenamePageModal(const QString& identification);

    // Captions from the language texts; also called when the language is reloaded.
    void ApplyRegisterFormTexts();
    void ShowEntryDiscardedState();

    // Handlers.
    void FormActivate();
    void AskOkClick();
    void AskCancelClick();
    void BitBtn1Click();  // "Zrušit"
    void BitBtn3Click();  // OK
    void BitBtn4Click();  // save
    void BitBtn5Click();  // next
    void BitBtn6Click();  // previous
    void BitBtn7Click();  // new entry
    void BitBtn8Click();  // restore
    void BitBtn9Click();  // "COM"
    void BitBtn11Click(); // find a serial
    void BitBtn13Click(); // delete
    void BitBtn12Click(); // "VOLBY"
    void BitBtn15Click(); // "Tisk"
    void BitBtn21Click(); // rename OK
    // The point where "VOLBY" opens the options menu: the window's corner + (100, 100).
    QPoint PopupMenuPoint() const;

    // The printout's lines: the labels (bold), then one line per row of the query.
    static QStringList PrintLines(const std::vector<RegisterRow>& rows);

    // The serial of the ammeter on the line for "COM" (the device part's service when
    // the window has a context; tests set their own).
    std::function<std::uint32_t()> readAmmeterSerial;

    // RegisterAskPage
    void showAskPage(const QString& header) override;
    void setAskSerialText(const QString& text) override;
    QString askSerialText() const override;
    void setAskIdentificationText(const QString& text) override;
    QString askIdentificationText() const override;
    void setAskDateText(const QString& text) override;
    void focusAskIdentification() override;
    void execAskPage() override;

    // RegisterMergeView
    void showMergePage(const QString& header, const QString& registerPath) override;
    void setRegisterCount(const QString& text) override;
    void setOtherFile(const QString& text) override;
    void setOtherCount(const QString& text) override;
    void setTransferred(const QString& text) override;
    void closeMergePage() override;

    // Controls.
    QLabel* Label1;              // the header
    QStackedWidget* Notebook1;   // the five pages
    QWidget* pages[5];
    // Page 0.
    QLabel *Label2, *Label3, *Label4, *Label5, *Label6, *Label16, *Label17; // captions
    QLineEdit* DBEdit1;          // VcOXA
    QLineEdit* DBEdit2;          // Identifikace
    QLabel* DBText2;             // Stanice, read-only
    QLineEdit* DBEdit3;          // Stanice, hidden
    QLineEdit* DBEdit4;          // Trafo
    QLabel* DBText1;             // Datum
    QLineEdit* DBEdit5;          // Vymenabaterie
    QLabel* Label7;              // row count
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4, *BitBtn5, *BitBtn6, *BitBtn7, *BitBtn8, *BitBtn9,
        *BitBtn11, *BitBtn13;
    // Page 1.
    QTableView* DBGrid1;
    QLabel* Label14;             // count caption
    QLabel* Label15;             // row count of the query
    QPushButton *BitBtn10, *BitBtn12, *BitBtn15;
    QMenu* PopupMenu1;
    QMenu *SETRIDIT1, *VYBRAT1, *NAJIT1, *BATERIE1;
    QAction *Dlevcoxa1, *Dleidentifikaci1, *Vsechny1, *Jenplatne1, *Jenvyrazene1, *Vcoxa1, *Identifikaci1,
        *Historievcoxa1, *Historieidentifikace1, *Baterie5roky1, *Baterie4roky1, *Pred10dny1, *Pred100dny1;
    // Page 2.
    QLabel *Label8, *Label9, *Label26, *Label10, *Label11, *Label27, *Label12, *Label13;
    QPushButton* BitBtn14;
    // The ask page.
    QLabel* AskSerialCaption;
    QLabel* Label18;             // the serial asked about
    QLabel* AskIdentificationCaption;
    QLineEdit* Edit1;            // the identification, at most 20 characters
    QLabel* AskDateCaption;
    QLabel* AskDateLabel;        // today
    QPushButton* AskOkButton;
    QPushButton* AskCancelButton;
    QPushButton* AskHelpButton;
    // Page 4.
    QLabel *Label20, *Label21, *Label22;
    QLineEdit* Edit2;
    QPushButton *BitBtn21, *BitBtn19, *BitBtn20;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override; // Escape and closing the window
    void done(int r) override;

private:
    void build();
    void buildEditPage();
    void buildBrowsePage();
    void buildMergePage();
    void buildRenamePage();
    int language() const;

    // Page 0.
    bool pending() const;
    void showRow();
    void beginEdit();
    TypedRegisterEntry typedEntry() const;
    void focusFault(TypedEntryFault fault);
    // The edits' texts into the pending row; false after the message when the serial or
    // the battery date is not a value (the row stays pending).
    bool pushEdits();
    // Every way off the shown row: IdentRegister::LeaveChangedEntry with the edits' texts;
    // false when the user stays on the row.
    bool leaveEntry(const QString& question, bool closing);
    void navigate(bool forward);
    void stepButtons();
    void endNewEntry();
    void disableWhenEmpty(bool stepsToo);
    void updateCount();
    void clearFlags();
    // Page 1.
    void setSortMark(QAction* marked);
    void setSelectMark(QAction* marked);
    void clearMarks();
    void findSerial(bool history);
    void findIdentification(bool history);
    void battery(int days);

    AppContext* ctx_ = nullptr;
    std::unique_ptr<IdentRegister> ownRegister_;
    IdentRegister* reg_;
    RegisterBrowseModel* browseModel_ = nullptr;
    bool asking_ = false;  // the ask page is shown modally and not answered yet
    bool showing_ = false; // the edits are being filled from the row
};
