#include "platform/OLXMLPrescan.h"

#include <algorithm>
#include <cstring>

namespace {

// Where `needle` next starts at or after p; end when nowhere.
const char *findText(const char *p, const char *end, const char *needle)
{
    const size_t n = std::strlen(needle);
    for (; p + n <= end; ++p) {
        p = static_cast<const char *>(std::memchr(p, needle[0], size_t(end - p)));
        if (!p || p + n > end)
            return end;
        if (std::memcmp(p, needle, n) == 0)
            return p;
    }
    return end;
}

bool startsWith(const char *p, const char *end, const char *text)
{
    const size_t n = std::strlen(text);
    return size_t(end - p) >= n && std::memcmp(p, text, n) == 0;
}

// Walks a tag or declaration from p to its closing ">" outside quoted values, handing each
// other character outside them to `each`, which stops the walk by returning false. Gives
// the ">", the character the walk stopped at, or end when the tag does not close.
template <typename Each>
const char *walkToTagEnd(const char *p, const char *end, const Each &each)
{
    char quote = 0;
    for (; p < end; ++p) {
        const char c = *p;
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>' || !each(c)) {
            return p;
        }
    }
    return end;
}

// Whether the declaration starting at p ("<!DOCTYPE") only names an outside DTD: it closes
// with ">" before any "[" outside its quoted identifiers.
bool isExternalDocumentType(const char *p, const char *end)
{
    const char *stop = walkToTagEnd(p + 9, end, [](char c) { return c != '['; });
    return stop < end && *stop == '>';
}

} // namespace

namespace OLXMLPrescan {

const char *refusal(QByteArrayView bytes, const Options &options)
{
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    while (p < end) {
        p = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)));
        if (!p)
            break;
        if (startsWith(p, end, "<!--")) {
            p = std::min(end, findText(p + 4, end, "-->") + 3);
        } else if (startsWith(p, end, "<![CDATA[")) {
            p = std::min(end, findText(p + 9, end, "]]>") + 3);
        } else if (options.allowsExternalDocumentType && startsWith(p, end, "<!DOCTYPE") && isExternalDocumentType(p, end)) {
            p += 9;
        } else if (startsWith(p, end, "<!")) {
            return "the document has a document type declaration (DTD), none is accepted";
        } else if (startsWith(p, end, "<?")) {
            p = std::min(end, findText(p + 2, end, "?>") + 2);
        } else {
            // A start or end tag: each attribute has one "=" outside the quoted values.
            int count = 0;
            p = walkToTagEnd(p + 1, end, [&](char c) { return c != '=' || ++count <= options.maxAttributesPerElement; });
            if (count > options.maxAttributesPerElement)
                return "an element has more attributes than the limit";
        }
    }
    return nullptr;
}

} // namespace OLXMLPrescan
