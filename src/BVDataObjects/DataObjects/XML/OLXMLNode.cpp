/*
 * Builds, edits, reads and writes a tree of XML nodes. parseDocument() checks the size and
 * prescans the bytes, then hangs a node for the reader's tokens under the innermost open element,
 * and gives up the whole document once a limit is passed. Writing is recursive: write() appends a
 * node and its children to one string and escapes text by the place it stands in. Names that XML
 * cannot carry are left out there, so the output may hold less than the tree. writesNothing() lets
 * write() decide whether an element needs an end tag.
 */
#include "BVDataObjects/DataObjects/XML/OLXMLNode.h"

#include "platform/OLXMLPrescan.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace {

bool isXmlWhitespace(QStringView text)
{
    // Only these four characters are layout in XML. QChar::isSpace() would also take a no-break
    // space, which is content here. Empty text counts as whitespace.
    for (QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
    }
    return true;
}

// Text is element content and Attribute a value in double quotes. Raw is the inside of comments,
// CDATA and instructions, where a reader takes references literally, so none may be written.
enum class Escape { Text, Attribute, Raw };

// Appends text with the references its place needs.
void appendEscaped(QString &out, const QString &text, Escape mode)
{
    const qsizetype n = text.size();
    const QChar *p = text.constData();
    // For "a<b" as Text, the "<" at index 1 flushes "a", sets run to 2 and appends its reference;
    // the last flush appends "b".
    qsizetype run = 0; // start of the characters not yet appended that need no change
    auto flush = [&](qsizetype end) {
        if (end > run)
            out.append(p + run, end - run);
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i].unicode();
        // Most characters go out as they are; they are appended in runs.
        const bool plain = u >= 0x20 && u < 0xD800 && u != u'&' && u != u'<' && u != u'>' && u != u'"';
        if (plain || (mode == Escape::Raw && (u == u'&' || u == u'<' || u == u'>' || u == u'"')))
            continue;
        if (u == u'"' && mode == Escape::Text)
            continue;
        // A valid pair is kept whole. Skipping its low half here matters, as the next round would
        // otherwise see an unpaired surrogate and drop it.
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(p[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (u >= 0xE000 && u <= 0xFFFD)
            continue;
        if (mode == Escape::Raw && (u == u'\t' || u == u'\n' || u == u'\r'))
            continue;
        if (mode == Escape::Text && (u == u'\t' || u == u'\n'))
            continue;
        // Moving run past the character takes it out of the copied text, so a case that appends
        // nothing drops it. In Raw mode only the default case is reached, since the tests above
        // pass over the others.
        flush(i);
        run = i + 1;
        switch (u) {
        case u'&':
            out.append(u"&amp;");
            break;
        case u'<':
            out.append(u"&lt;");
            break;
        case u'>':
            out.append(u"&gt;");
            break;
        case u'"':
            out.append(u"&quot;");
            break;
        // A raw carriage return would come back as a line feed, and attribute values are
        // whitespace-normalised by readers unless written as references.
        case u'\r':
            out.append(u"&#13;");
            break;
        case u'\n':
            out.append(u"&#10;");
            break;
        case u'\t':
            out.append(u"&#9;");
            break;
        // Whatever else reaches here (control characters, unpaired surrogates, U+FFFE and
        // U+FFFF) cannot be carried by XML 1.0 and is left out: a document that could not
        // be read back would lose the whole question list.
        default:
            break;
        }
    }
    flush(n);
}

bool isNameStartChar(char32_t c)
{
    // Takes whole code points, so callers join surrogate pairs first. The gaps at 0xD7 and 0xF7
    // leave out the multiplication and division signs.
    return c == U':' || (c >= U'A' && c <= U'Z') || c == U'_' || (c >= U'a' && c <= U'z') || (c >= 0xC0 && c <= 0xD6)
           || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF)
           || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF)
           || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c)
{
    return isNameStartChar(c) || c == U'-' || c == U'.' || (c >= U'0' && c <= U'9') || c == 0xB7 || (c >= 0x300 && c <= 0x36F)
           || (c >= 0x203F && c <= 0x2040);
}

