#pragma once

// The add-in message port's wire format, shared by the receiving server and the
// slidewire relay. Plain C++ and POSIX only, so the relay links nothing else.
//
// One request: the message ID as a big-endian signed 32-bit integer, the payload's
// byte length as a big-endian unsigned 32-bit integer, then the payload (UTF-8, no
// terminator). Nothing is answered.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace OLMessagePortWire {

// The add-in application's application-group identifier; the port is named after it.
inline constexpr std::string_view kApplicationGroupIdentifier = "com.osterlin.Brevano-Web-Add-In";
inline constexpr std::string_view kPortNameSuffix = ".powerpoint";

inline constexpr std::size_t kHeaderSize = 8;
// A length above this is refused: no sender has a reason to send that much, and a
// forged length must not make the receiver buffer without bound.
inline constexpr std::uint32_t kMaxPayloadSize = 16u * 1024u * 1024u;

inline constexpr double kSendTimeoutSeconds = 5.0;
inline constexpr double kReceiveTimeoutSeconds = 5.0;

// The identifier in lower case followed by ".powerpoint".
std::string portName(std::string_view applicationGroupIdentifier);
// The add-in message port's name, "com.osterlin.brevano-web-add-in.powerpoint".
std::string addInPortName();

// The request's bytes; nullopt when the payload is longer than kMaxPayloadSize.
std::optional<std::string> encodeRequest(std::int32_t messageID, std::string_view payload);

enum class DecodeStatus {
    Incomplete, // more bytes are needed
    Complete, // one request decoded; `consumed` bytes belong to it
    TooLarge, // the declared length exceeds kMaxPayloadSize: the stream is unusable
};

struct DecodeResult {
    DecodeStatus status = DecodeStatus::Incomplete;
    // Whether the 8-byte header has come; messageID is read from it, also while the
    // payload is still Incomplete.
    bool hasHeader = false;
    std::int32_t messageID = 0;
    std::string_view payload; // points into the decoded bytes
    std::size_t consumed = 0;
};

// Decodes the first request at the start of bytes.
DecodeResult decodeRequest(std::string_view bytes);

// Connects to the socket file, writes one request and closes the connection, with the
// send time-out. True when the whole request was handed over; false when there is no
// such socket, nobody listens, the payload is too large or the time-out passed.
// Blocks the calling thread for at most the time-out.
bool sendRequest(const std::string &socketPath, std::int32_t messageID, std::string_view payload);

// The folder that holds message-port sockets: $XDG_RUNTIME_DIR when set, otherwise a
// folder named after the user ID in the temporary folder ($TMPDIR or /tmp), which must
// be a real folder of this user that nobody else may enter. With create, that fallback
// folder is made (mode 0700) when missing. nullopt when no usable folder exists.
std::optional<std::string> socketFolder(bool create);

// The socket file of a port: socketFolder() + "/" + name. nullopt for an unusable
// folder, a name that is empty or holds "/", or a path too long for a local socket.
std::optional<std::string> socketPath(std::string_view portName, bool createFolder);

} // namespace OLMessagePortWire
