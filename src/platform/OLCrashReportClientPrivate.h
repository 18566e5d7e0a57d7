#pragma once

// Shared by the sources of OLCrashReportClient, split by area: the client and the signal
// handler; ...Event.cpp (breadcrumbs, user, tags, the event's serialisation and sending
// stored reports). Not for other users.
#include "platform/OLCrashReportClient.h"

#include "platform/OLClock.h"
#include "platform/OLNetwork.h"
#include "platform/OLQueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUuid>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace OLCrashReportDetail {
inline constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
inline constexpr int kSignalCount = int(sizeof(kFatalSignals) / sizeof(kFatalSignals[0]));
inline constexpr size_t kBufferCapacity = 64 * 1024;
inline constexpr size_t kPathCapacity = 4096;
inline constexpr int kMaxBreadcrumbLimit = 100;
inline constexpr qsizetype kMaxCategoryLength = 200;
inline constexpr qsizetype kMaxMessageLength = 2000;
inline constexpr qsizetype kMaxTagLength = 1000;
inline constexpr qsizetype kMaxUserFieldLength = 500;

// A JSON string literal of text, in UTF-8 (lone surrogates become U+FFFD). Written by
// hand because it runs for every log line while crash reporting is on.
inline void appendJsonString(QByteArray &out, const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
    const char16_t *end = p + text.size();
    while (p < end) {
        char32_t c = *p++;
        if (c < 0x80) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
                    out.append(escape, 6);
                } else {
                    out += char(c);
                }
            }
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
        }
        out += char(0x80 | (c & 0x3F));
    }
    out += '"';
}

inline QByteArray jsonString(const QString &text)
{
    QByteArray out;
    appendJsonString(out, text);
    return out;
}

inline QByteArray compact(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// Seconds since 1970 with milliseconds, as a JSON number.
inline void appendTimestamp(QByteArray &out, const QDateTime &time)
{
    const qint64 ms = std::max<qint64>(0, time.toMSecsSinceEpoch());
    out += QByteArray::number(ms / 1000);
    const int rest = int(ms % 1000);
    const char digits[] = {'.', char('0' + rest / 100), char('0' + rest / 10 % 10), char('0' + rest % 10)};
    out.append(digits, 4);
}
} // namespace OLCrashReportDetail

// What the signal handler reads; allocated once per client, before any handler runs.
struct OLCrashReportClient::CrashState {
    char path[OLCrashReportDetail::kPathCapacity] = {};
    QByteArray head; // the event up to the signal number; fixed once made
    std::unique_ptr<char[]> buffers[2];
    std::atomic<size_t> lengths[2];
    std::atomic<int> published{-1};
    std::atomic<bool> crashing{false};
    std::atomic<bool> written{false};

    CrashState()
    {
        buffers[0] = std::make_unique<char[]>(OLCrashReportDetail::kBufferCapacity);
        buffers[1] = std::make_unique<char[]>(OLCrashReportDetail::kBufferCapacity);
        lengths[0] = 0;
        lengths[1] = 0;
    }
};