// Markup-sensitive sequences inside comments, CDATA and instructions are broken up so the
// written node stays well-formed.
QString safeDelimited(const QString &text, const QString &terminator, const QString &replacement)
{
    QString s = text;
    s.replace(terminator, replacement);
    return s;
}

QString safeComment(const QString &text)
{
    // One pass is not enough, because replace() does not look again at what it has written: "---"
    // becomes "- --" first and "- - -" in the second round.
    QString s = text;
    while (s.contains(QStringLiteral("--")))
        s.replace(QStringLiteral("--"), QStringLiteral("- -"));
    return s;
}

} // namespace

OLXMLNodePtr OLXMLNode::element(const QString &name, const QString &text)
{
    OLXMLNodePtr node = make(Kind::Element);
    node->m_name = name;
    // An empty text adds no child, so the element is written as a single closed tag.
    if (!text.isEmpty())
        node->m_children.append(textNode(text));
    return node;
}

OLXMLNodePtr OLXMLNode::textNode(const QString &text)
{
    OLXMLNodePtr node = make(Kind::Text);
    node->m_data = text;
    return node;
}

OLXMLNodePtr OLXMLNode::cdataSection(const QString &text)
{
    OLXMLNodePtr node = make(Kind::CData);
    node->m_data = text;
    return node;
}

OLXMLNodePtr OLXMLNode::comment(const QString &text)
{
    OLXMLNodePtr node = make(Kind::Comment);
    node->m_data = text;
    return node;
}

OLXMLNodePtr OLXMLNode::processingInstruction(const QString &target, const QString &data)
{
    OLXMLNodePtr node = make(Kind::ProcessingInstruction);
    node->m_name = target;
    node->m_data = data;
    return node;
}

// A nameless node matches no name, not even an empty one.
bool OLXMLNode::nameIs(const QString &name) const { return !m_name.isEmpty() && m_name.compare(name, Qt::CaseInsensitive) == 0; }

QString OLXMLNode::text() const
{
    // Asked directly, a comment or instruction gives its own data; as a child of an element it is
    // passed over.
    if (m_kind != Kind::Element)
        return m_data;
    // The common case, an element holding one text, needs no concatenation. A lone comment
    // or instruction is no text content.
    if (m_children.size() == 1 && (m_children.first()->m_kind == Kind::Text || m_children.first()->m_kind == Kind::CData))
        return m_children.first()->m_data;
    QString out;
    appendText(out);
    return out;
}

void OLXMLNode::appendText(QString &out) const
{
    // Goes depth first in document order: text "a", a child element holding "b" and text "c" give
    // "abc".
    for (const OLXMLNodePtr &child : m_children) {
        switch (child->m_kind) {
        case Kind::Text:
        case Kind::CData:
            out.append(child->m_data);
            break;
        case Kind::Element:
            child->appendText(out);
            break;
        default:
            break;
        }
    }
}

void OLXMLNode::setAttribute(const QString &name, const QString &value)
{
    // Names must match exactly here, while attribute() and hasAttribute() ignore case and take the
    // first match. With "id" set to 1 and then "ID" set to 2, both are kept and attribute("ID")
    // gives 1.
    for (OLXMLAttribute &attribute : m_attributes) {
        if (attribute.name == name) {
            attribute.value = value;
            return;
        }
    }
    m_attributes.append({name, value});
}

QString OLXMLNode::attribute(const QString &name, const QString &defaultValue) const
{
    for (const OLXMLAttribute &attribute : m_attributes) {
        if (attribute.name.compare(name, Qt::CaseInsensitive) == 0)
            return attribute.value;
    }
    return defaultValue;
}

