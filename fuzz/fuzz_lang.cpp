// A language file: the input's first byte picks the language (0 Czech, 1 English,
// 2 Croatian) and the one a reload then reads; the rest is the file. Loading never
// changes the file, text n is line n (CR LF or LF, the line end not part of it), and the
// Croatian file is taken only with its marker word.
#include "fuzz_support.h"

#include "core/language_texts.h"

#include <QFile>

using fuzzsupport::Check;

namespace {

// The lines of a file the way the format defines them, counted independently.
int lineCount(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return 0;
    return int(bytes.count('\n')) + (bytes.endsWith('\n') ? 0 : 1);
}

void checkTexts(const QByteArray& bytes)
{
    const LanguageTexts& t = languageTexts();
    Check(t.Count() == lineCount(bytes), "the texts are not the file's lines");
    for (int n = 0; n < t.Count(); ++n) {
        const QString s = t.Text(n);
        Check(!s.contains(QLatin1Char('\n')), "a text holds a line feed");
    }
    Check(lt(t.Count()) == QStringLiteral("<%1>").arg(t.Count()), "a text beyond the file is no placeholder");
    Check(ltSeq(0, 3, 3) == QStringLiteral("<0+3>"), "an index outside a run is no placeholder");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::Initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int language = data[0] % 3;
    const int reload = (data[0] / 3) % 4; // 3: a language the reload does not know
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    fuzzsupport::TempFolder folder;
    const QString path = folder.file(LanguageFileName(language));
    fuzzsupport::WriteFile(path, bytes);
    languageTexts().SetLines({});

    const LanguageLoad first = LoadLanguageTexts(folder.path(), language);
    Check(fuzzsupport::ReadFile(path) == bytes, "loading changed the language file");
    Check(first == LanguageLoad::Loaded || (first == LanguageLoad::Unfit && language == 2),
          "an existing language file was not loaded");
    checkTexts(bytes);
    if (language == 2) {
        const bool marked = languageTexts().Has(kCroatianMarkerLine);
        Check(first == LanguageLoad::Loaded ? marked : true, "a Croatian file without its marker line was taken");
    }

    const LanguageLoad second = ReloadLanguageTextsFromFile(folder.path(), reload == 3 ? 7 : reload, language);
    if (reload == 3) {
        Check(second == LanguageLoad::Ignored, "an unknown language was loaded");
        checkTexts(bytes);
    } else if (reload != language) {
        Check(second == LanguageLoad::Missing, "a missing language file was loaded");
        checkTexts(bytes); // the texts stay as they were
    } else {
        Check(second == first, "the reload of the same file gave another outcome");
        checkTexts(bytes);
    }
    languageTexts().SetLines({});
    return 0;
}
