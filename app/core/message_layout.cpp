#include "core/message_layout.h"

#include "core/language_texts.h"
#include "platform/dialogs.h"

#include <algorithm>
#include <bit>

QStringList MessageLines(const QString& text)
{
    QString t = text;
    const qsizetype nul = t.indexOf(QChar(u'\0'));
    if (nul >= 0)
        t.truncate(nul);
    QStringList lines;
    qsizetype start = 0;
    for (;;) {
        const qsizetype lf = t.indexOf(QLatin1Char('\n'), start);
        if (lf < 0)
            break;
        lines << t.mid(start, std::min<qsizetype>(lf - start, 80));
        start = lf + 1;
    }
    // The part after the last line feed is a line even when it is empty: a text that
    // ends with a line feed ends with an empty line.
    lines << t.mid(start);
    return lines;
}

MessageLayout LayoutMessage(const QString& text, int kind, std::uint16_t buttons,
                            const std::function<int(const QString&)>& widthOf, int linePitch)
{
    MessageLayout m;
    m.lines = MessageLines(text);
    int widest = 0;
    for (const QString& line : m.lines)
        widest = std::max(widest, widthOf(line));
    // A widest line of 100 pixels gives the minimum memo of 280 and a window of 45 + 280 + 8 =
    // 333.
    m.memoWidth = std::clamp(widest + 10, 280, 600);
    m.windowWidth = kMessageMemoLeft + m.memoWidth + kMessageWindowMargin;

    const int n = int(m.lines.size());
    const int shownLines = std::min(n, 10);
    // The height stops growing at ten lines: at pitch 10, 3 lines give a memo of 50 and h = 130,
    // while 25 lines give 121 and h = 200.
    m.memoHeight = shownLines * linePitch + 20 + (n >= 10 ? 1 : 0);
    const int h = shownLines * linePitch + 100;

    const int k = std::popcount(unsigned(buttons & 0x1FF));
    // A row holds three buttons, or two when there are four in all, so 4 to 6 buttons need a
    // second row and 7 to 9 a third.
    m.windowHeight = k >= 7 ? h + 66 : k >= 4 ? h + 33 : h;
    m.icon = kind >= 0 && kind <= 3 ? kind : -1;

    const bool pairs = k == 2 || k == 4;
    int x = k == 1 ? 180 : pairs ? 30 : 20;
    int y = h - 65;
    int tab = 0;
    for (int bit = 0; bit < kMessageButtonCount; ++bit) {
        if (!(buttons & (1u << bit)))
            continue;
        m.buttons.push_back({bit, x, y, tab++});
        // Bit 0 can only be the first button placed, so it never needs to wrap to a new row.
        if (bit == 0) {
            x += pairs ? 150 : 100;
        } else if (pairs) {
            if (x < 180) {
                x += 150;
            } else {
                x = 30;
                y += 33;
            }
        } else if (x < 220) {
            x += 100;
        } else {
            x = 20;
            y += 33;
        }
    }
    return m;
}

std::optional<QString> MessageTitle(int kind, bool textsLoaded)
{
    static const char16_t* const kTitles[] = {u"Varování", u"Chyba", u"Informace", u"Potvrzení", u"Uživatel"};
    if (kind < 0 || kind > 4)
        return std::nullopt;
    return textsLoaded ? ltSeq(9, 5, kind) : QString::fromUtf16(kTitles[kind]);
}

QString MessageButtonCaption(int bit, bool textsLoaded)
{
    static const char16_t* const kCaptions[] = {u"&Ano", u"&Ne", u"OK", u"&Zrušit", u"&Konec",
                                                 u"Z&novu", u"&Ignorovat", u"&Vše", u"&Nápověda"};
    if (bit < 0 || bit >= kMessageButtonCount)
        return {};
    return textsLoaded ? ltSeq(0, 9, bit) : QString::fromUtf16(kCaptions[bit]);
}

int MessageEscapeResult(std::uint16_t buttons)
{
    using namespace platform;
    if (buttons & mbCancel)
        return mrCancel;
    if (buttons & mbNo)
        return mrNo;
    if ((buttons & ~std::uint16_t(mbHelp)) == mbOK || buttons == 0)
        return mrOk;
    return mrCancel;
}
