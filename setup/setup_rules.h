#pragma once
// The rules of the installer bootstrap that need no file or process: the environment
// lookup, folder names, the target-name repair and the installer's argument vector.
#include <string>
#include <vector>

namespace setup {

// The word the outside installer expects as its first argument (set at configure time).
extern const char* const kInstallerWord;

// The value of the first entry of env ("NAME=value" texts) whose name is name, compared
// without regard to the case of the letters a to z; the name is cut to 253 characters
// first. Empty when there is no such entry. The value is returned whole.
std::string GetEnvVar(const std::string& name, const std::vector<std::string>& env);
std::vector<std::string> ProcessEnvironment();

// The folder with a '/' at its end, unless it has one.
std::string AddBackslash(const std::string& folder);

// A target name whose third-last character is '~' loses it, and the last two characters
// get their first letter back: X.~NI -> X.INI, ~XE -> EXE, ~LL -> DLL, ~FG -> CFG (upper
// case only; other endings keep only the deleted '~').
std::string RepairTildeName(const std::string& name);

// Where the private folder is made: TEMP in any letter case, else TMPDIR, else the
// system's temporary folder, ending with '/'. ok is false when the folder cannot be used:
// 255 characters or more, not absolute, or no existing folder.
struct TempFolderChoice {
    std::string folder;
    bool ok = false;
};
TempFolderChoice ChooseTempFolder(const std::vector<std::string>& env);

// The installer's argument vector: its path, the fixed word, the setup folder. Each stays
// one argument, blanks included.
std::vector<std::string> InstallerArguments(const std::string& installerPath, const std::string& setupFolder);

// The first eight bytes of an SZDD-compressed file.
inline constexpr unsigned char kSzddSignature[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
bool HasSzddSignature(const unsigned char* bytes, std::size_t size);

} // namespace setup
