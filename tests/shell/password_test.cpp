// The service password: its setting file, the dialog, and that the typed text goes
// nowhere.
#include "shell/password_dialog.h"
#include "shell/service_password.h"

#include "core/app_context.h"
#include "platform/clock.h"
#include "support/shell_fixtures.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace platform;
using testsupport::writeFile;

namespace {

// Runs the service password dialog on a fake clock in a temporary program folder. ctx lives
// through the whole test, so a service mode set by one dialog is still there for the next, while
// each call of type() overwrites the result fields below.
class PasswordTest : public shelltest::ShellTest {
protected:
    // Members are built in the order of their declaration, not of this list: clock stands before
    // useClock_, so it exists when it is handed over and is destroyed after it.
    PasswordTest() : useClock_(clock)
    {
        ctx.programFolder = tmp.folder();
        // Text number n becomes "Tn", so an expected "T390" in the tests means language text 390.
        languageTexts().SetLines(shelltest::numberedTexts(kLanguageTextCount));
    }

    // Types text into a new dialog and presses OK; the tick count before and after.
    void type(const QString& text)
    {
        // A new dialog for every text: label and colour start fresh, and what the tests read
        // afterwards comes from this one attempt.
        TPasswordDlg1 dlg(ctx);
        QTest::keyClicks(dlg.Password, text);
        // The echo has to be read before OK is pressed, because the edit is expected to be empty
        // after that.
        lastEcho = dlg.Password->displayText();
        const std::uint32_t before = clock.tickCount();
        dlg.OKBtn->click();
        // The wait is measured in ticks of the fake clock. The unsigned difference stays right
        // even if the count wraps past zero in between.
        waited = clock.tickCount() - before;
        lastLabel = dlg.Label1->text();
        // Both halves are needed: Qt paints the window colour of a child or styled widget reliably
        // only with autoFillBackground, so a red palette alone would not prove a red dialog.
        lastRed = dlg.palette().color(QPalette::Window) == QColor(Qt::red) && dlg.autoFillBackground();
        lastResult = dlg.result();
        leftInEdit = dlg.Password->text();
    }

    QString settingPath() const { return tmp.file(kServicePasswordFileName); }

