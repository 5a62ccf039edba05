#pragma once
// Inside the device room only: the link object of one device or reader operation.
#include "device/device_operations.h"
#include "device/ovlcom1.h"
#include "platform/busy.h"
#include "core/app_context.h"
#include "core/configuration.h"

// The link object of one operation: created and connected here, and on every way out of
// the operation DTR dropped, the port closed and the object freed, unless the control
// measurement keeps it.
class DeviceOperations::LinkSession {
public:
    // The link speaks the configured language.
    explicit LinkSession(const AppContext& ctx)
    {
        EndSerialLink(); // never two links: one left over is ended first
        SerialLinkObject = new ovlcom1;
        SerialLinkObject->Language = ctx.config ? ctx.config->Language : 0;
        SerialLinkObject->Connect();
    }
    ~LinkSession()
    {
        if (!kept_)
            EndSerialLink();
    }
    LinkSession(const LinkSession&) = delete;
    LinkSession& operator=(const LinkSession&) = delete;

    ovlcom1& link() { return *SerialLinkObject; }
    void keep() { kept_ = true; }

private:
    platform::BusyCursor busy_; // while the port is held for this operation
    bool kept_ = false;
};