bool OLXMLNode::hasAttribute(const QString &name) const
{
    for (const OLXMLAttribute &attribute : m_attributes) {
        if (attribute.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void OLXMLNode::appendChild(const OLXMLNodePtr &child)
{
    // Null is kept out because the methods that walk m_children use its entries unchecked, and a
    // node inside itself would make those walks endless.
    if (child && child.get() != this)
        m_children.append(child);
}

QList<OLXMLNodePtr> OLXMLNode::childElements() const
{
    // Direct children only, and the nodes themselves rather than copies, so a change made through
    // the list shows in the tree.
    QList<OLXMLNodePtr> elements;
    for (const OLXMLNodePtr &child : m_children) {
        if (child->isElement())
            elements.append(child);
    }
    return elements;
}

OLXMLNodePtr OLXMLNode::clone() const
{
    // Children are cloned in turn, so the copy shares no node with the original and either can be
    // changed alone.
    OLXMLNodePtr copy = make(m_kind);
    copy->m_name = m_name;
    copy->m_data = m_data;
    copy->m_attributes = m_attributes;
    copy->m_children.reserve(m_children.size());
    for (const OLXMLNodePtr &child : m_children)
        copy->m_children.append(child->clone());
    return copy;
}

bool OLXMLNode::isXmlName(QStringView name)
{
    if (name.isEmpty())
        return false;
    // The first character has the stricter rule: "a1" is a name, "1a" is not.
    bool first = true;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name.at(i).unicode();
        // The index moves on to the low half while the pair is joined, so the loop's own step then
        // goes to the next character. An unpaired surrogate refuses the name.
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), name.at(++i).unicode());
        else if (QChar::isSurrogate(c))
            return false;
        if (!(first ? isNameStartChar(c) : isNameChar(c)))
            return false;
        first = false;
    }
    return true;
}

