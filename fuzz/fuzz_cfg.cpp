// The configuration file OXA1WIN.CFG as it may come from anywhere: the input is the file.
// Reading never changes it; what could not be read completely is kept as <name>.bak
// byte for byte when the file is saved; and what is saved reads back as the same values.
#include "fuzz_support.h"

#include "core/configuration.h"
#include "platform/typed_file.h"

#include <QFileInfo>

using fuzzsupport::Check;

namespace {

bool pathsClean(const Tdataparam1& c)
{
    for (const QString* s : {&c.DataFolder, &c.DataFileName, &c.TechProgramFolder, &c.TechDatabaseFolder})
        if (platform::hasControlCharacter(*s))
            return false;
    for (const QStringList* list : {&c.SpareList, &c.DataFiles})
        for (const QString& s : *list)
            if (platform::hasControlCharacter(s))
                return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::Initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    fuzzsupport::TempFolder folder;
    const QString path = folder.file(QString::fromLatin1(kConfigFileName));
    fuzzsupport::WriteFile(path, input);

    Tdataparam1 config(folder.path());
    config.Load();
    Check(fuzzsupport::ReadFile(path) == input, "reading the configuration changed the file");
    Check(config.lastLoad() != Tdataparam1::LoadOutcome::NotLoaded
              && config.lastLoad() != Tdataparam1::LoadOutcome::Missing,
          "an existing configuration file was not read");
    Check(pathsClean(config), "a path with a control character was taken");
    Check(!config.DataFolder.isEmpty() && config.DataFolder.endsWith(QLatin1Char('/')) && !config.DataFileName.isEmpty(),
          "no data file settled");
    Check(config.SpareListCount == config.SpareList.size() && config.DataFilesCount == config.DataFiles.size(),
          "a list count differs from its list");
    const bool partly = config.lastLoad() == Tdataparam1::LoadOutcome::Failed;

    config.SaveConfig = 1;
    config.Save();
    Check(config.lastSaveWrote(), "the configuration could not be saved");
    if (partly)
        Check(fuzzsupport::ReadFile(path + QStringLiteral(".bak")) == input,
              "the file that could not be read is not kept as it was");
    const QByteArray saved = fuzzsupport::ReadFile(path);
    Check(saved == config.Serialize(), "the saved file is not what Serialize gives");

    Tdataparam1 again(folder.path());
    again.Load();
    Check(again.lastLoad() == Tdataparam1::LoadOutcome::Complete, "a saved configuration does not read completely");
    // Every reading switches the transformer-based histogram off; the rest must be as saved.
    again.RecalcHistogramByTrafoPower = config.RecalcHistogramByTrafoPower;
    Check(again.Serialize() == saved, "a saved configuration reads back other values");
    return 0;
}
