#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <memory>

class OLXMLNode;
using OLXMLNodePtr = std::shared_ptr<OLXMLNode>;

struct OLXMLAttribute {
    QString name;
    QString value;
};

// Bounds on a document that comes from outside (a presentation, a file), checked before
// or while it is read, so that hostile input is refused before it costs minutes or
// memory out of proportion to its size.
struct OLXMLLimits {
    qsizetype maxDocumentBytes = qsizetype(16) << 20;
    // Question elements carry at most four; Qt's reader compares each attribute with
    // every earlier one, so a start tag with very many of them stalls it.
    int maxAttributesPerElement = 64;
    // Characters in one text, CDATA section, comment, instruction or attribute value.
    qsizetype maxTextLength = qsizetype(4) << 20;
    // Characters in all of them together: entity references can expand a small document.
    qsizetype maxTotalTextLength = qsizetype(16) << 20;
};

// One node of an XML tree: an element (with attributes kept in the order given or read),
// a text, a CDATA section, a comment or a processing instruction.
//
// The question-list documents are written byte for byte in a fixed order, which Qt's DOM
// cannot do (it keeps attributes in a hash), so the model uses this small tree instead.
// Nodes have reference semantics and no parent link: a node appended to two elements is
// shared by both, so a writer that hands out kept nodes appends a clone().
class OLXMLNode {
public:
    enum class Kind { Element, Text, CData, Comment, ProcessingInstruction };

    // An element; a non-empty text becomes its one text child.
    static OLXMLNodePtr element(const QString &name, const QString &text = QString());
    static OLXMLNodePtr textNode(const QString &text);
    static OLXMLNodePtr cdataSection(const QString &text);
    static OLXMLNodePtr comment(const QString &text);
    static OLXMLNodePtr processingInstruction(const QString &target, const QString &data);

    Kind kind() const { return m_kind; }
    bool isElement() const { return m_kind == Kind::Element; }

    // The element's name or the instruction's target; "" for texts and comments (and for
    // the nameless element a reader starts from).
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    bool hasName() const { return !m_name.isEmpty(); }
    // Case-insensitive test of the name, as every reader of the question XML compares names.
    bool nameIs(const QString &name) const;

    // The character data of a text, CDATA section, comment or processing instruction.
    const QString &data() const { return m_data; }
    // The text content: for an element every text and CDATA inside it, nested elements
    // included, in document order; for the other kinds their data.
    QString text() const;

    const QList<OLXMLAttribute> &attributes() const { return m_attributes; }
    // Replaces the value of an attribute of that exact name, else appends the attribute.
    void setAttribute(const QString &name, const QString &value);
    // The value of the first attribute of that name (compared without regard to case).
    QString attribute(const QString &name, const QString &defaultValue = QString()) const;
    bool hasAttribute(const QString &name) const;

    const QList<OLXMLNodePtr> &childNodes() const { return m_children; }
    bool hasChildNodes() const { return !m_children.isEmpty(); }
    void appendChild(const OLXMLNodePtr &child);
    // The element children, in order.
    QList<OLXMLNodePtr> childElements() const;

    // A deep copy of the node and its subtree.
    OLXMLNodePtr clone() const;

    // Parses a whole document. Gives its root element, or null when the bytes are not a
    // well-formed document, nest deeper than kMaxDepth, go past a limit, or hold an
    // element or attribute name that is not an XML name (Qt's reader lets some through,
    // and such a name could not be written back). Whitespace-only texts between elements
    // are dropped; a whitespace-only text that is an element's whole content is kept.
    // A document type declaration is refused before reading. On refusal, error (when
    // given) says why.
    static OLXMLNodePtr parseDocument(const QByteArray &bytes, const OLXMLLimits &limits = OLXMLLimits(),
                                      QString *error = nullptr);

    // True when the text is a name under XML 1.0 (fifth edition).
    static bool isXmlName(QStringView name);

    // The node as XML text without a declaration; compact empty elements, nothing added
    // between nodes. Characters that XML 1.0 cannot carry are left out of texts; an
    // attribute or element whose name is no XML name (only code can make one, as reading
    // refuses them) is left out whole, so the document always reads back.
    QString toXmlString() const;
    // A standalone UTF-8 document around this element:
    // <?xml version="1.0" encoding="UTF-8" standalone="yes"?> followed by the element.
    QString documentString() const;

    static constexpr int kMaxDepth = 512;

private:
    // Lets make_shared reach the constructor while nobody else can.
    struct Key {
        explicit Key() = default;
    };

public:
    OLXMLNode(Key, Kind kind) : m_kind(kind) {}

private:
    static OLXMLNodePtr make(Kind kind) { return std::make_shared<OLXMLNode>(Key(), kind); }
    void appendText(QString &out) const;
    bool writesNothing() const;
    void write(QString &out) const;

    Kind m_kind;
    QString m_name;
    QString m_data;
    QList<OLXMLAttribute> m_attributes;
    QList<OLXMLNodePtr> m_children;
};
