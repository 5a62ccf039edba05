#pragma once
// The register's ask page driven by a script, for tests that link the program's rules:
// each step may type a text, then presses OK or Cancel. The page records what it was
// shown with.
#include "store/ident_register.h"

#include <gtest/gtest.h>

#include <QString>
#include <deque>
#include <optional>

namespace testsupport {

class ScriptedAskPage final : public RegisterAskPage {
public:
    struct Step {
        enum Button { Ok, Cancel } button;
        std::optional<QString> type;
    };

    explicit ScriptedAskPage(IdentRegister& reg) : reg_(reg) {}
    void showAskPage(const QString& h) override { header = h; }
    void setAskSerialText(const QString& t) override { serial = t; }
    QString askSerialText() const override { return serial; }
    void setAskIdentificationText(const QString& t) override { ident = t.left(20); }
    QString askIdentificationText() const override { return ident; }
    void setAskDateText(const QString& t) override { date = t; }
    void focusAskIdentification() override { ++focused; }
    void execAskPage() override
    {
        ++shown;
        shownIdent = ident;
        shownSerial = serial;
        while (!steps.empty()) {
            const Step s = steps.front();
            steps.pop_front();
            if (s.type)
                ident = s.type->left(20);
            if (s.button == Step::Cancel) {
                reg_.askPageCancel();
                return;
            }
            if (reg_.askPageOk())
                return;
        }
        // Closing the page in any other way is its Cancel.
        ADD_FAILURE() << "the ask page stayed open";
        reg_.askPageCancel();
    }

    std::deque<Step> steps;
    QString header, serial, ident, date, shownIdent, shownSerial;
    int focused = 0;
    int shown = 0;

private:
    IdentRegister& reg_;
};

} // namespace testsupport
