/* The senders the PowerPoint add-in loads. Plain C and POSIX: the library must load
   into the add-in's host without bringing any other library along. */

#include "OLSharedLib/OLSharedLib.h"
#include "platform/OLSocketFolder.h"

#include <errno.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

/* ---- TCP channel -------------------------------------------------------------- */

int SendMessageSocket(int32_t messageID, int port, const char *text)
{
    /* The longest ID, "-2147483648", takes 11 characters and a terminator, so 16 bytes hold any of
       them. */
    char id[16];
    const int idLength = snprintf(id, sizeof id, "%" PRId32, messageID);
    const size_t textLength = text ? strlen(text) : 0;
    /* Subtracting from SIZE_MAX keeps the sum below from wrapping round to a small allocation that
       the copies would overrun. */
    if (idLength <= 0 || textLength > SIZE_MAX - (size_t)idLength - 3)
        return -1;

    /* The 3 counts 0x02, "_" and 0x03. ID 7 with text "ab" makes 1 + 2 + 3 = 6 bytes. */
    const size_t frameLength = (size_t)idLength + textLength + 3;
    unsigned char *frame = malloc(frameLength);
    if (!frame)
        return -1;
    frame[0] = 0x02;
    memcpy(frame + 1, id, (size_t)idLength);
    frame[1 + idLength] = '_';
    /* The text goes into the frame without its terminator: 0x03 ends the frame. */
    if (textLength > 0)
        memcpy(frame + 2 + idLength, text, textLength); /* NOLINT(bugprone-not-null-terminated-result) */
    frame[frameLength - 1] = 0x03;

    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        free(frame);
        return -1;
    }
    struct sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    /* Only the low 16 bits count: 65616 connects to port 80. */
    address.sin_port = htons((uint16_t)(port & 0xFFFF));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, (const struct sockaddr *)&address, sizeof address) != 0) {
        close(fd);
        free(frame);
        return -1;
    }

    /* Every byte is written, or the call fails: a frame cut short is never reported as
       sent. The write must never raise SIGPIPE in the host. */
    const unsigned char *data = frame;
    size_t left = frameLength;
    while (left > 0) {
        const ssize_t n = send(fd, data, left, MSG_NOSIGNAL);
        /* Interrupted by a signal before anything was taken, so the same bytes are tried again. */
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        /* send may take only part of the frame; the next round goes on from the first byte not
           taken. */
        data += n;
        left -= (size_t)n;
    }
    close(fd);
    free(frame);
    /* Success means that the local socket took the whole frame. No reply is read, so it does not
       show that the receiver handled it. */
    return left == 0 ? 0 : -1;
}

/* ---- MacRoman ------------------------------------------------------------------- */

/* The characters of the MacRoman bytes 0x80 to 0xFF; 0x00 to 0x7F are ASCII. */
static const uint16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9,
    0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9,
    0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8,
    0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0,
    0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178,
    0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB,
    0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

/* The position in the table is the byte less 0x80: 0x00C5 stands at index 1 and gives 0x81. A lone
   surrogate is not in the table and gives "?". */
static unsigned char macRomanByte(uint16_t character)
{
    if (character < 0x80)
        return (unsigned char)character;
    for (int i = 0; i < 128; ++i) {
        if (kMacRomanHigh[i] == character)
            return (unsigned char)(0x80 + i);
    }
    return '?';
}

OLData *CFDataCreateFromString(const OLString *string)
{
    /* An empty string may have null characters; it gives data of length 0, not null. */
    if (!string || (string->length > 0 && !string->characters))
        return NULL;
    if (string->length > SIZE_MAX - sizeof(OLData))
        return NULL;
    /* One byte per code unit is the upper bound, as a surrogate pair shrinks to one byte. Length
       and bytes share one block. */
    OLData *data = malloc(sizeof(OLData) + string->length);
    if (!data)
        return NULL;
    size_t out = 0;
    for (size_t i = 0; i < string->length; ++i) {
        const uint16_t unit = string->characters[i];
        /* A character outside the basic plane is one character, so one "?". */
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < string->length && string->characters[i + 1] >= 0xDC00
            && string->characters[i + 1] <= 0xDFFF) {
            data->bytes[out++] = '?';
            /* Steps over the second half of the pair, so "A" followed by 0xD83D 0xDE00 gives the
               two bytes "A?". */
            ++i;
            continue;
        }
        data->bytes[out++] = macRomanByte(unit);
    }
    data->length = out;
    return data;
}

/* One free is enough because the bytes lie in the same block as the length. */
void OLDataRelease(OLData *data) { free(data); }

/* ---- legacy message port ---------------------------------------------------------- */

