#pragma once
// Tpara1 ("PARAMETRY"), the parameters window: the folders and the data file, the colour,
// pen width, drawing style and grid line of the eight evaluation curves, the saving of the
// configuration and the transformer-based histograms. It edits a working copy
// (CurveParameters); OK stores the dialog in the configuration and saves it, " Zrusit "
// changes nothing. Each opener makes a new one, calls FillParameterDialog and shows it
// modally (ShowParameterWindow); it frees itself when it closes.
#include "shell/curve_parameters.h"

#include <QDialog>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
struct AppContext;

// The 16 colours of the standard colour grid, four by four; a left click chooses the
// foreground colour.
class TColorGrid : public QWidget {
    Q_OBJECT
public:
    explicit TColorGrid(QWidget* parent = nullptr);
    static const std::array<QColor, 16>& Palette();
    QColor ForegroundColor() const { return Palette()[std::size_t(foreground_)]; }
    int ForegroundIndex() const { return foreground_; }
    void setForegroundIndex(int i);

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    int foreground_ = 0;
};

// The sample strip; it asks its window to draw the samples.
class TPaintBox : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    std::function<void(QPainter&)> onPaint;

protected:
    void paintEvent(QPaintEvent* e) override;
};

class Tpara1 : public QDialog {
    Q_OBJECT
public:
    explicit Tpara1(AppContext& ctx, QWidget* owner = nullptr);

    void FillParameterDialog();
    void StoreParameterDialog();
    void ApplyParameterTexts();
    // Paints the eight samples onto p (the strip's painter, or a test's picture).
    void DrawCurveSamples(QPainter& p);
    void DrawCurveSamples(); // repaints the strip

    const CurveParameters& workingCopy() const { return curves_; }

    // Handlers.
    void CurveButtonClick(int column, int row);
    void WidthButtonClick(std::uint8_t width);
    void StyleButtonClick(std::uint8_t style);
    void ColorGrid1Change();
    void CheckBox1Click();
    void RadioGroup1Click();
    void BitBtn1Click(); // OK
    void Button1Click(); // "Kresli"
    void Button2Click(); // "Nacti"
    void Button3Click(); // "Uloz"
    void BitBtn4Click(); // "Najit" of the technical-records program
    void BitBtn5Click(); // "Najit" of the technical-records database
    void RadioGroup2Click();
    void Button4Click(); // the language "OK"

    QTabWidget* TabbedNotebook1;
    // Zakladni.
    QLabel *Label8, *Label9, *Label4, *Label5, *Label2, *Label3, *Label6;
    QLineEdit *Edit1, *Edit2, *Edit3;
    QPushButton* BitBtn4;
    // Barvy.
    QLabel* Label1;
    std::array<QToolButton*, 8> CurveButtons{}; // SpeedButton2..SpeedButton9: Hi1..DDsa
    TPaintBox* PaintBox1;
    QWidget* Panel1;
    TColorGrid* ColorGrid1;
    QToolButton *SpeedButton1, *SpeedButton12, *SpeedButton11; // widths 1, 2, 3
    QToolButton *SpeedButton10, *SpeedButton13;                 // "cara", "plocha"
    QCheckBox* CheckBox1;
    QGroupBox* RadioGroup1;
    std::array<QRadioButton*, 2> RadioGroup1Items{};
    // Ostatni.
    QCheckBox *CheckBox2, *CheckBox3, *CheckBox4;
    QLabel* Label7;
    QLineEdit* Edit4;
    QPushButton* BitBtn5;
    QGroupBox* RadioGroup2;
    std::array<QRadioButton*, 3> RadioGroup2Items{};
    QPushButton* Button4;
    // Bottom.
    QPushButton *BitBtn1, *BitBtn3, *BitBtn2, *Button1, *Button2, *Button3;

private:
    // The curve's width, style and grid flag on the panel.
    void showSelectedCurve();
    int languageItem() const;
    void setLanguageItem(int item);
    std::optional<QString> findFolder(const QString& title, const QString& filter, const QString& suffix,
                                      const QString& fileName);

    AppContext& ctx_;
    CurveParameters curves_;
    QButtonGroup* curveGroup_;
    QButtonGroup* widthGroup_;
    bool languageChosen_ = false;
};

// Makes a new parameters window over the configuration, fills it and shows it modally.
void ShowParameterWindow(AppContext& ctx, QWidget* owner);
