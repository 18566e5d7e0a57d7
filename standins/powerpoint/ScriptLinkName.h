#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// The name of the PowerPoint stand-in's script socket for an application path (absolute
// and cleaned, in UTF-8): plain C++, so that the runner without Qt names it as the
// stand-in does. A 64-bit FNV-1a digest in hex keeps the name short.
namespace ScriptLinkName {

inline std::string socketName(std::string_view normalizedPath)
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : normalizedPath) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(hash));
    return "powerpoint-standin." + std::string(digest);
}

} // namespace ScriptLinkName
