#pragma once
// Tobraz1, the start picture: a borderless picture on top of everything from the main
// window's creation until the start tick. It frees itself when it is closed.
//
// It never covers what the program asks or tells meanwhile: while any other window of
// the program than its owner is shown (a message, a file dialog, an input box, a window
// of its own), the picture is hidden; it comes back when the last of them is gone.
#include <QList>
#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;

class Tobraz1 : public QWidget {
    Q_OBJECT
public:
    // The picture of language (0, 1 or 2; any other value keeps the design: language 0).
    Tobraz1(int language, QWidget* owner = nullptr);

    QFrame* Bevel1;
    QLabel* Image1;   // language 0
    QLabel* Image2;   // language 1
    QLabel* Image3;   // language 2
    QLabel* Label1;   // the release shown on the picture

    // Hidden now because another window of the program is shown.
    bool yieldingToWindows() const { return yielding_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool coversThePicture(const QWidget* w) const;
    void windowShown(QWidget* w);
    void windowHidden(QWidget* w);

    QList<QPointer<QWidget>> shownWindows_;
    bool yielding_ = false;
};
