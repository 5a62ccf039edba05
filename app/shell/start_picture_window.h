#pragma once
// Tobraz1, the start picture: a borderless picture on top of everything from the main
// window's creation until the start tick. It frees itself when it is closed.
//
// It never covers what the program asks or tells meanwhile (YieldToLaterWindows): while
// a message, a file dialog or another window is shown, the picture is hidden.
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
};
