#include "shell/device_menu.h"

#include "core/app_context.h"
#include "core/language_texts.h"
#include "core/message_box.h"
#include "shell/start_tick.h"

void ShowCommunicationWindow(AppContext& ctx, const QString& caption, const QString& label)
{
    if (ctx.services.showCommunicationWindow)
        ctx.services.showCommunicationWindow(caption, label);
}

bool ConfirmDeviceReset()
{
    return ShowMessageBox(lt(316) + QLatin1Char('\n') + lt(317) + QLatin1Char('\n') + lt(318), platform::mkWarning,
                          platform::mbYesNo)
           == platform::mrYes;
}

void RunDeviceMenuItem(AppContext& ctx, DeviceMenuItem item, const DeviceMenuHooks& hooks)
{
    AppServices& s = ctx.services;
    switch (item) {
    case DeviceMenuItem::ReadData:
        if (!EnsureDataFileOpen(ctx))
            return;
        CallIfSet(hooks.closeGraph);
        ShowCommunicationWindow(ctx, lt(319), lt(359));
        RunService(s.readDeviceData, "Reading a device");
        CallIfSet(hooks.showCounts);
        return;
    case DeviceMenuItem::Reset:
        if (!ConfirmDeviceReset())
            return;
        ShowCommunicationWindow(ctx, lt(319), lt(320));
        RunService(s.resetDevice, "Resetting a device");
        return;
    case DeviceMenuItem::ControlMeasurement:
        ShowCommunicationWindow(ctx, lt(319), lt(357));
        RunService(s.startControlMeasurement, "The control measurement");
        return;
    case DeviceMenuItem::Parameters:
        ShowCommunicationWindow(ctx, lt(319), lt(338));
        RunService(s.readDeviceParameters, "Reading the device parameters");
        return;
    case DeviceMenuItem::Visualise:
        ShowCommunicationWindow(ctx, lt(319), lt(359));
        RunService(s.visualiseDeviceData, "The visualisation of device data");
        return;
    case DeviceMenuItem::LcdStepping:
        ShowCommunicationWindow(ctx, lt(319), lt(382));
        RunService(s.setDeviceLcdStepping, "The display stepping");
        return;
    }
}