    FakeClock clock;
    AppContext ctx;
    QString lastEcho, lastLabel, leftInEdit;
    bool lastRed = false;
    // -1 is neither Rejected (0) nor Accepted (1), so a test that forgets to call type() cannot
    // pass by chance.
    int lastResult = -1;
    std::uint32_t waited = 0;

private:
    ScopedClock useClock_;
};

TEST_F(PasswordTest, TheDialogAsDesigned)
{
    TPasswordDlg1 dlg(ctx);
    EXPECT_EQ(dlg.windowTitle(), "T390");
    EXPECT_EQ(dlg.Label1->text(), "T391");
    EXPECT_EQ(dlg.CancelBtn->text(), "T392");
    EXPECT_EQ(dlg.Password->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dlg.font().bold());
    QTest::keyClicks(dlg.Password, "abc");
    // Cancel with text in the edit must leave the service mode at 0.
    dlg.CancelBtn->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(ctx.serviceMode, 0);
}

TEST_F(PasswordTest, WrongRightAndWrongAfterRight)
{
    // The order of the steps matters, since all share one ctx: "X11" expects mode 1 just because
    // "Q83" before it switched the mode on.
    const struct {
        const char* typed;
        std::uint8_t modeAfter;
        bool wrong;
    } steps[] = {
        {"q83", 0, true}, // case matters
        {"Q84", 0, true},
        {"", 0, true},
        {"Q83", 1, false},
        {"X11", 1, true}, // the service mode stays on
    };
    for (const auto& s : steps) {
        type(QString::fromLatin1(s.typed));
        EXPECT_EQ(ctx.serviceMode, s.modeAfter) << s.typed;
        EXPECT_EQ(lastResult, QDialog::Accepted) << s.typed; // the dialog closes in both cases
        EXPECT_EQ(lastLabel, s.wrong ? "T393" : "T391") << s.typed;
        EXPECT_EQ(lastRed, s.wrong) << s.typed;
        EXPECT_EQ(waited, s.wrong ? 1000u : 0u) << s.typed;
        EXPECT_TRUE(leftInEdit.isEmpty());
    }
    // The echo left over is that of the last step, "X11": three characters, three stars.
    EXPECT_EQ(lastEcho, "***"); // with the style of the edit, one '*' a character
}

TEST_F(PasswordTest, TheTypedTextIsNeverShownOrLogged)
{
    const QString secret = "Zz7";
    // The same text is typed twice, first as a wrong password and, once it is stored, as the right
    // one, so both paths through the dialog are searched for it.
    type(secret);
    ServicePassword::Store(tmp.folder(), "Zz7");
    type(secret);
    EXPECT_EQ(ctx.serviceMode, 1);
    for (const QString& line : log)
        EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    for (const auto& s : dialogs.shown())
        EXPECT_FALSE(s.text.contains(secret) || s.value.contains(secret));
    EXPECT_FALSE(testsupport::readFile(settingPath()).contains(secret.toLatin1()));
}

TEST_F(PasswordTest, TheSettingFile)
{
    // No setting file has been written yet, which counts as Default and not as Unreadable.
    EXPECT_EQ(ServicePassword(tmp.folder()).setting(), ServicePassword::Setting::Default);
    EXPECT_TRUE(ServicePassword(tmp.folder()).Matches("Q83"));

    // A changed setting refuses the shipped password.
    ASSERT_EQ(ServicePassword::Store(tmp.folder(), "K42"), 0);
    const ServicePassword changed(tmp.folder());
    EXPECT_EQ(changed.setting(), ServicePassword::Setting::Stored);
    EXPECT_FALSE(changed.Matches("Q83"));
    EXPECT_TRUE(changed.Matches("K42"));
    // A trailing space counts as part of the password; nothing is trimmed.
    EXPECT_FALSE(changed.Matches("K42 "));
    // Every store draws its own salt.
    const QByteArray first = testsupport::readFile(settingPath());
    ServicePassword::Store(tmp.folder(), "K42");
    EXPECT_NE(testsupport::readFile(settingPath()), first);
    EXPECT_TRUE(ServicePassword(tmp.folder()).Matches("K42"));

    // A setting that cannot be read refuses every password, the shipped one included.
    const QByteArray damaged[] = {
        "",
        "Q83\r\n",
        "pbkdf2-sha256:0:00:00\r\n",
        "pbkdf2-sha256:100:zz:" + QByteArray(64, '0') + "\r\n",
        "md5:100:0011:" + QByteArray(64, '0') + "\r\n",
        "pbkdf2-sha256:100:0011:0011\r\n",
    };
    // The damaged files are, in order: an empty one, a bare password, a second field of 0, a third
    // field that is not hex, another method name, and a last field of 4 digits where the others
    // have 64.
    for (const QByteArray& bytes : damaged) {
        writeFile(settingPath(), bytes);
        const ServicePassword p(tmp.folder());
        EXPECT_EQ(p.setting(), ServicePassword::Setting::Unreadable) << bytes.constData();
        EXPECT_FALSE(p.Matches("Q83"));
        EXPECT_FALSE(p.Matches("K42"));
    }
    ServicePassword::Store(tmp.folder(), "K42");
    QFile::setPermissions(settingPath(), QFileDevice::Permissions{});
    if (!QFile(settingPath()).open(QIODevice::ReadOnly)) { // root reads it anyway
        EXPECT_EQ(ServicePassword(tmp.folder()).setting(), ServicePassword::Setting::Unreadable);
        EXPECT_FALSE(ServicePassword(tmp.folder()).Matches("K42"));
    }
    // For an ordinary user the file is still unreadable here; for root it can be read and holds
    // K42. Q83 is refused either way, so the mode stays 0.
    type("Q83");
    EXPECT_EQ(ctx.serviceMode, 0);
}

TEST(ServicePasswordHash, KnownAnswersAndComparison)
{
    // PBKDF2-HMAC-SHA256 vectors (RFC 7914 section 11 and the common test set).
    EXPECT_EQ(Pbkdf2Sha256("password", "salt", 1).toHex(),
              "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    // A single round would not show a mistake in the loop that chains the rounds and combines
    // their results; 4096 rounds do.
    EXPECT_EQ(Pbkdf2Sha256("password", "salt", 4096).toHex(),
              "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    EXPECT_TRUE(ConstantTimeEqual("abc", "abc"));
    EXPECT_FALSE(ConstantTimeEqual("abc", "abd"));
    // "abc" is the beginning of "abcd", so a comparison over the shorter length alone would
    // wrongly find them equal.
    EXPECT_FALSE(ConstantTimeEqual("abc", "abcd"));
}

} // namespace
