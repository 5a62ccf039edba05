/*
 * Builds the start picture and the progress window directly and checks their contents, their
 * window flags and that closing them deletes them. The start picture gets nothing but a language
 * number, while the progress window takes its texts from the language table, which must be filled
 * first. Deletion is observed through QPointer, which turns null when its object is destroyed.
 */
#include "shell/progress_window.h"
#include "shell/start_picture_window.h"

#include "core/app_context.h"
#include "support/shell_fixtures.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTest>

namespace {

class SmallWindows : public shelltest::ShellTest {};

TEST_F(SmallWindows, StartPictureOfEachLanguage)
{
    // Language 7 has no picture of its own and gets the same picture and label position as
    // language 0.
    struct Case {
        int language;
        int shown;     // 0 Image1, 1 Image2, 2 Image3
        int labelX;
    } cases[] = {{0, 0, 108}, {1, 1, 108}, {2, 2, 118}, {7, 0, 108}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        Tobraz1 w(c.language);
        QLabel* const images[] = {w.Image1, w.Image2, w.Image3};
        for (int i = 0; i < 3; ++i) {
            // isHidden() tells the image's own state. The window is never shown here, so
            // isVisible() would be false for all three images.
            EXPECT_EQ(!images[i]->isHidden(), i == c.shown);
            EXPECT_EQ(images[i]->isEnabled(), i == c.shown);
        }
        EXPECT_EQ(w.Label1->x(), c.labelX);
        EXPECT_EQ(w.Label1->text(), " 3/2002   ");
        EXPECT_EQ(w.size(), QSize(318, 163));
        EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    }
}

TEST_F(SmallWindows, StartPictureAndProgressWindowFreeThemselvesWhenClosed)
{
    languageTexts().SetLines(shelltest::numberedTexts(kLanguageTextCount));
    AppContext ctx;
    QPointer<Tobraz1> picture = new Tobraz1(0);
    picture->show();
    picture->close();

    ctx.windows.cekat01 = new Tcekat01(ctx);
    EXPECT_EQ(ctx.windows.cekat01->windowTitle(), "T202");
    EXPECT_EQ(ctx.windows.cekat01->Label1->text(), "T203");
    EXPECT_EQ(ctx.windows.cekat01->Gauge1->value(), 0);
    EXPECT_TRUE(ctx.windows.cekat01->windowFlags() & Qt::WindowStaysOnTopHint);
    ctx.windows.cekat01->show();
    ctx.windows.cekat01->Gauge1->setValue(70);
    ctx.windows.cekat01->close();
    // The deletion may wait for the event loop, so the check is repeated while events are
    // processed instead of being made once.
    QTRY_VERIFY(!picture);
    QTRY_VERIFY(!ctx.windows.cekat01);

    // The next rebuild's window starts at 0 again.
    ctx.windows.cekat01 = new Tcekat01(ctx);
    EXPECT_EQ(ctx.windows.cekat01->Gauge1->value(), 0);
    // This window is never shown or closed, so it has to be deleted by hand.
    delete ctx.windows.cekat01.data();
}

} // namespace
