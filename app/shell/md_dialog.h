#pragma once
// TMD, the program's message window: the lines of a message beside the icon of its kind,
// and the buttons of its button set, laid out by LayoutMessage.
#include "core/message_layout.h"

#include <QDialog>
#include <array>
#include <cstdint>

class QLabel;
class QPlainTextEdit;
class QPushButton;
struct AppContext;

class TMD : public QDialog {
    Q_OBJECT
public:
    explicit TMD(AppContext& ctx, QWidget* owner = nullptr);

    // Lays the window out for the message and shows it modally; the modal result of the
    // button pressed. Return and Enter press the first button; Escape and the close box
    // give MessageEscapeResult(buttons).
    int Show(const QString& text, int kind, std::uint16_t buttons, std::int32_t helpContext);

    QPlainTextEdit* Memo1;
    QLabel* Iwar;
    QLabel* Ierror;
    QLabel* Iinfo;
    QLabel* Iconf;
    QPushButton* YesBtn;
    QPushButton* NoBtn;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* KonecBtn;   // abort
    QPushButton* ZnovuBtn;   // retry
    QPushButton* ignoreBtn;
    QPushButton* VSEBtn;     // all
    QPushButton* HelpBtn;

    // The icons by kind (0 warning .. 3 confirmation) and the buttons by bit.
    std::array<QLabel*, 4> icons{};
    std::array<QPushButton*, kMessageButtonCount> buttonsByBit{};
    std::int32_t helpContext = 0;
    // The layout of the message shown last.
    const MessageLayout& lastLayout() const { return lastLayout_; }

    // The title bar and frame: the layout gives the outer height, the controls sit in
    // the area below the title bar.
    static constexpr int kTitleBarHeight = 26;

public slots:
    void reject() override;

private:
    void FormCreate();

    AppContext& ctx_;
    MessageLayout lastLayout_;
    int escapeResult_ = 2; // mrCancel
};
