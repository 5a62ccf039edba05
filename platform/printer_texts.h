#pragma once
// The texts of the printer's failures, kept apart from the printer so that the language
// texts can set them without the printing library.
#include <QString>

namespace platform {

// The texts of the printer's failures (errorText()), in the user's language: the language
// texts set them at each load; until then they are English. %1 is the printer's name or
// the PDF file's path.
struct PrinterTexts {
    QString noPrinter = QStringLiteral("No printer is installed.");
    QString cannotPrint = QStringLiteral("The printer %1 cannot print.");
    QString cannotWriteFile = QStringLiteral("The file %1 cannot be written.");
    QString newPageRefused = QStringLiteral("The printer refused a new page.");
    QString pagesNotFinished = QStringLiteral("The pages could not be finished.");
};
void setPrinterTexts(const PrinterTexts& texts);
const PrinterTexts& printerTexts();

} // namespace platform
