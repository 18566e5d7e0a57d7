#ifndef OLSHAREDLIB_H
#define OLSHAREDLIB_H

/* The C interface the PowerPoint add-in loads to send add-in messages. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(OLSHAREDLIB_BUILDING)
#define OLSHAREDLIB_EXPORT __attribute__((visibility("default")))
#else
#define OLSHAREDLIB_EXPORT
#endif

/* The legacy message port that SendMessage writes to; no part of this system creates it. */
#define OLSHAREDLIB_LEGACY_PORT_NAME "com.osterlin.brevano.powerpoint"

/* SendMessage's answers besides 0 (sent). */
#define OLSHAREDLIB_PORT_MISSING 2
#define OLSHAREDLIB_SEND_TIMEOUT (-1)
#define OLSHAREDLIB_PORT_INVALID (-3)
#define OLSHAREDLIB_TRANSPORT_ERROR (-4)

/* A text as UTF-16 code units, the form the add-in's strings have. */
typedef struct OLString {
    const uint16_t *characters;
    size_t length; /* in code units */
} OLString;

/* Bytes that the caller owns and frees with OLDataRelease. */
typedef struct OLData {
    size_t length;
    unsigned char bytes[];
} OLData;

/* Sends 0x02, the decimal ID, "_", the text's bytes as they are, 0x03 on a connection of
   its own to 127.0.0.1 at the port's low 16 bits. 0 once connected and every byte of the
   frame handed over; -1 when the socket cannot be made, the connection fails or the
   frame cannot be written whole. text may be null. */
OLSHAREDLIB_EXPORT int SendMessageSocket(int32_t messageID, int port, const char *text);

/* Sends the UTF-8 text, converted to MacRoman, to the legacy message port.
   OLSHAREDLIB_PORT_MISSING when that port does not exist, otherwise 0 or a negative status. */
OLSHAREDLIB_EXPORT int SendMessage(int32_t messageID, const char *text);

/* The text in MacRoman, one byte per character and "?" for a character without a
   MacRoman form; null for a null text or when memory runs out. */
OLSHAREDLIB_EXPORT OLData *CFDataCreateFromString(const OLString *string);

/* Frees what CFDataCreateFromString answered; null is ignored. */
OLSHAREDLIB_EXPORT void OLDataRelease(OLData *data);

#ifdef __cplusplus
}
#endif

#endif