OLXMLNodePtr OLXMLNode::parseDocument(const QByteArray &bytes, const OLXMLLimits &limits, QString *error)
{
    // Each refusal returns null and drops whatever was built so far; the reason is stored only if
    // the caller passed a place for it.
    auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return OLXMLNodePtr();
    };
    // The size is tested before the prescan and the reader, so an oversized document costs no
    // parsing.
    if (bytes.isEmpty())
        return refuse(QStringLiteral("the document is empty"));
    if (bytes.size() > limits.maxDocumentBytes)
        return refuse(QStringLiteral("the document is larger than the limit of %1 bytes").arg(limits.maxDocumentBytes));
    // Question lists never carry a document type declaration, not even an outside one.
    if (const char *why = OLXMLPrescan::refusal(bytes, {limits.maxAttributesPerElement, false}))
        return refuse(QString::fromLatin1(why));
    QXmlStreamReader reader(bytes);
    // Prefixes are part of the names, as the question XML has no namespaces; an undeclared
    // prefix is then no error.
    reader.setNamespaceProcessing(false);

    OLXMLNodePtr root;
    // The elements not yet closed, innermost last. The pointers do not own: root holds the first
    // and each parent's child list the next. hasElementChild runs parallel to it, so both must be
    // pushed and popped together.
    QList<OLXMLNode *> open;
    QList<bool> hasElementChild;

    auto appendToOpen = [&](const OLXMLNodePtr &node) {
        if (!open.isEmpty())
            open.last()->m_children.append(node);
    };
    // Every text taken counts against the total; false past a limit.
    qsizetype totalText = 0;
    const QString kTextOverLimit = QStringLiteral("a text is longer than the limit");
    // The first argument is what is new, the second the length of the text it ends up in. Adding 3
    // units to a text of 5 raises the total by 3 but tests 8 against the limit for one text.
    auto takeText = [&](qsizetype length, qsizetype lengthOfWhole) {
        totalText += length;
        return lengthOfWhole <= limits.maxTextLength && totalText <= limits.maxTotalTextLength;
    };

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // Tested before the element is added, so a parsed tree has at most kMaxDepth levels of
            // elements, which also bounds the recursion of write(), clone() and appendText().
            if (open.size() >= kMaxDepth)
                return refuse(QStringLiteral("the elements nest deeper than %1 levels").arg(kMaxDepth));
            OLXMLNodePtr node = make(Kind::Element);
            node->m_name = reader.qualifiedName().toString();
            if (!isXmlName(node->m_name))
                return refuse(QStringLiteral("an element name is not an XML name"));
            const QXmlStreamAttributes attributes = reader.attributes();
            if (attributes.size() > limits.maxAttributesPerElement)
                return refuse(QStringLiteral("an element has more attributes than the limit"));
            node->m_attributes.reserve(attributes.size());
            for (const QXmlStreamAttribute &attribute : attributes) {
                // Qt 6.4 takes control characters at the end of an attribute name.
                if (!isXmlName(attribute.qualifiedName()) || !takeText(attribute.value().size(), attribute.value().size()))
                    return refuse(QStringLiteral("an attribute name is not an XML name, or a text is over the limit"));
                node->m_attributes.append({attribute.qualifiedName().toString(), attribute.value().toString()});
            }
            if (open.isEmpty()) {
                if (root)
                    return refuse(QStringLiteral("the document has more than one root element"));
                root = node;
            } else {
                // The new element's own flag is pushed further down, so last() is still its parent
                // here.
                hasElementChild.last() = true;
                appendToOpen(node);
            }
            // Pushed only after root or the parent has taken the node, as the plain pointer would
            // not keep it alive.
            open.append(node.get());
            hasElementChild.append(false);
            break;
        }
        case QXmlStreamReader::EndElement: {
            if (open.isEmpty())
                return refuse(QStringLiteral("an end tag closes no element"));
            OLXMLNode *closed = open.takeLast();
            // Indentation between elements is layout, not content.
            if (hasElementChild.takeLast()) {
                // This waits for the end tag because whitespace before the first child element
                // cannot be judged earlier. An element with no child elements keeps a text of
                // blanks, and blanks in CDATA stay in either case.
                closed->m_children.removeIf(
                    [](const OLXMLNodePtr &child) { return child->m_kind == Kind::Text && isXmlWhitespace(child->m_data); });
            }
            break;
        }
        case QXmlStreamReader::Characters:
            // Characters outside the root are dropped and do not count against the text limits.
            if (open.isEmpty())
                break;
            if (reader.isCDATA()) {
                if (!takeText(reader.text().size(), reader.text().size()))
                    return refuse(kTextOverLimit);
                appendToOpen(cdataSection(reader.text().toString()));
            } else {
                // Adjacent character tokens (text around entity references) form one text.
                OLXMLNode *parent = open.last();
                // Only a text that is the last child is continued; a comment, CDATA section or
                // element in between starts a new one. For "a&amp;b" the pieces end up in one node
                // holding "a&b".
                if (!parent->m_children.isEmpty() && parent->m_children.last()->m_kind == Kind::Text) {
                    QString &data = parent->m_children.last()->m_data;
                    // The limit is tested before appending, so the stored text never grows past
                    // it.
                    if (!takeText(reader.text().size(), data.size() + reader.text().size()))
                        return refuse(kTextOverLimit);
                    data.append(reader.text());
                } else {
                    if (!takeText(reader.text().size(), reader.text().size()))
                        return refuse(kTextOverLimit);
                    appendToOpen(textNode(reader.text().toString()));
                }
            }
            break;
        case QXmlStreamReader::Comment:
            // Comments count against the total even outside the root, where they are not kept.
            if (!takeText(reader.text().size(), reader.text().size()))
                return refuse(kTextOverLimit);
            if (!open.isEmpty())
                appendToOpen(comment(reader.text().toString()));
            break;
        case QXmlStreamReader::ProcessingInstruction: {
            const qsizetype length = reader.processingInstructionData().size();
            if (!takeText(length, length))
                return refuse(kTextOverLimit);
            if (!open.isEmpty())
                appendToOpen(processingInstruction(reader.processingInstructionTarget().toString(),
                                                   reader.processingInstructionData().toString()));
            break;
        }
        default:
            // The declaration and unresolved entity references carry nothing the model reads.
            break;
        }
    }
    // The loop also ends when the reader meets an error, so this test must come before root is
    // returned; otherwise a document broken halfway would pass as a shorter one.
    if (reader.hasError())
        return refuse(QStringLiteral("the document is not well-formed: %1").arg(reader.errorString()));
    if (!root)
        return refuse(QStringLiteral("the document has no root element"));
    return root;
}

