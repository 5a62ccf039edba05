/*
 * Runs the modal parameter window, where the look of eight curves, the folders and some options
 * are edited. ShowParameterWindow creates the window, has it filled from the configuration and
 * executes it. Clicks on the colour page change the selected curve in curves_ and request a
 * repaint of the sample strip, whose onPaint callback draws from curves_ again. OK gathers the
 * controls and curves_ into the configuration and saves it. Some controls are created hidden, yet
 * their values still travel through filling and storing.
 */
#include "shell/para1_window.h"

#include "core/app_context.h"
#include "core/configuration.h"
#include "core/dialog_keys.h"
#include "core/language_texts.h"
#include "platform/dialogs.h"
#include "platform/file_filter.h"
#include "shell/main_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Side of one colour cell in pixels; the four by four grid is 64 pixels square, and painting and
// mouse hits both divide by it.
constexpr int kCellSize = 16;

// The curve buttons: caption, column, row.
struct CurveButton {
    const char* caption;
    int column;
    int row;
};
// The position in this table is shared with kCurveTops and CurveButtons, so the three must keep
// the same order. Column and row are the coordinates by which curves_ addresses a curve.
constexpr CurveButton kCurves[8] = {{"Hi1", 1, 1}, {"Hi2", 2, 1}, {"Hi3", 3, 1}, {"DD1", 1, 2},
                                    {"DD2", 2, 2}, {"DD3", 3, 2}, {"DDS", 4, 2}, {"DDsa", 5, 2}};
// Their tops on the page; the strip beside them starts at kStripTop.
constexpr int kCurveTops[8] = {28, 52, 76, 112, 136, 160, 184, 208};
constexpr int kCurveHeight = 22;
// Equals the first entry of kCurveTops, so the first sample starts at the top edge of the strip.
constexpr int kStripTop = 28;

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text, QRect at, bool checkable = true)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setGeometry(at);
    b->setCheckable(checkable);
    return b;
}

// A picture of a pen width: a black line of that many pixels.
QIcon widthPicture(int width)
{
    QPixmap pm(24, 12);
    // A new pixmap has undefined contents, so it is cleared before drawing.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // Centred on a picture 12 pixels high: width 1 fills row 6, width 2 rows 5 and 6, width 3 rows
    // 5 to 7.
    p.fillRect(QRect(2, 6 - width / 2, 20, width), Qt::black);
    return QIcon(pm);
}

// Buttons of which at most one is down, and the one down can be released again.
QButtonGroup* allowAllUpGroup(QObject* owner)
{
    auto* g = new QButtonGroup(owner);
    // An exclusive QButtonGroup would not let the checked button be released, so the handler below
    // keeps the buttons apart itself.
    g->setExclusive(false);
    QObject::connect(g, &QButtonGroup::buttonToggled, g, [g](QAbstractButton* b, bool on) {
        if (!on)
            return;
        // Releasing another button sends its own toggled signal, which returns above because on is
        // false, so the handler does not go round in circles.
        for (QAbstractButton* other : g->buttons())
            if (other != b && other->isChecked())
                other->setChecked(false);
    });
    return g;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, QPoint at)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->move(at);
    l->adjustSize();
    return l;
}

QLineEdit* edit(QWidget* parent, const char* name, QRect at)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(at);
    return e;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, QRect at)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(at);
    return b;
}

} // namespace

TColorGrid::TColorGrid(QWidget* parent) : QWidget(parent) { setFixedSize(4 * kCellSize, 4 * kCellSize); }

// The position is also the place in the grid: index 9, red, lies in row 9 / 4 = 2 and column 9 % 4
// = 1. The array is built at the first call and shared by reference.
const std::array<QColor, 16>& TColorGrid::Palette()
{
    static const std::array<QColor, 16> colours = {
        QColor(0, 0, 0),       QColor(128, 0, 0),   QColor(0, 128, 0),   QColor(128, 128, 0),
        QColor(0, 0, 128),     QColor(128, 0, 128), QColor(0, 128, 128), QColor(128, 128, 128),
        QColor(192, 192, 192), QColor(255, 0, 0),   QColor(0, 255, 0),   QColor(255, 255, 0),
        QColor(0, 0, 255),     QColor(255, 0, 255), QColor(0, 255, 255), QColor(255, 255, 255)};
    return colours;
}

