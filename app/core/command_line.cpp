/*
 * Turns the program's arguments into start options and works out the folder of its own files. An
 * option counts only as the first argument, and the arguments behind it are cut and cleaned before
 * they are stored. The folder comes from the override when there is one, otherwise from the
 * program path.
 */
#include "core/command_line.h"

#include "platform/cp1250.h"

#include <QDir>

namespace {

// The text as the records' code page holds it: one character per code point, '?' for
// a code point the code page has no byte for; at most maxLength characters.
QString asRecordText(const QString& text, int maxLength)
{
    QString out;
    for (char32_t cp : text.toUcs4()) {
        if (out.size() >= maxLength)
            break;
        // The range test has to come first, since the cast would cut a larger code point down to
        // some other character.
        const bool fits = cp < 0x10000 && platform::unicodeToCp1250(char16_t(cp)) >= 0;
        out.append(fits ? QChar(char16_t(cp)) : QChar(u'?'));
    }
    return out;
}

} // namespace

CommandLineOptions ParseCommandLine(const QStringList& arguments)
{
    CommandLineOptions o;
    if (arguments.isEmpty())
        return o;
    // Set for any first argument, even one that matches no option.
    o.image2Visible = true;
    const QString& first = arguments[0];
    const bool takesIdentification = first == QLatin1String("/n:") || first == QLatin1String("/s:")
        || first == QLatin1String("/v:");
    if (first == QLatin1String("/n:"))
        o.OptionResetFlag = 1;
    else if (first == QLatin1String("/s:"))
        o.OptionReadFlag = 1;
    else if (first == QLatin1String("/c:"))
        o.OptionReaderFlag = 1;
    else if (first == QLatin1String("/v:"))
        o.OptionViewFlag = 1;
    if (takesIdentification) {
        o.CommandLineIdentification = asRecordText(arguments.value(1), kIdentificationLength);
        // The cut comes before the digits are picked, so "12-345678901" becomes "12-3456789" and
        // then "123456789". A missing argument gives an empty text.
        const QString serial = asRecordText(arguments.value(2), kSerialArgumentLength);
        for (QChar c : serial)
            if (c >= u'0' && c <= u'9')
                o.CommandLineSerial.append(c);
    }
    return o;
}

QStringList ProgramArguments(int argc, char** argv)
{
    QStringList out;
    for (int i = 1; i < argc && argv[i]; ++i)
        out << QString::fromLocal8Bit(argv[i]);
    return out;
}

QString DescribeCommandLine(const CommandLineOptions& o)
{
    const char* option = o.OptionResetFlag ? "/n:" : o.OptionReadFlag ? "/s:" : o.OptionReaderFlag ? "/c:" : o.OptionViewFlag ? "/v:" : nullptr;
    if (!option)
        return QStringLiteral("none");
    return QStringLiteral("%1, identification \"%2\", serial number \"%3\"")
        .arg(QLatin1String(option), o.CommandLineIdentification, o.CommandLineSerial);
}

QString ProgramFolderFromPath(const QString& programPath)
{
    const qsizetype slash = programPath.lastIndexOf(QLatin1Char('/'));
    // Covers both -1, no '/' at all, and 0, a file directly in the root such as "/oxa".
    if (slash <= 0)
        return {};
    return programPath.left(slash + 1);
}

QString ResolveProgramFolder(const QString& programPath, const QString& overrideFolder)
{
    if (overrideFolder.isEmpty())
        return ProgramFolderFromPath(programPath);
    QString folder = QDir::cleanPath(QDir(overrideFolder).absolutePath());
    // cleanPath drops a final '/' except for the root itself, so one is added only where it is
    // missing.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}