QString OLXMLNode::toXmlString() const
{
    QString out;
    write(out);
    return out;
}

QString OLXMLNode::documentString() const
{
    QString out;
    out.reserve(4096);
    // The declaration names UTF-8 but the result is a QString, so it must be encoded as UTF-8 when
    // it is turned into bytes.
    out.append(u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
    write(out);
    return out;
}

bool OLXMLNode::writesNothing() const
{
    // Follows the cases of write(), so a change to what one of them leaves out belongs in both.
    // Comments and CDATA sections write their delimiters even when empty.
    switch (m_kind) {
    case Kind::Element:
        if (!m_name.isEmpty())
            return !isXmlName(m_name);
        // Also true without children, so an empty nameless element writes nothing.
        return std::all_of(m_children.cbegin(), m_children.cend(),
                           [](const OLXMLNodePtr &child) { return child->writesNothing(); });
    case Kind::Text:
        return m_data.isEmpty();
    case Kind::ProcessingInstruction:
        return !isXmlName(m_name);
    default:
        return false;
    }
}

void OLXMLNode::write(QString &out) const
{
    switch (m_kind) {
    case Kind::Element: {
        // A nameless element (the base representation of an object that writes nothing of
        // its own) has no tag; its children stand in its place.
        const bool tagged = !m_name.isEmpty();
        // An element whose name XML cannot carry is left out with everything below it, unlike a
        // nameless one, whose children are still written.
        if (tagged && !isXmlName(m_name))
            break;
        if (tagged) {
            out.append(u'<');
            out.append(m_name);
            for (const OLXMLAttribute &attribute : m_attributes) {
                // Dropping characters from a name could make two attributes one, and the
                // document unreadable; a name XML cannot carry goes with its value.
                if (!isXmlName(attribute.name))
                    continue;
                out.append(u' ');
                out.append(attribute.name);
                out.append(u"=\"");
                appendEscaped(out, attribute.value, Escape::Attribute);
                out.append(u'"');
            }
            // Children that write nothing (nameless elements) leave the element empty, so
            // that it reads back to what it wrote.
            if (std::all_of(m_children.cbegin(), m_children.cend(),
                            [](const OLXMLNodePtr &child) { return child->writesNothing(); })) {
                out.append(u"/>");
                // Returns at once, as the tag is already closed and an end tag would have no
                // partner.
                return;
            }
            out.append(u'>');
        }
        for (const OLXMLNodePtr &child : m_children)
            child->write(out);
        if (tagged) {
            out.append(u"</");
            out.append(m_name);
            out.append(u'>');
        }
        break;
    }
    case Kind::Text:
        appendEscaped(out, m_data, Escape::Text);
        break;
    case Kind::CData:
        out.append(u"<![CDATA[");
        // The terminator is split over two sections: "a]]>b" is written as one section holding
        // "a]]" and a second holding ">b", so the joined text is unchanged.
        appendEscaped(out, safeDelimited(m_data, QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>")), Escape::Raw);
        out.append(u"]]>");
        break;
    case Kind::Comment:
        out.append(u"<!--");
        appendEscaped(out, safeComment(m_data), Escape::Raw);
        // A hyphen directly before the closing delimiter would make the comment malformed, so a
        // space is put between them.
        if (m_data.endsWith(u'-'))
            out.append(u' ');
        out.append(u"-->");
        break;
    case Kind::ProcessingInstruction:
        // Without a valid target there is no instruction to write, so its data is left out too.
        if (!isXmlName(m_name))
            break;
        out.append(u"<?");
        out.append(m_name);
        if (!m_data.isEmpty()) {
            out.append(u' ');
            // Instructions have no way to carry their terminator, so a space is put inside it.
            // Unlike the CDATA split, this changes the data that is read back.
            appendEscaped(out, safeDelimited(m_data, QStringLiteral("?>"), QStringLiteral("? >")), Escape::Raw);
        }
        out.append(u"?>");
        break;
    }
}
