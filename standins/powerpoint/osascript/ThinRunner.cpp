// The script runner "osascript" as the add-in application starts it, once per script: a
// plain program without Qt, so that a run costs about what starting any small program
// costs. It only hands the script text to the PowerPoint stand-in that the script tells,
// which reads it with the same parser and answers. Whenever that quick road does not
// apply (another argument list, a text outside plain ASCII, an application path it does
// not take as it is, no PowerPoint listening, or the stand-in asks for it), it becomes
// the full runner "osascript-full" beside it, with the same arguments, which does
// everything the runner does (parsing, "if it is running", launching PowerPoint).

#include "ScriptLinkName.h"
#include "platform/OLMessagePortWire.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

[[noreturn]] void becomeFullRunner(char **argv)
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string full;
    if (n > 0) {
        self[n] = '\0';
        full = self;
        const size_t slash = full.rfind('/');
        full = (slash == std::string::npos ? std::string() : full.substr(0, slash + 1)) + "osascript-full";
        execv(full.c_str(), argv);
    }
    std::fprintf(stderr, "osascript: the full runner %s could not be started\n", full.c_str());
    _exit(1);
}

// The application path of the script's first line `tell application "<path>"`, when it
// is absolute and already in the form both sides compare (no ".", "..", "//", no
// trailing "/", no quote or backslash); empty otherwise.
std::string plainApplicationPath(const std::string &script)
{
    static const std::string head = "tell application \"";
    if (script.compare(0, head.size(), head) != 0)
        return {};
    const size_t end = script.find('"', head.size());
    if (end == std::string::npos)
        return {};
    const std::string path = script.substr(head.size(), end - head.size());
    if (path.size() < 2 || path[0] != '/' || path.back() == '/' || path.find('\\') != std::string::npos
        || path.find("//") != std::string::npos)
        return {};
    for (size_t start = 1; start <= path.size();) {
        const size_t next = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, next - start);
        if (part == "." || part == "..")
            return {};
        start = next + 1;
    }
    return path;
}

std::string jsonString(const std::string &text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(static_cast<unsigned char>(c)));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

bool writeAll(int fd, const std::string &data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    timespec started{};
    clock_gettime(CLOCK_MONOTONIC, &started);
    std::signal(SIGPIPE, SIG_IGN);
    if (argc != 3 || std::strcmp(argv[1], "-e") != 0)
        becomeFullRunner(argv);
    const std::string script = argv[2];
    for (const char c : script)
        if (static_cast<unsigned char>(c) >= 0x80)
            becomeFullRunner(argv);
    const std::string application = plainApplicationPath(script);
    if (application.empty())
        becomeFullRunner(argv);
    const auto socketPath = OLMessagePortWire::socketPath(ScriptLinkName::socketName(application), false);
    if (!socketPath)
        becomeFullRunner(argv);

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath->c_str(), socketPath->size() + 1);
    if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        becomeFullRunner(argv);

    char startedUs[32];
    std::snprintf(startedUs, sizeof startedUs, "%lld",
                  static_cast<long long>(started.tv_sec) * 1000000LL + started.tv_nsec / 1000);
    if (!writeAll(fd, "{\"runnerStartedUs\":" + std::string(startedUs) + ",\"script\":" + jsonString(script) + "}\n")) {
        std::fprintf(stderr, "osascript: execution error: no answer from PowerPoint\n");
        return 1;
    }
    // One line: a status letter, a space, the text in lower-case hex.
    std::string reply;
    while (reply.find('\n') == std::string::npos) {
        pollfd readable{fd, POLLIN, 0};
        const int ready = poll(&readable, 1, 60000);
        if (ready < 0 && errno == EINTR)
            continue;
        char buffer[65536];
        const ssize_t n = ready > 0 ? ::read(fd, buffer, sizeof buffer) : 0;
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        reply.append(buffer, size_t(n));
    }
    close(fd);
    const size_t end = reply.find('\n');
    if (end == std::string::npos || end < 2 || reply[1] != ' ' || (end - 2) % 2 != 0) {
        std::fprintf(stderr, "osascript: execution error: no answer from PowerPoint\n");
        return 1;
    }
    std::string text;
    for (size_t i = 2; i < end; i += 2) {
        const int high = hexValue(reply[i]);
        const int low = hexValue(reply[i + 1]);
        if (high < 0 || low < 0) {
            std::fprintf(stderr, "osascript: execution error: no answer from PowerPoint\n");
            return 1;
        }
        text += char(high * 16 + low);
    }
    switch (reply[0]) {
    case 'n': // done, no output
        return 0;
    case 'o': // done, with output
        std::printf("%s\n", text.c_str());
        return 0;
    case 's':
        std::fprintf(stderr, "osascript: syntax error: %s\n", text.c_str());
        return 1;
    case 'e':
        std::fprintf(stderr, "osascript: execution error: %s\n", text.c_str());
        return 1;
    default: // the stand-in leaves this script to the full runner
        becomeFullRunner(argv);
    }
}