// An index outside 0 to 15 or the one already chosen is ignored, with neither a repaint nor a
// signal, so changed() means that the colour really is another one.
void TColorGrid::setForegroundIndex(int i)
{
    if (i < 0 || i > 15 || i == foreground_)
        return;
    foreground_ = i;
    update();
    emit changed();
}

void TColorGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    for (int i = 0; i < 16; ++i) {
        const QRect cell((i % 4) * kCellSize, (i / 4) * kCellSize, kCellSize, kCellSize);
        p.fillRect(cell, Palette()[std::size_t(i)]);
        if (i == foreground_) {
            // A black frame with a white one inside it, so the mark shows on dark and light cells
            // alike.
            p.setPen(QPen(Qt::black, 1));
            // With a one pixel pen drawRect reaches one pixel past the rectangle's width. In a
            // cell of pixels 0 to 15 this frame runs from 1 to 14 and the white one from 2 to 13.
            p.drawRect(cell.adjusted(1, 1, -2, -2));
            p.setPen(QPen(Qt::white, 1));
            p.drawRect(cell.adjusted(2, 2, -3, -3));
        }
    }
}

void TColorGrid::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // A press at 35, 20 gives column 2 and row 1, thus index 6.
    const QPoint at = e->position().toPoint();
    const int col = at.x() / kCellSize;
    const int row = at.y() / kCellSize;
    if (col >= 0 && col < 4 && row >= 0 && row < 4)
        setForegroundIndex(row * 4 + col);
}

// The drawing is left to the callback; without one the box stays blank.
void TPaintBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (onPaint)
        onPaint(p);
}

