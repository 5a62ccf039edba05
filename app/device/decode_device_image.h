#pragma once
// DecodeDeviceImage: one memory image becomes the current record of the data file. The
// image is decoded into a cleared record (so nothing of the record browsed before reaches
// a stored read), its times are corrected by the time table, and then, unless the record
// is only shown, its identification is settled through the identification register (the
// outside identification library or the user's answer on the register's ask page), the
// user is asked for a note, and the record is stored.
#include "device/device_image.h"

#include <QString>
#include <cstdint>

struct AppContext;
class DstTimeTable;

// The callers and their arguments:
//   device read      source 0, offset 0,  store, not chronological, note asked
//   visualisation    source 1, offset 0,  not stored
//   portable reader  source 2, offset 32, store, chronological
//   ITRON file       source 6, offset 0,  store, chronological
struct DecodeRequest {
    DeviceImage image;
    int source = isDeviceRead;       // ImageSource
    int imageOffset = 0;
    bool store = false;
    bool chronological = false;
    bool askForNote = false;
    std::int32_t serial = 0;         // the device's serial number
    QString identification;          // an ITRON record's identification from its file
};

enum class DecodeOutcome {
    Shown,        // decoded for the visualisation; nothing stored
    Stored,       // the record is on the disk with its link entries and index row
    NotStored,    // the chronology question was answered No
    StoreFailed,  // the store failed; text 699 was shown (except for ITRON records)
};

// Decodes into ctx.dataFile->CurrentRecord and, with store, settles the identification and
// stores the record. Throws EDLLLoadError when the outside identification library is
// needed and cannot be used; then nothing has been stored.
DecodeOutcome DecodeDeviceImage(AppContext& ctx, DstTimeTable& timeTable, const DecodeRequest& request);

// The identification of a serial that has no other: its decimal digits zero-filled to 6
// and blank-filled to 20 characters.
QString PaddedSerialIdentification(std::int32_t serial);