/* Strict UTF-8 to UTF-16; null for bytes that are not UTF-8. The caller frees it. */
static uint16_t *utf16FromUtf8(const char *text, size_t *length)
{
    const unsigned char *s = (const unsigned char *)text;
    const size_t n = strlen(text);
    /* n bytes never need more than n units: sequences of one to three bytes give one unit, four
       bytes give two. The extra unit keeps the size above zero for empty text. */
    uint16_t *units = malloc((n + 1) * sizeof(uint16_t));
    if (!units)
        return NULL;
    size_t out = 0;
    for (size_t i = 0; i < n;) {
        /* The lead byte sets how many bytes follow and the least value allowed for that length,
           and then loses its marker bits: 0xE2 gives extra 2, min 0x800 and c 0x02. */
        uint32_t c = s[i];
        size_t extra;
        uint32_t min;
        if (c < 0x80) {
            extra = 0;
            min = 0;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            min = 0x80;
            c &= 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            min = 0x800;
            c &= 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            min = 0x10000;
            c &= 0x07;
        } else {
            free(units);
            return NULL;
        }
        for (size_t k = 1; k <= extra; ++k) {
            /* The bound comes first, so a sequence cut off by the end of the text is refused
               without reading past it. */
            if (i + k >= n || (s[i + k] & 0xC0) != 0x80) {
                free(units);
                return NULL;
            }
            /* Each following byte adds six bits: 0xE2 0x82 0xAC goes from 0x02 to 0x82 to 0x20AC. */
            c = (c << 6) | (s[i + k] & 0x3F);
        }
        /* Refuses values written longer than needed (0xC0 0x80 gives 0, below 0x80), values beyond
           Unicode and encoded surrogates. */
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            free(units);
            return NULL;
        }
        if (c >= 0x10000) {
            /* Splits the value into a surrogate pair: 0x1F600 leaves 0xF600, which gives 0xD83D
               and 0xDE00. */
            c -= 0x10000;
            units[out++] = (uint16_t)(0xD800 + (c >> 10));
            units[out++] = (uint16_t)(0xDC00 + (c & 0x3FF));
        } else {
            units[out++] = (uint16_t)c;
        }
        i += extra + 1;
    }
    *length = out;
    return units;
}

/* The socket file of the add-in message port, in the platform's socket folder. */
static int legacyPortPath(char *path, size_t size)
{
    char folder[sizeof(((struct sockaddr_un *)0)->sun_path)];
    if (!OLSocketFolder(folder, sizeof folder, 0))
        return 0;
    const int n = snprintf(path, size, "%s/%s", folder, OLSHAREDLIB_LEGACY_PORT_NAME);
    /* snprintf answers the length it needed, so n >= size means a path cut short, which would name
       a different file. */
    return n > 0 && (size_t)n < size;
}

/* Shifts make the order independent of the host's: 258 is written as 0, 0, 1, 2. */
static void putBigEndian(unsigned char *out, uint32_t value)
{
    out[0] = (unsigned char)(value >> 24);
    out[1] = (unsigned char)(value >> 16);
    out[2] = (unsigned char)(value >> 8);
    out[3] = (unsigned char)value;
}

int SendMessage(int32_t messageID, const char *text)
{
    struct sockaddr_un address;
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (!legacyPortPath(address.sun_path, sizeof address.sun_path))
        return OLSHAREDLIB_PORT_MISSING;

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return OLSHAREDLIB_TRANSPORT_ERROR;
    /* Set before connect, because the send limit bounds that wait too. The five seconds apply to
       each call, not to the whole message. */
    struct timeval timeout = {5, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (connect(fd, (const struct sockaddr *)&address, sizeof address) != 0) {
        /* Saved first, because close may change errno. */
        const int error = errno;
        close(fd);
        if (error == EAGAIN || error == ETIMEDOUT)
            return OLSHAREDLIB_SEND_TIMEOUT;
        return OLSHAREDLIB_PORT_MISSING;
    }

    /* Text that is missing or not UTF-8 still sends the request, without data. */
    OLData *data = NULL;
    if (text) {
        OLString string = {NULL, 0};
        uint16_t *units = utf16FromUtf8(text, &string.length);
        if (units) {
            string.characters = units;
            data = CFDataCreateFromString(&string);
            free(units);
        }
    }
    const size_t dataLength = data ? data->length : 0;
    /* Exactly 16 MiB still passes. The test precedes the cast to 32 bits below, so the length in
       the header is never truncated. */
    if (dataLength > 16u * 1024u * 1024u) {
        /* The port refuses longer requests. */
        OLDataRelease(data);
        close(fd);
        return OLSHAREDLIB_TRANSPORT_ERROR;
    }

    /* The request: big-endian message ID, big-endian byte length, the bytes. */
    unsigned char header[8];
    /* A negative ID travels as two's complement: -1 becomes four 0xFF bytes. */
    putBigEndian(header, (uint32_t)messageID);
    putBigEndian(header + 4, (uint32_t)dataLength);
    int status = 0;
    const unsigned char *parts[2] = {header, data ? data->bytes : NULL};
    const size_t lengths[2] = {sizeof header, dataLength};
    /* The bytes follow only once the header is out whole. Without data the second length is 0, so
       its null pointer is never used. */
    for (int p = 0; p < 2 && status == 0; ++p) {
        const unsigned char *bytes = parts[p];
        size_t left = lengths[p];
        while (left > 0) {
            const ssize_t n = send(fd, bytes, left, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                /* An expired send timeout shows as EAGAIN or EWOULDBLOCK. errno is consulted only
                   for a negative n, as a result of 0 does not set it. */
                status =
                    (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) ? OLSHAREDLIB_SEND_TIMEOUT : OLSHAREDLIB_TRANSPORT_ERROR;
                break;
            }
            bytes += n;
            left -= (size_t)n;
        }
    }
    OLDataRelease(data);
    close(fd);
    return status;
}
