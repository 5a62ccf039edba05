#include "setup_main.h"

#include "expand_copy.h"
#include "setup_rules.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace setup {

namespace {

const char kInstallerSource[] = "inst.~xe";
const char kInstallerTarget[] = "inst.exe";
const char kSettingsName[] = "OXA1WIN.ini";

// Removes the private folder and what setup put into it.
void removeFolder(const std::string& folder)
{
    for (const char* name : {kInstallerTarget, kSettingsName})
        ::unlink((folder + name).c_str());
    ::rmdir(folder.c_str());
}

char** environmentBlock(const std::vector<std::string>& env, std::vector<char*>& block)
{
    block.clear();
    for (const std::string& e : env)
        block.push_back(const_cast<char*>(e.c_str()));
    block.push_back(nullptr);
    return block.data();
}

} // namespace

int SetupMain(const SetupRun& run)
{
    const TempFolderChoice temp = ChooseTempFolder(run.environment);
    std::string folder;
    try {
        // A folder of our own inside the temporary folder: nobody else can plant or swap
        // files in it between the expansion and the start.
        if (temp.ok) {
            std::string pattern = temp.folder + "oxa-setup.XXXXXX";
            if (::mkdtemp(pattern.data()))
                folder = pattern + "/";
        }
        if (folder.empty())
            throw SetupIoError("Chyba otevření cílového souboru \"" + temp.folder + kInstallerTarget + "\"");
        ExpandCopyFile(run.setupFolder + kInstallerSource, folder + kInstallerTarget, 0700);
        ExpandCopyFile(run.setupFolder + kSettingsName, folder + kSettingsName, 0600);
    } catch (const SetupIoError& e) {
        if (!folder.empty())
            removeFolder(folder);
        run.show("Error", "Fatal Error: Failed to copy files to temp directory");
        run.show("Error", e.what());
        return kExitCopyFailed;
    }

    const std::string installer = folder + kInstallerTarget;
    const std::vector<std::string> args = InstallerArguments(installer, run.setupFolder);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envBlock;
    pid_t pid = 0;
    // The fixed path, no search of PATH, no shell: every argument stays one argument.
    const int rc = ::posix_spawn(&pid, installer.c_str(), nullptr, nullptr, argv.data(),
                                 environmentBlock(run.environment, envBlock));
    if (rc != 0) {
        removeFolder(folder);
        char text[96];
        std::snprintf(text, sizeof text, "Fatal Error: Failed to spawn INST.EXE. Error code: %d", rc);
        run.show("Error", text);
        return kExitStartFailed;
    }
    // The installer goes on alone; it may remove the private folder when it is done.
    return kExitStarted;
}

std::string OwnProgramFolder()
{
    char path[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", path, PATH_MAX);
    if (n <= 0)
        return "./";
    std::string p(path, std::size_t(n));
    return p.substr(0, p.rfind('/') + 1);
}

} // namespace setup
