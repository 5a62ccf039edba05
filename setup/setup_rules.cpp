/*
 * Works out where the bootstrap expands its files and what it hands to the installer, using an
 * environment copied into a vector. ChooseTempFolder searches that copy through GetEnvVar, falls
 * back step by step, and returns the folder together with a flag, so the caller can still name an
 * unusable folder in its message. The remaining functions are small text and byte rules that keep
 * no state.
 */
#include "setup_rules.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace setup {

namespace {
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool startsWithIgnoringCase(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lowerAscii(text[i]) != lowerAscii(prefix[i]))
            return false;
    return true;
}
} // namespace

std::string GetEnvVar(const std::string& name, const std::vector<std::string>& env)
{
    // The '=' is part of the key, so "temp" finds "TEMP=/x" but not "TEMPLATE=/x".
    const std::string key = name.substr(0, 253) + "=";
    for (const std::string& entry : env)
        if (startsWithIgnoringCase(entry, key))
            return entry.substr(key.size());
    return {};
}

std::vector<std::string> ProcessEnvironment()
{
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e)
        env.emplace_back(*e);
    return env;
}

std::string AddBackslash(const std::string& folder)
{
    if (!folder.empty() && folder.back() == '/')
        return folder;
    return folder + "/";
}

std::string RepairTildeName(const std::string& name)
{
    if (name.size() < 3 || name[name.size() - 3] != '~')
        return name;
    std::string n = name;
    // "X.~NI" becomes "X.NI" here, then "I" goes in before the last two characters. A lower-case
    // "~xe" matches no ending and stays "xe".
    n.erase(n.size() - 3, 1);
    const std::string last = n.substr(n.size() - 2);
    const char* first = last == "NI" ? "I" : last == "XE" ? "E" : last == "LL" ? "D" : last == "FG" ? "C" : nullptr;
    if (first)
        n.insert(n.size() - 2, first);
    return n;
}

TempFolderChoice ChooseTempFolder(const std::vector<std::string>& env)
{
    std::string folder = GetEnvVar("temp", env);
    // An empty TEMP counts as no TEMP. TMPDIR is matched in exact case, and its first entry ends
    // the search even when its value is empty.
    if (folder.empty())
        for (const std::string& entry : env)
            if (entry.rfind("TMPDIR=", 0) == 0) {
                folder = entry.substr(7);
                break;
            }
    if (folder.empty())
        folder = P_tmpdir;
    TempFolderChoice c;
    c.folder = AddBackslash(folder);
    struct stat st {};
    // The length is that of the folder before AddBackslash. front() needs a non-empty folder,
    // which the fallbacks above provide.
    c.ok = folder.size() < 255 && folder.front() == '/' && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    return c;
}

std::vector<std::string> InstallerArguments(const std::string& installerPath, const std::string& setupFolder)
{
    return {installerPath, kInstallerWord, setupFolder};
}

bool HasSzddSignature(const unsigned char* bytes, std::size_t size)
{
    return size >= sizeof kSzddSignature && std::memcmp(bytes, kSzddSignature, sizeof kSzddSignature) == 0;
}

} // namespace setup
