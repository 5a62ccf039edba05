#pragma once
// Shared by the shell tests: generated language files and a test that owns the dialogs,
// the log and the program's text list.
#include "platform/cp1250.h"
#include "platform/dialogs.h"
#include "platform/log.h"
#include "core/language_texts.h"
#include "support/test_support.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace shelltest {

using testsupport::numberedTexts;

// A language file: cp1250, every line ended by CR LF.
inline QByteArray languageFileBytes(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& l : lines)
        bytes += platform::toCp1250(l) + "\r\n";
    return bytes;
}

// Scripted dialogs, a captured log and empty texts for the length of a test.
class ShellTest : public ::testing::Test {
protected:
    ShellTest() : use_(dialogs)
    {
        languageTexts().SetLines({});
        oldSink_ = platform::setLogSink([this](const QString& line) { log << line; });
    }
    ~ShellTest() override
    {
        platform::setLogSink(std::move(oldSink_));
        languageTexts().SetLines({});
    }

    testsupport::TempFolder tmp;
    platform::ScriptedDialogs dialogs;
    QStringList log;

private:
    platform::ScopedDialogs use_;
    platform::LogSink oldSink_;
};

} // namespace shelltest
