// oxa-service-password: writes a new service password into the setting file of a program
// folder (OXASERVIS.CFG, shell/service_password.h). The password is read from standard
// input, without echo on a terminal, and never printed.
//     oxa-service-password [program folder]      (default: the folder of this program)
#include "shell/service_password.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// Prompt and echo switching happen only when standard input is a terminal; piped input is read as
// one plain line. End of input gives an empty string, which main refuses.
std::string readSecretLine(const char* prompt)
{
    const bool terminal = ::isatty(STDIN_FILENO);
    termios saved {};
    if (terminal) {
        std::fputs(prompt, stderr);
        ::tcgetattr(STDIN_FILENO, &saved);
        // The change is made on a copy, so the saved settings can be put back unchanged after the
        // read.
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fputs("\n", stderr);
    }
    // getline removes only the line feed, so a piped line ending in CR LF would otherwise leave
    // the CR as part of the password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Anything starting with '-' gets the usage text, so a folder named that way has to be given
    // as ./-name.
    if (args.size() > 1 || (args.size() == 1 && args[0].startsWith(QLatin1Char('-')))) {
        std::fputs("usage: oxa-service-password [program folder]\n", stderr);
        return 2;
    }
    QString folder = args.isEmpty() ? QCoreApplication::applicationDirPath() : args[0];
    // absolutePath drops a closing slash, so "data" and "data/" both end in one slash here, and
    // the messages below can append the file name directly.
    folder = QDir(folder).absolutePath() + QLatin1Char('/');
    if (!QDir(folder).exists()) {
        std::fprintf(stderr, "oxa-service-password: no folder %s\n", qPrintable(folder));
        return 1;
    }
    const std::string first = readSecretLine("New service password: ");
    if (first.empty()) {
        std::fputs("oxa-service-password: an empty password is not taken\n", stderr);
        return 1;
    }
    // The order matters: the second read happens only on a terminal, so piped input needs to
    // supply just one line.
    if (::isatty(STDIN_FILENO) && readSecretLine("Once more: ") != first) {
        std::fputs("oxa-service-password: the two do not agree; nothing changed\n", stderr);
        return 1;
    }
    const int rc = ServicePassword::Store(folder, QString::fromStdString(first));
    if (rc != 0) {
        std::fprintf(stderr, "oxa-service-password: %s%s cannot be written (I/O result %d)\n", qPrintable(folder),
                     kServicePasswordFileName, rc);
        return 1;
    }
    std::fprintf(stderr, "The service password of %s is changed (%s%s).\n", qPrintable(folder), qPrintable(folder),
                 kServicePasswordFileName);
    return 0;
}
