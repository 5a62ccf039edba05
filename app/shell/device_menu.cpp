#include "shell/device_menu.h"

#include "platform/log.h"
#include "shell/app_context.h"
#include "shell/language_texts.h"
#include "shell/message_box.h"
#include "shell/start_tick.h"

namespace {

void call(const std::function<void()>& fn)
{
    if (fn)
        fn();
}

void operation(const std::function<void()>& fn, const char* what)
{
    if (fn)
        fn();
    else
        platform::logLine(QStringLiteral("%1 is not part of this build").arg(QLatin1String(what)));
}

void communicationWindow(AppContext& ctx, const QString& caption, const QString& label)
{
    if (ctx.services.showCommunicationWindow)
        ctx.services.showCommunicationWindow(caption, label);
}

} // namespace

void RunDeviceMenuItem(AppContext& ctx, DeviceMenuItem item, const DeviceMenuHooks& hooks)
{
    AppServices& s = ctx.services;
    switch (item) {
    case DeviceMenuItem::ReadData:
        if (!EnsureDataFileOpen(ctx))
            return;
        call(hooks.closeGraph);
        communicationWindow(ctx, lt(319), lt(359));
        operation(s.readDeviceData, "Reading a device");
        call(hooks.showCounts);
        return;
    case DeviceMenuItem::Reset:
        if (ShowMessageBox(lt(316) + QLatin1Char('\n') + lt(317) + QLatin1Char('\n') + lt(318), platform::mkWarning,
                           platform::mbYesNo) != platform::mrYes)
            return;
        communicationWindow(ctx, lt(319), lt(320));
        operation(s.resetDevice, "Resetting a device");
        return;
    case DeviceMenuItem::ControlMeasurement:
        communicationWindow(ctx, lt(319), lt(357));
        operation(s.startControlMeasurement, "The control measurement");
        return;
    case DeviceMenuItem::Parameters:
        communicationWindow(ctx, lt(319), lt(338));
        operation(s.readDeviceParameters, "Reading the device parameters");
        return;
    case DeviceMenuItem::Visualise:
        communicationWindow(ctx, lt(319), lt(359));
        operation(s.visualiseDeviceData, "The visualisation of device data");
        return;
    case DeviceMenuItem::LcdStepping:
        communicationWindow(ctx, lt(319), lt(382));
        operation(s.setDeviceLcdStepping, "The display stepping");
        return;
    }
}
