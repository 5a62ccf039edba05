/*
 * Shows the log of the device operations in a dialog and lets the user print it, save it or end
 * the connection. Operations write through LogLine, which either paints at once or, between
 * BeginLogBurst and EndLogBurst, gathers lines in pendingLines_ until flushLog moves them to the
 * list; whatever reads the log must therefore count both places. Timer1 drives the control
 * measurement by calling back into the operations object, which must outlive the window. Every way
 * of closing stops that timer first and then releases a port still held, and closing is refused
 * while an operation runs.
 */
#include "device/komunikaceki1_window.h"

#include "platform/cp1250.h"
#include "platform/file_util.h"
#include "platform/log.h"
#include "platform/printer.h"
#include "core/app_context.h"
#include "core/io_messages.h"
#include "core/language_texts.h"
#include "core/message_box.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// While Timer1 runs, the control measurement gets about two ticks a second.
constexpr int PollIntervalMs = 500;
// Lines logged in a burst reach the list together, at most this often.
constexpr int LogFlushMs = 50;
constexpr char DefaultLogFileName[] = "KOMUNIK.TXT";
} // namespace

Tkomunikaceki1::Tkomunikaceki1(DeviceOperations& operations, QWidget* owner) : QDialog(owner), ops_(operations)
{
    setObjectName(QStringLiteral("komunikaceki1"));
    setWindowTitle(QStringLiteral("KOMUNIKACE PRES INTERFACE"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    resize(560, 380);

    auto* layout = new QVBoxLayout(this);
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* top = new QHBoxLayout(Panel2);
    Label1 = new QLabel(QStringLiteral("PARAMETRY OXA"), Panel2);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont heading = Label1->font();
    heading.setBold(true);
    Label1->setFont(heading);
    top->addWidget(Label1);
    layout->addWidget(Panel2);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(ListBox1, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* buttons = new QHBoxLayout(Panel1);
    BitBtn1 = new QPushButton(QStringLiteral("Konec"), Panel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn15 = new QPushButton(QStringLiteral("  Tisk "), Panel1);
    BitBtn15->setObjectName(QStringLiteral("BitBtn15"));
    Button1 = new QPushButton(QStringLiteral("Uloz"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setToolTip(QStringLiteral("Ulozeni obsahu okna do KOMUNIK.TXT"));
    buttons->addWidget(BitBtn1);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn15);
    buttons->addWidget(Button1);
    layout->addWidget(Panel1);
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter could press one
    // of them unintended.
    BitBtn1->setAutoDefault(false);
    BitBtn15->setAutoDefault(false);
    Button1->setAutoDefault(false);

    // Only set up here; polling begins when SetPollTimerEnabled(true) is called.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(PollIntervalMs);
    Timer1->setSingleShot(false);

    connect(BitBtn1, &QPushButton::clicked, this, &Tkomunikaceki1::BitBtn1Click);
    connect(BitBtn15, &QPushButton::clicked, this, &Tkomunikaceki1::BitBtn15Click);
    connect(Button1, &QPushButton::clicked, this, &Tkomunikaceki1::Button1Click);
    connect(Timer1, &QTimer::timeout, this, &Tkomunikaceki1::Timer1Timer);

    logFlush_ = new QTimer(this);
    logFlush_->setSingleShot(true);
    logFlush_->setInterval(LogFlushMs);
    connect(logFlush_, &QTimer::timeout, this, &Tkomunikaceki1::flushLog);

    // Has to come after the widgets are made, because it replaces their built-in captions with the
    // language texts.
    FormCreate();
}

// Covers a window destroyed without having been closed, for example by its owner. After a normal
// close the port is no longer held and endConnection does nothing. The child widgets still exist
// at this point, so the operations can still use the window.
Tkomunikaceki1::~Tkomunikaceki1()
{
    Timer1->stop();
    endConnection();
}

void Tkomunikaceki1::FormCreate()
{
    VisualisationDone = 0;
    LoadCommunicationWindowTexts();
}

// Also resets the caption and heading, so texts set for a particular operation must be set after
// this call.
void Tkomunikaceki1::LoadCommunicationWindowTexts()
{
    setWindowTitle(lt(600));
    BitBtn1->setText(lt(601));
    BitBtn15->setText(lt(602) + QLatin1Char(' '));
    Button1->setText(lt(603));
    Button1->setToolTip(lt(605));
    Label1->setText(lt(604));
}

void Tkomunikaceki1::ClearLog()
{
    // Waiting lines are dropped as well, or the next flush would put old lines into the emptied
    // list. With lastFlush_ invalid the next line is shown at once, even in a burst.
    pendingLines_.clear();
    logFlush_->stop();
    lastFlush_.invalidate();
    ListBox1->clear();
}

// The list lays out all its lines again whenever lines are added. Each line carries the
// size measured once for its text, so that layout does not measure the text of every line
// again, and lines logged in a burst are added together, at most every LogFlushMs: with
// thousands of lines (an ITRON import) the layouts, not the storing, set the pace. Outside
// a burst each line is added and painted at once. The list's font is set once, so the
// measured sizes stay true.
void Tkomunikaceki1::keepLineSize(QListWidgetItem* item)
{
    // The old hint must go first: the item view's delegate returns a stored size hint instead of
    // measuring, so a changed text would keep its former size.
    item->setData(Qt::SizeHintRole, QVariant());
    item->setSizeHint(ListBox1->sizeHintForIndex(ListBox1->indexFromItem(item)));
}

void Tkomunikaceki1::LogLine(const QString& line)
{
    pendingLines_ << line;
    // In a burst with a flush at 0 ms, a line at 20 ms waits and starts the timer, which would
    // fire at 70 ms. A line at 55 ms finds 50 ms passed and flushes both. A running timer is not
    // restarted, so steady logging cannot put the flush off.
    if (!burst_ || !lastFlush_.isValid() || lastFlush_.elapsed() >= LogFlushMs)
        flushLog();
    else if (!logFlush_->isActive())
        logFlush_->start();
}

void Tkomunikaceki1::flushLog()
{
    logFlush_->stop();
    lastFlush_.start();
    if (pendingLines_.isEmpty())
        return;
    // Only rows from here on are new and need measuring; the earlier ones keep their stored size.
    const int first = ListBox1->count();
    ListBox1->addItems(pendingLines_);
    pendingLines_.clear();
    for (int row = first; row < ListBox1->count(); ++row)
        keepLineSize(ListBox1->item(row));
    ListBox1->setCurrentRow(ListBox1->count() - 1);
    ListBox1->scrollToBottom();
    // Paints without waiting for the event loop, so progress shows even while an operation blocks
    // it.
    ListBox1->repaint();
}

void Tkomunikaceki1::BeginLogBurst()
{
    // A flag, not a counter: bursts do not nest, and the first EndLogBurst ends them all.
    burst_ = true;
}

void Tkomunikaceki1::EndLogBurst()
{
    burst_ = false;
    flushLog();
}

// Includes waiting lines, so LineCount() - 1 is the row of the line logged last, even before it is
// in the list.
int Tkomunikaceki1::LineCount() const { return ListBox1->count() + int(pendingLines_.size()); }

void Tkomunikaceki1::ReplaceLine(int row, const QString& line)
{
    // The row may belong to a line still waiting; flushing first puts it into the list. A row
    // outside the list is ignored.
    flushLog();
    QListWidgetItem* item = ListBox1->item(row);
    if (!item)
        return;
    item->setText(line);
    keepLineSize(item);
    ListBox1->setCurrentRow(row);
    ListBox1->repaint();
}

void Tkomunikaceki1::RepaintHeading() { Label1->repaint(); }

// Runs all waiting events, clicks included, so handlers may be entered in the middle of an
// operation; those that close the window test OperationRunning() for this reason.
void Tkomunikaceki1::ProcessPendingMessages() { QCoreApplication::processEvents(); }

void Tkomunikaceki1::SetPollTimerEnabled(bool on)
{
    // Starting a timer that already runs begins its interval anew and so delays the next tick.
    if (on)
        Timer1->start();
    else
        Timer1->stop();
}

bool Tkomunikaceki1::PollTimerEnabled() const { return Timer1->isActive(); }

QStringList Tkomunikaceki1::logLines() const
{
    QStringList lines;
    for (int i = 0; i < ListBox1->count(); ++i)
        lines << ListBox1->item(i)->text();
    // Waiting lines follow those in the list, which keeps the order of logging; printing and
    // saving need no flush.
    return lines + pendingLines_;
}

void Tkomunikaceki1::Timer1Timer() { ops_.ControlMeasurementTick(*this); }

void Tkomunikaceki1::endConnection()
{
    // The test makes repeated calls harmless: the button, closeEvent and the destructor all come
    // through here.
    if (ops_.ControlMeasurementHoldsPort())
        ops_.EndControlMeasurement(*this);
}

void Tkomunikaceki1::BitBtn1Click()
{
    if (ops_.OperationRunning())
        return;
    // The message box below runs an event loop of its own, in which a timer left on would go on
    // polling after the connection has ended.
    Timer1->stop();
    endConnection();
    if (VisualisationDone == 1) {
        const DeviceOperationSeams& s = ops_.seams();
        // A hook that is not set counts as no record to show and leads to the message.
        if (s.hasShownRecord && s.hasShownRecord()) {
            if (s.showDeviceView)
                s.showDeviceView();
        } else {
            ShowMessageBox(lt(623) + QLatin1Char('\n') + lt(624), platform::mkError, platform::mbOK);
        }
    }
    // Passes through closeEvent, which stops the timer and checks the port once more and then has
    // the window deleted.
    close();
}

void Tkomunikaceki1::BitBtn15Click()
{
    platform::TextPrinter printer(lt(776));
    if (!printer.begin()) {
        ShowMessageBox(printer.errorText(), platform::mkError, platform::mbOK);
        return;
    }
    printer.writeLine(lt(776), true);
    for (const QString& line : logLines())
        printer.writeLine(line);
    printer.writeLine(QString());
    if (!printer.end())
        ShowMessageBox(printer.errorText(), platform::mkError, platform::mbOK);
}

QString Tkomunikaceki1::LogFilePath(const QString& programFolder)
{
    // The language file names the file; only its name counts, never a folder in it.
    QString name = QFileInfo(lt(777).trimmed()).fileName();
    // "logs/OUT.TXT" gives "OUT.TXT"; a blank text or one ending in a slash gives an empty name
    // and so the default. The dot names are folders and cannot be written as files.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QLatin1String(DefaultLogFileName);
    return QDir(programFolder.isEmpty() ? QDir::currentPath() : programFolder).absoluteFilePath(name);
}

void Tkomunikaceki1::Button1Click()
{
    QByteArray bytes;
    for (const QString& line : logLines())
        bytes += platform::toCp1250(line) + "\r\n";
    const QString path = LogFilePath(ops_.context().programFolder);
    const int rc = platform::writeFileAtomically(path, bytes);
    if (rc != 0) {
        platform::logLine(QStringLiteral("The communication log could not be saved to %1 (I/O result %2)").arg(path).arg(rc));
        ShowMessageBox(FileFailureMessage(lt(41), path, rc), platform::mkError, platform::mbOK);
        return;
    }
    // Where the file went, in the log itself (the file holds the lines before this one).
    LogLine(lt(40) + QLatin1Char(' ') + path);
}

void Tkomunikaceki1::closeEvent(QCloseEvent* event)
{
    // An operation that runs keeps its window: it writes into its log to its end.
    if (ops_.OperationRunning()) {
        event->ignore();
        return;
    }
    Timer1->stop();
    endConnection();
    event->accept();
    // The window frees itself once the close has been handled.
    deleteLater();
}

// Escape in a QDialog arrives here; sending it through close() gives it the same refusal and
// cleanup as the title bar's button. closeEvent must not call the QDialog version, which would
// call reject() again.
void Tkomunikaceki1::reject() { close(); }
