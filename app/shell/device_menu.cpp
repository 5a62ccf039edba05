/*
 * Runs a device or reader menu choice from a table whose rows hold the steps, the window texts and
 * the service to call. RunDeviceMenuItem finds the row and goes through a fixed order: data file,
 * closing the graph, question, communication window, operation, counts. A data file that is not
 * open or a refused question ends the run before the window appears. The operations come from the
 * context's services and the graph and count actions from the caller's hooks.
 */
#include "shell/device_menu.h"

#include "core/app_context.h"
#include "core/language_texts.h"
#include "core/message_box.h"
#include "shell/start_tick.h"

namespace {

// What an item does before and after its operation.
enum Steps : unsigned {
    // The values are single bits so that a row can combine them: ReadData has 1 | 2 = 3, which
    // tests true for the data file and false for both questions.
    NeedsDataFile = 1, // the data-file step and the close-graph step first
    EndsWithCounts = 2,
    AsksReset = 4,     // texts 316, 317, 318
    AsksErase = 8,     // texts 316, 366, 318
};

struct DeviceItem {
    DeviceMenuItem item;
    unsigned steps;
    // The communication window's caption and heading.
    QString (*caption)();
    // Functions instead of strings, so the texts are looked up when the item is run and not when
    // the static table is set up.
    QString (*label)();
    // A pointer to a member, not a copy of the function: the table exists before the services are
    // plugged in, and the context passed in decides what is called.
    std::function<void()> AppServices::*operation;
    const char* what; // for the log when the operation is not part of this build
};

// An item without a row here does nothing when chosen, and no log line is written for it.
const DeviceItem kDeviceItems[] = {
    {DeviceMenuItem::ReadData, NeedsDataFile | EndsWithCounts, [] { return lt(319); }, [] { return lt(359); }, &AppServices::readDeviceData, "Reading a device"},
    {DeviceMenuItem::Reset, AsksReset, [] { return lt(319); }, [] { return lt(320); }, &AppServices::resetDevice, "Resetting a device"},
    {DeviceMenuItem::ControlMeasurement, 0, [] { return lt(319); }, [] { return lt(357); }, &AppServices::startControlMeasurement, "The control measurement"},
    {DeviceMenuItem::Parameters, 0, [] { return lt(319); }, [] { return lt(338); }, &AppServices::readDeviceParameters, "Reading the device parameters"},
    {DeviceMenuItem::Visualise, 0, [] { return lt(319); }, [] { return lt(359); }, &AppServices::visualiseDeviceData, "The visualisation of device data"},
    {DeviceMenuItem::LcdStepping, 0, [] { return lt(319); }, [] { return lt(382); }, &AppServices::setDeviceLcdStepping, "The display stepping"},
    {DeviceMenuItem::ReaderReadData, NeedsDataFile | EndsWithCounts, [] { return lt(363); }, [] { return lt(371); }, &AppServices::readReaderData,
     "Reading the portable reader"},
    {DeviceMenuItem::ReaderReadParameters, 0, [] { return lt(363); }, [] { return lt(364); }, &AppServices::readReaderParameters,
     "Reading the reader parameters"},
    {DeviceMenuItem::ReaderSetParameters, 0, [] { return lt(363); }, [] { return lt(365); }, &AppServices::setReaderParameters,
     "Setting the reader parameters"},
    {DeviceMenuItem::ReaderErase, AsksErase, [] { return lt(363); }, [] { return lt(367); }, &AppServices::eraseReaderData, "Erasing the reader"},
    {DeviceMenuItem::ItronImport, NeedsDataFile | EndsWithCounts, [] { return lt(380); }, [] { return lt(381); }, &AppServices::importItronFile,
     "The ITRON import"},
};

} // namespace

void ShowCommunicationWindow(AppContext& ctx, const QString& caption, const QString& label)
{
    if (ctx.services.showCommunicationWindow)
        ctx.services.showCommunicationWindow(caption, label);
}

bool ConfirmDeviceReset()
{
    // Yes alone confirms; any other result of the box counts as a refusal.
    return ShowMessageBox(lt(316) + QLatin1Char('\n') + lt(317) + QLatin1Char('\n') + lt(318), platform::mkWarning,
                          platform::mbYesNo)
           == platform::mrYes;
}

bool ConfirmReaderErase()
{
    return ShowMessageBox(lt(316) + QLatin1Char('\n') + lt(366) + QLatin1Char('\n') + lt(318), platform::mkWarning,
                          platform::mbYesNo)
           == platform::mrYes;
}

void RunDeviceMenuItem(AppContext& ctx, DeviceMenuItem item, const DeviceMenuHooks& hooks)
{
    for (const DeviceItem& d : kDeviceItems) {
        if (d.item != item)
            continue;
        if (d.steps & NeedsDataFile) {
            // Tested before the graph is closed, so the graph hook is not called when there is no
            // open data file.
            if (!EnsureDataFileOpen(ctx))
                return;
            CallIfSet(hooks.closeGraph);
        }
        // Asked before the communication window is shown, so a refusal leaves the screen as it
        // was.
        if ((d.steps & AsksReset) && !ConfirmDeviceReset())
            return;
        if ((d.steps & AsksErase) && !ConfirmReaderErase())
            return;
        ShowCommunicationWindow(ctx, d.caption(), d.label());
        // The operation reports no result, so the counts step below follows even when the service
        // is unset and only a log line was written.
        RunService(ctx.services.*d.operation, d.what);
        if (d.steps & EndsWithCounts)
            CallIfSet(hooks.showCounts);
        return;
    }
}
