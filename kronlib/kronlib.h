/* kronlib: setting the PC clock, the packed date-time of the records, millisecond waits.
 * C linkage; a record passed by reference is a pointer, a value stays a value. */
#ifndef KRONLIB_H
#define KRONLIB_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Six unsigned 16-bit words, 12 bytes. */
typedef struct DateTimeParts {
    uint16_t Year;  /* full year, for example 1998 */
    uint16_t Month; /* 1..12 */
    uint16_t Day;   /* 1..31 */
    uint16_t Hour;  /* 0..23 */
    uint16_t Min;   /* 0..59 */
    uint16_t Sec;   /* 0..59 */
} DateTimeParts;

/* DOS packed date and time: high word the date, low word the time (two-second steps). */
typedef uint32_t PackedDateTime;

/* Sets the PC clock (local time) to *dt. There is no result value: on return errno is 0
 * when the clock was set, EINVAL when *dt is no real date and time, and otherwise the
 * reason the system refused (EPERM without the privilege to set the clock). */
void SETDATETIME(const DateTimeParts* dt);

/* *p := *dt packed, with 16-bit arithmetic and no range checks (out-of-range parts
 * spill into the neighbouring bit fields; an odd second is stored as the even one below). */
void MPACKTIME(const DateTimeParts* dt, PackedDateTime* p);

/* *dt := p unpacked. */
void MUNPACKTIME(PackedDateTime p, DateTimeParts* dt);

/* Waits about ms milliseconds on the monotonic millisecond tick, ending up to 8 ms
 * early; returns at once for ms <= 8. Processes nothing while it waits. */
void DELAY(int32_t ms);

#ifdef __cplusplus
}
#endif

#endif
