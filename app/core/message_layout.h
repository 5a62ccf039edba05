#pragma once
// The layout of the message window: its lines, the size of the memo that holds them and
// of the window, the icon and where each button goes. Pure: the caller measures text.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

inline constexpr int kMessageMemoLeft = 45;
inline constexpr int kMessageMemoTop = 8;
inline constexpr int kMessageMemoDesignWidth = 282;
inline constexpr int kMessageWindowMargin = 8;     // right of the memo
inline constexpr int kMessageButtonWidth = 77;
inline constexpr int kMessageButtonHeight = 27;
inline constexpr int kMessageButtonCount = 9;      // bits 0..8 of the button set

struct MessageButtonPlace {
    int bit;       // 0 Yes, 1 No, 2 OK, 3 Cancel, 4 Abort, 5 Retry, 6 Ignore, 7 All, 8 Help
    int x;
    int y;
    int tabOrder;  // from 0, in bit order
};

struct MessageLayout {
    QStringList lines;        // the memo's lines
    int memoWidth = 0;
    int memoHeight = 0;
    int windowWidth = 0;      // memo plus its margins
    int windowHeight = 0;     // outer height, title bar included
    int icon = -1;            // 0 warning, 1 error, 2 information, 3 confirmation; -1 none
    std::vector<MessageButtonPlace> buttons; // the buttons shown, in bit order
};

// The lines of a message: the text ends at its first NUL; it is split at every line
// feed; a line that ends with a line feed is cut to 80 characters, the part after the
// last line feed is taken whole (an empty last line when the text ends with a line feed).
QStringList MessageLines(const QString& text);

// widthOf measures a line in pixels with the window's font. linePitch is the height the
// rule gives a memo line (10 pixels in the window's design); a font whose lines are
// higher passes its line spacing so that ten lines still fit.
MessageLayout LayoutMessage(const QString& text, int kind, std::uint16_t buttons,
                            const std::function<int(const QString&)>& widthOf, int linePitch = 10);

// The window title of a kind: language text 9 + kind when the texts are loaded, else the
// kind's own Czech word; nothing (the title stays) for a kind outside 0..4.
std::optional<QString> MessageTitle(int kind, bool textsLoaded);

// The caption of the button of bit (0..8): language text bit when the texts are loaded,
// else its Czech design caption.
QString MessageButtonCaption(int bit, bool textsLoaded);

// The modal result Escape and the close box give: Cancel, else No, else OK when OK is the
// only button (a plain message); mrCancel for a set with none of them.
int MessageEscapeResult(std::uint16_t buttons);
