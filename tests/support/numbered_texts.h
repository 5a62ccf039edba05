#pragma once
// The program's language texts as "T<n>" (testsupport::numberedTexts), for tests that
// link the program's rules.
#include "core/language_texts.h"
#include "support/test_support.h"

namespace testsupport {

inline void useNumberedTexts(int count = kNumberedTextCount) { languageTexts().SetLines(numberedTexts(count)); }

} // namespace testsupport