// Dereferences ctx.config in the initializer, so a configuration must exist; ShowParameterWindow
// checks that first. The widgets and connections are made before the starting state is set at the
// end.
Tpara1::Tpara1(AppContext& ctx, QWidget* owner) : QDialog(owner), ctx_(ctx), curves_(*ctx.config)
{
    setObjectName(QStringLiteral("para1"));
    setWindowTitle(QStringLiteral("PARAMETRY"));
    setFixedSize(430, 330);

    TabbedNotebook1 = new QTabWidget(this);
    TabbedNotebook1->setObjectName(QStringLiteral("TabbedNotebook1"));
    TabbedNotebook1->setGeometry(4, 4, 422, 280);
    // The pages are created without a parent because addTab hands them to the tab widget.
    auto* basic = new QWidget;
    auto* colours = new QWidget;
    auto* other = new QWidget;
    TabbedNotebook1->addTab(basic, QStringLiteral("Zakladni"));
    TabbedNotebook1->addTab(colours, QStringLiteral("Barvy"));
    TabbedNotebook1->addTab(other, QStringLiteral("Ostatni"));

    // Zakladni.
    Label8 = label(basic, "Label8", QString(), {10, 8});
    Label9 = label(basic, "Label9", QString(), {10, 28});
    Label4 = label(basic, "Label4", QStringLiteral("Cesta souboru EXE :"), {10, 56});
    Label5 = label(basic, "Label5", QString(), {10, 74});
    Label2 = label(basic, "Label2", QStringLiteral("Cesta k datum :"), {10, 100});
    Edit1 = edit(basic, "Edit1", {10, 118, 390, 22});
    // The user cannot type here, but StoreParameterDialog still reads the text back.
    Edit1->setEnabled(false);
    Label3 = label(basic, "Label3", QStringLiteral("Aktualni soubor dat :"), {10, 146});
    Edit2 = edit(basic, "Edit2", {10, 164, 390, 22});
    Edit2->setEnabled(false);
    Label6 = label(basic, "Label6", QStringLiteral("Cesta k programu technickych evidenci :"), {10, 192});
    // Hidden below, yet it carries TechProgramFolder from the configuration and back, so it cannot
    // simply be dropped.
    Edit3 = edit(basic, "Edit3", {10, 210, 320, 22});
    BitBtn4 = button(basic, "BitBtn4", QStringLiteral("Najit"), {336, 210, 64, 22});
    for (QWidget* hidden : std::initializer_list<QWidget*>{Label6, Edit3, BitBtn4})
        hidden->hide();

    // Barvy.
    Label1 = label(colours, "Label1", QStringLiteral("Graf - barva,sila"), {10, 6});
    curveGroup_ = allowAllUpGroup(this);
    for (int i = 0; i < 8; ++i) {
        // Gives SpeedButton2 to SpeedButton9; number 1 and the numbers from 10 up belong to
        // buttons on Panel1.
        const QString name = QStringLiteral("SpeedButton%1").arg(i + 2);
        // The temporary byte array lives to the end of this statement, which is enough because
        // setObjectName gets a QString made from it.
        CurveButtons[std::size_t(i)] = toolButton(colours, name.toLatin1().constData(),
                                                  QLatin1String(kCurves[i].caption), {10, kCurveTops[i], 44, kCurveHeight});
        curveGroup_->addButton(CurveButtons[std::size_t(i)]);
        const int column = kCurves[i].column;
        const int row = kCurves[i].row;
        connect(CurveButtons[std::size_t(i)], &QToolButton::clicked, this, [this, column, row] { CurveButtonClick(column, row); });
    }
    PaintBox1 = new TPaintBox(colours);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    // The height is 208 + 22 - 28 = 202, so the strip ends level with the last curve button.
    PaintBox1->setGeometry(58, kStripTop, 34, kCurveTops[7] + kCurveHeight - kStripTop);
    PaintBox1->onPaint = [this](QPainter& p) { DrawCurveSamples(p); };

    Panel1 = new QWidget(colours);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(100, kCurveTops[0], 180, 96);
    ColorGrid1 = new TColorGrid(Panel1);
    ColorGrid1->setObjectName(QStringLiteral("ColorGrid1"));
    ColorGrid1->move(2, 2);
    SpeedButton1 = toolButton(Panel1, "SpeedButton1", QString(), {72, 2, 32, 20});
    SpeedButton12 = toolButton(Panel1, "SpeedButton12", QString(), {106, 2, 32, 20});
    SpeedButton11 = toolButton(Panel1, "SpeedButton11", QString(), {140, 2, 32, 20});
    widthGroup_ = allowAllUpGroup(this);
    const std::pair<QToolButton*, std::uint8_t> widths[] = {{SpeedButton1, 1}, {SpeedButton12, 2}, {SpeedButton11, 3}};
    for (const auto& [b, w] : widths) {
        b->setIcon(widthPicture(w));
        widthGroup_->addButton(b);
        // A plain copy for the lambda, since a structured binding cannot be captured before C++20.
        const std::uint8_t width = w;
        connect(b, &QToolButton::clicked, this, [this, width] { WidthButtonClick(width); });
    }
    SpeedButton10 = toolButton(Panel1, "SpeedButton10", QStringLiteral("cara"), {72, 26, 50, 20});
    SpeedButton13 = toolButton(Panel1, "SpeedButton13", QStringLiteral("plocha"), {124, 26, 50, 20});
    // Exclusive by default, unlike the width group: a style can be exchanged for the other but not
    // released.
    auto* styleGroup = new QButtonGroup(this);
    styleGroup->addButton(SpeedButton10);
    styleGroup->addButton(SpeedButton13);
    connect(SpeedButton10, &QToolButton::clicked, this, [this] { StyleButtonClick(1); });
    connect(SpeedButton13, &QToolButton::clicked, this, [this] { StyleButtonClick(2); });
    CheckBox1 = new QCheckBox(QStringLiteral("  mrizka"), Panel1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(72, 50, 100, 20);
    connect(CheckBox1, &QCheckBox::clicked, this, &Tpara1::CheckBox1Click);
    connect(ColorGrid1, &TColorGrid::changed, this, &Tpara1::ColorGrid1Change);

    RadioGroup1 = new QGroupBox(QStringLiteral("Typ vykresleni"), colours);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(284, 28, 130, 50);
    const char* const styleItems[] = {"cara", "plocha"};
    // The radio buttons exclude one another because they share RadioGroup1 as parent.
    for (int i = 0; i < 2; ++i) {
        auto* r = new QRadioButton(QLatin1String(styleItems[i]), RadioGroup1);
        r->setGeometry(4 + i * 62, 22, 62, 20);
        RadioGroup1Items[std::size_t(i)] = r;
        connect(r, &QRadioButton::clicked, this, &Tpara1::RadioGroup1Click);
    }

    // Ostatni.
    CheckBox2 = new QCheckBox(QStringLiteral(" Ukladat konfiguraci"), other);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setGeometry(10, 10, 380, 20);
    CheckBox4 = new QCheckBox(QStringLiteral(" Prepocet histogramu dle vykonu trafa"), other);
    CheckBox4->setObjectName(QStringLiteral("CheckBox4"));
    CheckBox4->setGeometry(10, 34, 380, 20);
    Label7 = label(other, "Label7", QStringLiteral("Cesta k databazi technickych evidenci :"), {10, 64});
    Edit4 = edit(other, "Edit4", {10, 82, 320, 22});
    BitBtn5 = button(other, "BitBtn5", QStringLiteral("Najit"), {336, 82, 64, 22});
    CheckBox3 = new QCheckBox(QStringLiteral("Jen pro QEL"), other);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    CheckBox3->setGeometry(10, 110, 200, 20);
    RadioGroup2 = new QGroupBox(QStringLiteral(" Jazyk "), other);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    RadioGroup2->setGeometry(10, 136, 200, 100);
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(RadioGroup2);
        r->setGeometry(8, 20 + i * 24, 180, 20);
        RadioGroup2Items[std::size_t(i)] = r;
        connect(r, &QRadioButton::clicked, this, &Tpara1::RadioGroup2Click);
    }
    Button4 = button(other, "Button4", QStringLiteral("OK"), {220, 210, 60, 24});
    for (QWidget* hidden : std::initializer_list<QWidget*>{Label7, Edit4, BitBtn5, CheckBox3, RadioGroup2, Button4})
        hidden->hide();

    // Bottom.
    BitBtn1 = button(this, "BitBtn1", QStringLiteral(" OK "), {90, 294, 90, 28});
    BitBtn3 = button(this, "BitBtn3", QStringLiteral(" Zrusit "), {250, 294, 90, 28});
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("Help"), {340, 294, 80, 28});
    Button1 = button(this, "Button1", QStringLiteral("Kresli"), {4, 294, 60, 28});
    Button2 = button(this, "Button2", QStringLiteral("Nacti"), {4, 294, 60, 28});
    Button3 = button(this, "Button3", QStringLiteral("Uloz"), {4, 294, 60, 28});
    Button3->setEnabled(false);
    for (QWidget* hidden : std::initializer_list<QWidget*>{BitBtn2, Button1, Button2, Button3})
        hidden->hide();

    connect(BitBtn1, &QPushButton::clicked, this, &Tpara1::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button1, &QPushButton::clicked, this, &Tpara1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tpara1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tpara1::Button3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Tpara1::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &Tpara1::BitBtn5Click);
    connect(Button4, &QPushButton::clicked, this, &Tpara1::Button4Click);
    SetDialogKeys(*this, BitBtn1);

    // FormCreate.
    const Tdataparam1& config = *ctx_.config;
    ApplyParameterTexts();
    // The handlers are connected to clicked, which setChecked does not emit, so setting the
    // starting state writes nothing back into curves_.
    curves_.Select(1, 1);
    CurveButtons[0]->setChecked(true);
    showSelectedCurve();
    // A flag counts as set at exactly 1; another value shows as unchecked and is stored as 0 on
    // OK.
    CheckBox2->setChecked(config.SaveConfig == 1);
    CheckBox3->setChecked(config.OnlyForQEL == 1);
    CheckBox4->setChecked(config.RecalcHistogramByTrafoPower == 1);
    setLanguageItem(config.Language);
    RadioGroup1Items[curves_.NoLineStyle() ? 1 : 0]->setChecked(true);
    // The window opens on the colour page.
    TabbedNotebook1->setCurrentIndex(1);
}

