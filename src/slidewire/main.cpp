// slidewire: hands one add-in message to the add-in application's message port.
// Usage: slidewire <ID>_<payload>. Prints nothing and always exits with status 0.

#include "platform/OLMessagePortWire.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace {

// A decimal integer with an optional sign; nullopt for anything else or beyond 64 bits.
std::optional<std::int64_t> parseDecimal(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    // Accumulate towards the sign so that the 64-bit minimum is still readable.
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        if (negative) {
            if (value < (std::numeric_limits<std::int64_t>::min() + digit) / 10)
                return std::nullopt;
            value = value * 10 - digit;
        } else {
            if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
                return std::nullopt;
            value = value * 10 + digit;
        }
    }
    return value;
}

struct Message {
    std::int32_t messageID = 0;
    std::string_view payload;
};

Message parseArgument(std::string_view argument)
{
    Message message;
    message.payload = argument;
    const auto split = argument.find('_');
    if (split == std::string_view::npos)
        return message;
    const auto id = parseDecimal(argument.substr(0, split));
    // The port carries 32-bit IDs; an ID that does not fit is as unreadable as text,
    // rather than wrapped into some other, possibly valid, message.
    if (id && *id >= std::numeric_limits<std::int32_t>::min() && *id <= std::numeric_limits<std::int32_t>::max())
        message.messageID = static_cast<std::int32_t>(*id);
    message.payload = argument.substr(split + 1);
    return message;
}

void send(const Message &message)
{
    // No folder or no socket file: the add-in application is not running.
    const auto path = OLMessagePortWire::socketPath(OLMessagePortWire::addInPortName(), false);
    if (path)
        OLMessagePortWire::sendRequest(*path, message.messageID, message.payload);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || !argv[1])
        return 0;
    send(parseArgument(argv[1]));
    return 0;
}
