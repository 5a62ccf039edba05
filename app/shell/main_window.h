#pragma once
// THlavni, the main window: the menu of every function, the grid of the identifications
// of the open data file, the counts, the logo; its creation sets the program up, its
// first activation starts the start tick, and its closing saves the configuration and
// ends the program.
#include "shell/device_menu.h"
#include "store/index_store.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class QAbstractItemModel;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class QTimer;
class Tdataparam1;
class Tobraz1;
struct AppContext;
struct IndexList;

class THlavni : public QMainWindow, private IndexView {
    Q_OBJECT
public:
    // Builds the window as designed and runs FormCreate with the arguments after the
    // program name. When creationFailed(), the program must end without further windows.
    THlavni(AppContext& ctx, const QStringList& arguments);
    ~THlavni() override;

    bool creationFailed() const { return creationFailed_; }

    // Menu item (or submenu) by its name, such as "KONEC1"; nullptr for an unknown name.
    QAction* item(const QString& name) const;
    QMenu* submenu(const QString& name) const;

    void ApplyMainWindowTexts();
    // Loads the texts of another language and applies them to the long-lived windows
    // (then alsoApply, for the window that asked).
    void ReloadLanguageTexts(std::uint8_t language, const std::function<void()>& alsoApply = {});
    // Label1 and Label2: the numbers of identifications and records.
    void ShowCounts();

    // Handlers.
    void FormCreate(const QStringList& arguments);
    void FormActivate();
    void Timer1Timer();
    void FormResize();
    void FormClose();
    void KONEC1Click();
    void VERZEPROGRAMU1Click();
    // The OXA ammeter's commands (device_menu.h).
    void CTENIZOXA1Click();
    void RESETOXA1Click();
    void KONTROLNIMERENI1Click();
    void PARAMETRYOXA1Click();
    void VIZUALIZACEDAT1Click();
    void KROKOVATOXA1Click();
    void SPRAVACASU1Click();  // the time-management window, not modal
    void CASPOCITACE1Click(); // the PC-time window on its first page, modal
    // The portable reader and the ITRON import (device_menu.h).
    void CTENIZECTECKY1Click();
    void PRECIST1Click();
    void NASTAVIT1Click();
    void SMAZANIDAT1Click();
    void NACTENIDAT1Click();
    // DATABAZE.
    void NACATENI1Click(); // "GRAF"
    void SOUBORDAT1Click();
    void ZMENAIDENTIFIKACE1Click();
    void PREINDEXOVAT1Click();
    void VYMAZATVYRAZENE1Click();
    void ZADANIOPRAVA1Click();
    void PROHLIZENI1Click();
    void SDRUZIT1Click();
    void SMAZATVYRAZENE1Click();
    void VSECHNYZAZNAMY1Click();
    void JENOZNACENE1Click();
    void VSECHNYZAZNAMY2Click();
    void JENOZNACENE2Click();
    void IDENTIFIKACI1Click();
    void IMPORTDAT1Click();
    // DOPLNKOVE FUNKCE and DALSI FUNKCE (service mode).
    void Poslednistav1Click();
    void Sdruzeni1Click();
    void Vyberidentifikace1Click() {}
    void Techickaevidence1Click();
    void Listovani1Click();
    void Maxima11Click();
    void Zobrazit1Click() {}
    void Technickaevidence1Click() {} // the window it would show is never made
    void PRIPOJDATOVYSOUBOR1Click();
    // OSTATNI.
    void PARAMETRY2Click();
    void NASTAVENITISKARNY1Click();
    void SERVISNIFUNKCE1Click();
    // The grid: a double click, and a typed character ("h"/"H" the service password,
    // every other one "GRAF").
    void DBGrid1DblClick();
    void DBGrid1KeyPress(QChar key);

    // The buttons of Panel1 (panel_commands.h).
    void SpeedButton1Click(); // "Najit v.c."
    void SpeedButton2Click(); // "Tisk"
    void SpeedButton3Click(); // "Napln"
    void SpeedButton4Click(); // "Stanice": the column shown or hidden
    void SpeedButton5Click(); // "Trafo": the column shown or hidden
    void SpeedButton6Click(); // "Editace"
    void SpeedButton7Click(); // "File"

    // Shows and enables what only the service mode offers (the hidden branches, Panel1
    // and its "Napln") once AppContext::serviceMode is 1; hides them as designed otherwise.
    void ApplyServiceMode();
    // A plain system beep ("Posledni stav" without a data file); tests replace it.
    std::function<void()> Beep;

    // Components.
    QTableView* DBGrid1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Image1;
    QLabel* Image2;
    QLabel* Image3;
    QLabel* Image4;
    QFrame* Bevel1;
    QWidget* Panel1;
    QPushButton* SpeedButton1;
    QPushButton* SpeedButton2;
    QPushButton* SpeedButton3;
    QPushButton* SpeedButton4;
    QPushButton* SpeedButton5;
    QPushButton* SpeedButton6;
    QPushButton* SpeedButton7;
    QTimer* Timer1;

    std::uint8_t FirstActivation = 1;
    // How often the start tick ran (once in a run).
    int startTicks() const { return startTicks_; }
    QPointer<Tobraz1> obraz1;

signals:
    // The window closed: the program ends.
    void closed();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildMenu();
    void connectHandlers();
    void deviceItem(DeviceMenuItem item);
    void dataFileOperation(int mode, int selection);
    // Identifikace of the grid's current row (empty without a row).
    QString selectedIdentification() const;
    void createDataStore();
    // The grid's list of identifications with the columns it shows.
    IndexList shownIndexList() const;
    // The calculated columns Stanice and Trafo as the panel's buttons left them (a new
    // reading of the rows shows every column again).
    void applyCalculatedColumns();
    void fitGridColumns();
    bool fitQueued_ = false;

    // What the index store shows in the window.
    void setCountLabels(const QString& rows, const QString& total) override;
    void setDataFileLabel(const QString& path) override;
    void setGridShown(bool shown) override;

    AppContext& ctx_;
    std::unique_ptr<Tdataparam1> config_;
    std::unique_ptr<hakuj> linkFile_;
    std::unique_ptr<dbfOXA> dataFile_;
    std::unique_ptr<IndexStore> indexStore_;
    QHash<QString, QAction*> items_;
    QHash<QString, QMenu*> submenus_;
    bool stationShown_ = false;
    bool trafoShown_ = false;
    bool creationFailed_ = false;
    bool closed_ = false;
    int startTicks_ = 0;
};