// Must run before OK can be pressed: the constructor leaves these edits empty, and
// StoreParameterDialog would then write empty folders into the configuration.
void Tpara1::FillParameterDialog()
{
    const Tdataparam1& config = *ctx_.config;
    Edit1->setText(config.DataFolder);
    Edit2->setText(config.DataFileName);
    Edit3->setText(config.TechProgramFolder);
    Edit4->setText(config.TechDatabaseFolder);
    Label5->setText(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    Label5->adjustSize();
}

// Changes the configuration in memory; writing it out is a separate step in BitBtn1Click.
void Tpara1::StoreParameterDialog()
{
    Tdataparam1& config = *ctx_.config;
    config.DataFolder = Edit1->text();
    config.DataFileName = Edit2->text();
    config.TechProgramFolder = Edit3->text();
    config.TechDatabaseFolder = Edit4->text();
    curves_.Store(config);
    config.SaveConfig = CheckBox2->isChecked() ? 1 : 0;
    config.OnlyForQEL = CheckBox3->isChecked() ? 1 : 0;
    config.RecalcHistogramByTrafoPower = CheckBox4->isChecked() ? 1 : 0;
    // A language the group has no item for (3) stays as it is.
    if (const int item = languageItem(); item >= 0)
        config.Language = std::uint8_t(item);
}

// Runs from the constructor and again after a change of language, so it may set texts and states
// but must not create or connect anything.
void Tpara1::ApplyParameterTexts()
{
    setWindowTitle(lt(1366));
    BitBtn3->setText(lt(1369) + QLatin1Char(' '));
    Button1->setText(lt(1370));
    Button2->setText(lt(1371));
    Button3->setText(lt(1372));
    TabbedNotebook1->setTabText(0, lt(1373));
    TabbedNotebook1->setTabText(1, lt(1374));
    TabbedNotebook1->setTabText(2, lt(1375));
    const std::pair<QLabel*, QString> labels[] = {{Label2, lt(1377)}, {Label3, lt(1378)}, {Label4, lt(1379)},
                                                  {Label6, lt(1381)}, {Label1, lt(1389)}, {Label7, lt(1399)},
                                                  {Label8, lt(1207)}, {Label9, lt(1214)}};
    for (const auto& [l, text] : labels) {
        l->setText(text);
        // The labels are in no layout, so without this a longer text in another language would be
        // cut at the old width.
        l->adjustSize();
    }
    BitBtn4->setText(lt(1382));
    SpeedButton10->setText(lt(1393));
    SpeedButton13->setText(lt(1394));
    CheckBox1->setText(lt(1395));
    RadioGroup1->setTitle(lt(1396));
    RadioGroup1Items[0]->setText(lt(1397));
    RadioGroup1Items[1]->setText(lt(1398));
    BitBtn5->setText(lt(1400));
    // The chosen item follows the configuration, not the last click. Button4Click therefore stores
    // the new language before it comes here.
    const std::uint8_t language = ctx_.config->Language;
    setLanguageItem(language);
    RadioGroup2->setTitle(lt(1401) + QLatin1Char(' '));
    RadioGroup2Items[0]->setText(lt(1402));
    RadioGroup2Items[1]->setText(lt(1403));
    RadioGroup2Items[2]->setText(lt(1407));
    setLanguageItem(language);
    CheckBox2->setText(lt(1405));
    CheckBox3->setText(lt(1406));
    CheckBox4->setText(lt(1408));
    // Nothing is left to apply until another language item is clicked.
    Button4->setEnabled(false);
}

void Tpara1::DrawCurveSamples(QPainter& p)
{
    for (int i = 0; i < 8; ++i) {
        // The buttons and PaintBox1 share one parent, so subtracting the box's top gives strip
        // coordinates. QRect::bottom() is the last row inside, hence the + 1: the button at 52
        // with height 22 has bottom 73 and its sample spans 24 to 46.
        const QRect b = CurveButtons[std::size_t(i)]->geometry();
        const int column = kCurves[i].column;
        const int row = kCurves[i].row;
        DrawCurveSample(p, 0, b.top() - PaintBox1->y(), b.bottom() + 1 - PaintBox1->y(), curves_.Colour(column, row),
                        curves_.Width(column, row), curves_.Style(column, row), curves_.Grid(column, row));
    }
}

// Only requests a repaint; the strip's paintEvent then calls the overload with the painter.
void Tpara1::DrawCurveSamples() { PaintBox1->update(); }

// Copies the selected curve's values from curves_ to the buttons of Panel1; call it after Select.
void Tpara1::showSelectedCurve()
{
    const int c = curves_.SelectedCurveColumn();
    const int r = curves_.SelectedCurveRow();
    const std::uint8_t width = curves_.Width(c, r);
    // In order of width 1, 2, 3. Another width leaves all three up, which their group permits.
    QToolButton* const widthButtons[] = {SpeedButton1, SpeedButton12, SpeedButton11};
    for (int i = 0; i < 3; ++i)
        widthButtons[i]->setChecked(width == i + 1);
    (curves_.Style(c, r) == 1 ? SpeedButton10 : SpeedButton13)->setChecked(true);
    CheckBox1->setChecked(curves_.Grid(c, r) == 1);
}

void Tpara1::CurveButtonClick(int column, int row)
{
    // Puts the panel beside the group of the clicked curve: top 28 for row 1, top 112 for row 2.
    Panel1->move(Panel1->x(), row == 1 ? kCurveTops[0] : kCurveTops[3]);
    curves_.Select(column, row);
    showSelectedCurve();
}

void Tpara1::WidthButtonClick(std::uint8_t width)
{
    // No curve is passed along; curves_ keeps the selection made by CurveButtonClick.
    curves_.SetWidth(width);
    DrawCurveSamples();
}

// Takes 1 for the line button and 2 for the area button; showSelectedCurve tests for the same 1.
void Tpara1::StyleButtonClick(std::uint8_t style)
{
    curves_.SetStyle(style);
    DrawCurveSamples();
}

// Reached through setForegroundIndex, so it runs when another cell is picked. The colour is
// converted to its stored form first.
void Tpara1::ColorGrid1Change()
{
    curves_.SetColour(StoredColourOf(ColorGrid1->ForegroundColor()));
    DrawCurveSamples();
}

void Tpara1::CheckBox1Click()
{
    curves_.SetGrid(CheckBox1->isChecked());
    DrawCurveSamples();
}

void Tpara1::RadioGroup1Click()
{
    // SetAllStyles takes the item number 0 or 1, not the style 1 or 2 that StyleButtonClick
    // passes. The buttons on Panel1 are then refreshed from curve 1, 1 as the representative of
    // them all.
    const int item = RadioGroup1Items[1]->isChecked() ? 1 : 0;
    curves_.SetAllStyles(item);
    (curves_.Style(1, 1) == 1 ? SpeedButton10 : SpeedButton13)->setChecked(true);
    DrawCurveSamples();
}

void Tpara1::BitBtn1Click()
{
    // Storing comes before saving, otherwise the file would get the values from before the edit.
    StoreParameterDialog();
    ctx_.config->Save();
    accept();
}

void Tpara1::Button1Click() { DrawCurveSamples(); }
void Tpara1::Button2Click() { ctx_.config->Load(); }
void Tpara1::Button3Click() { ctx_.config->Save(); }

// Lets the user pick a file but returns just its folder, with a closing slash: picking
// C:/data/a.dbf gives C:/data/. A cancelled dialog gives nullopt, so the callers leave their edit
// as it was.
std::optional<QString> Tpara1::findFolder(const QString& title, const QString& filter, const QString& suffix,
                                          const QString& fileName)
{
    platform::FileDialogRequest r;
    r.caption = title;
    r.filter = platform::FileFilterFromOld(filter);
    r.defaultSuffix = suffix;
    r.fileName = fileName;
    r.folder = ctx_.config->DataFolder;
    const std::optional<QString> chosen = platform::dialogs().openFileName(r);
    if (!chosen)
        return std::nullopt;
    return QFileInfo(*chosen).absolutePath() + QLatin1Char('/');
}

// The folder goes into the edit alone; the configuration takes it over on OK.
void Tpara1::BitBtn4Click()
{
    if (const auto folder = findFolder(lt(1417), lt(1418), QStringLiteral("EXE"), QStringLiteral("*.exe")))
        Edit3->setText(*folder);
}

void Tpara1::BitBtn5Click()
{
    if (const auto folder = findFolder(lt(1419), lt(1420), QStringLiteral("DBF"), QStringLiteral("*.dbf")))
        Edit4->setText(*folder);
}

// Connected to clicked, so choosing an item through setLanguageItem does not enable the button.
void Tpara1::RadioGroup2Click() { Button4->setEnabled(true); }

void Tpara1::Button4Click()
{
    const int item = languageItem();
    if (item < 0)
        return;
    // Set before the texts are applied, because ApplyParameterTexts selects the language item from
    // the configuration. With a main window the call is handed over as a callback to the reload;
    // without one it is made directly.
    ctx_.config->Language = std::uint8_t(item);
    if (THlavni* main = ctx_.windows.Hlavni)
        main->ReloadLanguageTexts(std::uint8_t(item), [this] { ApplyParameterTexts(); });
    else
        ApplyParameterTexts();
}

// Returns -1 when no item is checked, so callers test the sign before narrowing to an unsigned
// byte.
int Tpara1::languageItem() const
{
    for (int i = 0; i < 3; ++i)
        if (RadioGroup2Items[std::size_t(i)]->isChecked())
            return i;
    return -1;
}

// Language 3 has no item, so the group is cleared; languageItem() then returns -1 and
// StoreParameterDialog leaves the 3 in place.
void Tpara1::setLanguageItem(int item)
{
    if (item >= 0 && item < 3) {
        RadioGroup2Items[std::size_t(item)]->setChecked(true);
        return;
    }
    // No item: a radio group's buttons are released only together.
    for (QRadioButton* r : RadioGroup2Items)
        r->setAutoExclusive(false);
    // Works only while auto-exclusion is off: Qt ignores unchecking the checked button of an
    // exclusive group.
    for (QRadioButton* r : RadioGroup2Items)
        r->setChecked(false);
    for (QRadioButton* r : RadioGroup2Items)
        r->setAutoExclusive(true);
}

// Does nothing without a configuration, which the window dereferences from its constructor on.
void ShowParameterWindow(AppContext& ctx, QWidget* owner)
{
    if (!ctx.config)
        return;
    auto* para1 = new Tpara1(ctx, owner);
    // exec() deletes the window when it closes, so para1 must not be used after that call.
    para1->setAttribute(Qt::WA_DeleteOnClose);
    para1->FillParameterDialog();
    para1->exec();
}
