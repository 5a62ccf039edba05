/*
 * Holds the one process-wide set of printer failure texts, which setting replaces whole.
 */
#include "platform/printer_texts.h"

namespace platform {

namespace {
PrinterTexts& texts()
{
    static PrinterTexts t;
    return t;
}
} // namespace

void setPrinterTexts(const PrinterTexts& t) { texts() = t; }
const PrinterTexts& printerTexts() { return texts(); }

} // namespace platform
