/*
 * Frames add-in messages as an 8-byte header plus payload, parses them back, and works out which
 * socket file a port uses. A sender passes the path from socketPath() to sendRequest(), which
 * encodes the request and writes it over a new connection. The receiver gathers bytes in its own
 * buffer and calls decodeRequest() repeatedly, removing the consumed bytes after each complete
 * request. Nothing here keeps state between calls.
 */
#include "platform/OLMessagePortWire.h"
#include "platform/OLSocketFolder.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace OLMessagePortWire {

namespace {
void putBigEndian(std::string &out, std::uint32_t value)
{
    out.push_back(char((value >> 24) & 0xFF));
    out.push_back(char((value >> 16) & 0xFF));
    out.push_back(char((value >> 8) & 0xFF));
    out.push_back(char(value & 0xFF));
}

void setTimeout(int fd, int option, double seconds)
{
    // Splits the fraction off into microseconds: 2.5 becomes 2 s and 500000 us. A zero timeval
    // would mean no time-out at all.
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(seconds);
    tv.tv_usec = static_cast<suseconds_t>((seconds - double(tv.tv_sec)) * 1e6);
    setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

std::uint32_t readBigEndian(std::string_view bytes, std::size_t at)
{
    // Without the unsigned cast, a byte of 0x80 or more could sign-extend and overwrite the higher
    // bytes in the OR.
    auto b = [&](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(bytes[at + i])); };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}
} // namespace

std::string portName(std::string_view applicationGroupIdentifier)
{
    std::string name;
    name.reserve(applicationGroupIdentifier.size() + kPortNameSuffix.size());
    for (char c : applicationGroupIdentifier)
        name.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    name.append(kPortNameSuffix);
    return name;
}

std::string addInPortName() { return portName(kApplicationGroupIdentifier); }

std::optional<std::string> encodeRequest(std::int32_t messageID, std::string_view payload)
{
    if (payload.size() > kMaxPayloadSize)
        return std::nullopt;
    std::string out;
    out.reserve(kHeaderSize + payload.size());
    // A negative ID travels as its two's complement bits, so -1 is sent as FF FF FF FF and decodes
    // to -1 again.
    putBigEndian(out, static_cast<std::uint32_t>(messageID));
    putBigEndian(out, static_cast<std::uint32_t>(payload.size()));
    out.append(payload);
    return out;
}

DecodeResult decodeRequest(std::string_view bytes)
{
    DecodeResult result;
    if (bytes.size() < kHeaderSize)
        return result;
    result.hasHeader = true;
    result.messageID = static_cast<std::int32_t>(readBigEndian(bytes, 0));
    const std::uint32_t length = readBigEndian(bytes, 4);
    // Checked before completeness, so an oversized length is refused from the header alone,
    // without waiting for its payload.
    if (length > kMaxPayloadSize) {
        result.status = DecodeStatus::TooLarge;
        return result;
    }
    // The subtraction cannot wrap, as the header is known to be there. With a length of 5 and 10
    // bytes held, 2 < 5 leaves the request Incomplete.
    if (bytes.size() - kHeaderSize < length)
        return result;
    result.status = DecodeStatus::Complete;
    result.payload = bytes.substr(kHeaderSize, length);
    result.consumed = kHeaderSize + length;
    return result;
}

std::optional<std::string> socketFolder(bool create)
{
    char folder[4096];
    if (!OLSocketFolder(folder, sizeof folder, create ? 1 : 0))
        return std::nullopt;
    return std::string(folder);
}

std::optional<std::string> socketPath(std::string_view portName, bool createFolder)
{
    // The name must stay one entry inside the folder; an embedded NUL would cut the path short
    // once it is used as a C string.
    if (portName.empty() || portName == "." || portName == ".." || portName.find('/') != std::string_view::npos
        || portName.find('\0') != std::string_view::npos)
        return std::nullopt;
    auto folder = socketFolder(createFolder);
    if (!folder)
        return std::nullopt;
    std::string path = *folder + "/" + std::string(portName);
    // Equal length is refused too, because the terminating NUL needs a place in sun_path.
    if (path.size() >= sizeof(sockaddr_un::sun_path))
        return std::nullopt;
    return path;
}

bool sendRequest(const std::string &socketPath, std::int32_t messageID, std::string_view payload)
{
    if (socketPath.empty() || socketPath.size() >= sizeof(sockaddr_un::sun_path))
        return false;
    const auto request = encodeRequest(messageID, payload);
    if (!request)
        return false;

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    setTimeout(fd, SO_SNDTIMEO, kSendTimeoutSeconds);
    setTimeout(fd, SO_RCVTIMEO, kReceiveTimeoutSeconds);

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    bool sent = false;
    if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
        const char *data = request->data();
        size_t left = request->size();
        while (left > 0) {
            // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE, which
            // would by default end the process.
            const ssize_t n = ::send(fd, data, left, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break; // time-out or a closed port: nothing more to do
            data += n;
            left -= size_t(n);
        }
        sent = left == 0;
    }
    close(fd);
    return sent;
}

} // namespace OLMessagePortWire
