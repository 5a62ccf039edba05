#pragma once
// The program's start arguments and the folder it keeps its own files in.
#include <QString>
#include <QStringList>
#include <cstdint>

// What the command line asks the start tick to do. At most one flag is set.
struct CommandLineOptions {
    std::uint8_t OptionResetFlag = 0;   // "/n:" reset a device
    std::uint8_t OptionReadFlag = 0;    // "/s:" read a device into the data file
    std::uint8_t OptionReaderFlag = 0;  // "/c:" read the portable reader
    std::uint8_t OptionViewFlag = 0;    // "/v:" show the graph of an identification
    QString CommandLineIdentification;  // at most 20 characters, all of them cp1250
    QString CommandLineSerial;          // at most 10 characters, digits only
    bool image2Visible = false;         // the small picture that marks a started option

    bool anyOption() const
    {
        return OptionResetFlag || OptionReadFlag || OptionReaderFlag || OptionViewFlag;
    }
};

constexpr int kIdentificationLength = 20;
constexpr int kSerialArgumentLength = 10;

// The options of the arguments after the program name. The first argument is compared
// exactly (case included) with "/n:", "/s:", "/c:" and "/v:"; for "/n:", "/s:" and "/v:"
// the second argument is the identification (cut to 20 characters) and the third the
// serial number (cut to 10 characters, then only its digits 0-9 kept). A character that
// the records' code page cannot hold becomes '?' (so such an identification is never
// found), each character counted once however it is encoded.
CommandLineOptions ParseCommandLine(const QStringList& arguments);

// The arguments after the program's name, as the system passed them (argv in the
// system's encoding), every one kept.
QStringList ProgramArguments(int argc, char** argv);

// The options as a line for the log: "none", or the option with its identification and
// serial number.
QString DescribeCommandLine(const CommandLineOptions& options);

// The program file's folder with its final '/', or empty when the path holds no '/'
// after its first character.
QString ProgramFolderFromPath(const QString& programPath);

// The environment variable that names another program folder (for a program installed
// where it cannot write, and for tests).
inline constexpr char kProgramFolderVariable[] = "OXA_PROGRAM_FOLDER";

// The folder of the program's own files: overrideFolder (made absolute, with a final '/')
// when it is not empty, else the program file's folder.
QString ResolveProgramFolder(const QString& programPath, const QString& overrideFolder);
