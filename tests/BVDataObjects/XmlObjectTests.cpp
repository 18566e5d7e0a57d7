/*
 * Checks the XML object layer from both ends: value conversions and whole-document round trips
 * through a small sample object, then the node parser called directly. A round trip starts in
 * fromXmlString, which yields an object even for unusable text, passes through the sample's node
 * constructor, and leaves again through xmlRepresentation and xmlString. A field read but not
 * written, or the reverse, therefore shows up as a difference in text. The parser tests mostly ask
 * whether parseDocument returns a node or null. The tests share one constant, the expected
 * declaration, and otherwise build their own input.
 */
#include "BVDataObjects/DataObjects/XML/OLXMLObject.h"

#include "PointLocaleScope.h"

#include <gtest/gtest.h>

namespace {

// A reader and writer of one element, "thing", with one known child "name"; everything
// else is kept and written back after it.
class Thing : public OLXMLObject {
public:
    Thing() = default;
    explicit Thing(const OLXMLNodePtr &node) : OLXMLObject(node)
    {
        // Returning here leaves name at its initializer, which has already run when the
        // constructor body starts. That is how a foreign root ends up as a default object.
        if (!node->isElement() || !node->nameIs(QStringLiteral("thing")))
            return;
        // Comments, text and processing instructions fail the element test and are kept with the
        // unknown elements. If name occurs twice, the later one overwrites the earlier and neither
        // is kept.
        for (const OLXMLNodePtr &child : node->childNodes()) {
            if (child->isElement() && child->nameIs(QStringLiteral("name")))
                name = child->text();
            else
                storeUnknownElement(child, QStringLiteral("thing"));
        }
    }
    // Builds a new tree on each call. The kept children are added last, so an unknown element that
    // stood before name moves behind it on the first write; later round trips keep that order.
    OLXMLNodePtr xmlRepresentation() const override
    {
        OLXMLNodePtr element = OLXMLNode::element(QStringLiteral("thing"));
        element->appendChild(OLXMLNode::element(QStringLiteral("name"), name));
        addUnknownElements(element);
        return element;
    }
    QString name = QStringLiteral("default");

protected:
    // The static_cast in copyFields relies on the target being a Thing, so both overrides have to
    // name the same type.
    std::shared_ptr<OLXMLObject> makeEmpty() const override { return std::make_shared<Thing>(); }
    void copyFields(OLXMLObject &target) const override
    {
        // The base class holds the children stored by storeUnknownElement; without this call a
        // copy would write out name alone.
        OLXMLObject::copyFields(target);
        static_cast<Thing &>(target).name = name;
    }
};

// Expected verbatim at the start of a written document, with no line break between it and the
// root.
const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");

} // namespace

// The whole text is compared without trimming, and number forms do not count. Unreadable text
// gives false and no error, so a caller cannot tell it from a written False.
TEST(XmlValueForms, BooleansAreTrueOnlyForTrueInAnyCase)
{
    const std::pair<const char *, bool> cases[] = {
        {"True", true}, {"true", true},   {"TRUE", true},   {"tRuE", true}, {"1", false},
        {"", false},    {" True", false}, {"Truee", false}, {"yes", false}, {"False", false},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(OLXMLObject::boolValue(QString::fromUtf8(text)), expected) << text;
}

// The optional result keeps refused text apart from a real zero. Both ends of the qint64 range are
// accepted, while 9223372036854775808, one past the top, gives nullopt and not a wrapped number.
// The Arabic digit is a digit to Unicode, so a general digit test would let it through.
TEST(XmlValueForms, IntegersAreASignAndASCIIDigitsOnly)
{
    const std::pair<const char *, std::optional<qint64>> cases[] = {
        {"7", 7},
        {"+7", 7},
        {"-3", -3},
        {"007", 7},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"9223372036854775808", std::nullopt},
        {" 7", std::nullopt},
        {"7 ", std::nullopt},
        {"7.0", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"\xd9\xa3", std::nullopt}, // ARABIC-INDIC DIGIT THREE
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(OLXMLObject::integerValue(QString::fromUtf8(text)), expected) << text;
}

TEST(XmlValueForms, DecimalsWrittenInADecimalCommaLocaleReadBack)
{
    for (const QLocale &locale : {PointLocaleScope::english(), PointLocaleScope::german()}) {
        // Declared inside the loop, so it is destroyed before the next locale is set.
        PointLocaleScope scope(locale);
        // None of these values needs more than the four decimals asked for, which is why the
        // double read back can be compared exactly. A value with more decimals would not fit this
        // test.
        for (double value : {2.5, -0.125, 1234.5678, 0.0}) {
            const QString text = OLXMLObject::decimalString(value, 4);
            EXPECT_EQ(OLXMLObject::decimalValue(text, 4), value) << text.toStdString();
        }
        // A document written under a point locale stays readable.
        EXPECT_EQ(OLXMLObject::decimalValue(QStringLiteral("2.5"), 2), 2.5);
        EXPECT_EQ(OLXMLObject::decimalValue(QStringLiteral("abc"), 2), std::nullopt);
        EXPECT_EQ(OLXMLObject::decimalValue(QString(), 2), std::nullopt);
    }
    PointLocaleScope german(PointLocaleScope::german());
    // The second argument is an upper bound and not a fixed width: 2.5 with two places gives 2,5
    // and not 2,50.
    EXPECT_EQ(OLXMLObject::decimalString(2.5, 2), QStringLiteral("2,5"));
}

// The texts are empty, plain, unclosed, double-rooted and mismatched. In the double-rooted one the
// first element is complete and holds the name x, yet nothing of it may be taken over: an error
// late in the text discards what was read before it.
TEST(XmlObject, TextThatIsNoDocumentGivesTheDefaults)
{
    for (const char *text : {"", "not xml", "<thing>", "<thing><name>x</name></thing><thing/>", "<a></b>"}) {
        auto thing = OLXMLObject::fromXmlString<Thing>(QString::fromUtf8(text));
        EXPECT_EQ(thing->name, QStringLiteral("default")) << text;
        EXPECT_EQ(thing->xmlString(), kDeclaration + QStringLiteral("<thing><name>default</name></thing>")) << text;
    }
    // A text with an unpaired surrogate has no UTF-8 form.
    QString broken = QStringLiteral("<thing><name>x</name></thing>");
    // Position 13 is just behind the opening tags, 7 characters for thing and 6 for name, so the
    // lone surrogate lands in the text and not in a tag.
    broken.insert(13, QChar(0xD800));
    EXPECT_EQ(OLXMLObject::fromXmlString<Thing>(broken)->name, QStringLiteral("default"));
    // A root of another name is not read and not kept.
    auto other = OLXMLObject::fromXmlString<Thing>(QStringLiteral("<other><name>x</name><y/></other>"));
    EXPECT_EQ(other->name, QStringLiteral("default"));
    EXPECT_EQ(other->xmlString(), kDeclaration + QStringLiteral("<thing><name>default</name></thing>"));
}

TEST(XmlObject, WritesAStandaloneDeclarationAndSelfClosingEmptyElements)
{
    Thing thing;
    // An emptied name is still written as an element. Were it left out, reading would bring back
    // "default" instead of the empty text.
    thing.name.clear();
    EXPECT_EQ(thing.xmlString(), kDeclaration + QStringLiteral("<thing><name/></thing>"));
    EXPECT_EQ(thing.xmlData(), thing.xmlString().toUtf8());
    // A nameless element (the base representation) writes nothing, so its parent stays empty.
    OLXMLNodePtr parent = OLXMLNode::element(QStringLiteral("shapes"));
    parent->appendChild(OLXMLObject().xmlRepresentation());
    EXPECT_EQ(parent->toXmlString(), QStringLiteral("<shapes/>"));
}

TEST(XmlObject, UnknownChildrenComeBackUnchangedInOrderAfterKnownOnes)
{
    // The attributes are out of alphabetical order and the CDATA section sits beside plain text,
    // so sorting the attributes or turning the section into escaped text would show. The element z
    // stands before name to make the reordering visible.
    const QString body =
        QStringLiteral("<thing><z b=\"2\" a=\"1\" left=\"x\" top=\"y\"><deep c=\"3\">t<![CDATA[<raw>]]></deep></z>"
                       "<name>n</name><!-- note --><y/><?pi data?></thing>");
    auto thing = OLXMLObject::fromXmlString<Thing>(kDeclaration + body);
    EXPECT_EQ(thing->name, QStringLiteral("n"));
    const QString expected =
        QStringLiteral("<thing><name>n</name><z b=\"2\" a=\"1\" left=\"x\" top=\"y\"><deep c=\"3\">t<![CDATA[<raw>]]></deep></z>"
                       "<!-- note --><y/><?pi data?></thing>");
    EXPECT_EQ(thing->xmlString(), kDeclaration + expected);
    // Every write carries them, and so does a copy and its writes.
    EXPECT_EQ(thing->xmlString(), kDeclaration + expected);
    auto copy = std::static_pointer_cast<Thing>(thing->copy());
    EXPECT_EQ(copy->name, QStringLiteral("n"));
    EXPECT_EQ(copy->xmlString(), kDeclaration + expected);
    // A written tree is the caller's: changing it leaves the kept children alone.
    thing->xmlRepresentation()->childNodes().at(1)->setName(QStringLiteral("changed"));
    // Index 1 is z, because name is child 0 and the kept children follow. The copy is checked too,
    // since it could share nodes with the original.
    EXPECT_EQ(copy->xmlString(), kDeclaration + expected);
    EXPECT_EQ(thing->xmlString(), kDeclaration + expected);
}

TEST(XmlObject, TextsSurviveEscapingAndWhitespace)
{
    // Several of these change if written raw. An XML reader turns a carriage return plus line feed
    // into a single line feed, for one, so the writer has to escape the carriage return for it to
    // come back.
    const QString texts[] = {
        QStringLiteral("a & b < c > d \" e ' f"),       QStringLiteral(" "),
        QStringLiteral("  two leading, one trailing "), QStringLiteral("line\nbreak\r\nand\ttab"),
        QStringLiteral("]]> and &amp; literally"),      QString::fromUtf8("caf\xc3\xa9 \xf0\x9f\x98\x80"),
    };
    for (const QString &text : texts) {
        Thing thing;
        thing.name = text;
        auto read = OLXMLObject::fromXmlString<Thing>(thing.xmlString());
        EXPECT_EQ(read->name, text) << text.toStdString();
    }
    // Characters XML cannot carry are left out rather than making the document unreadable.
    Thing thing;
    // Five UTF-16 units go in and two come out: both control characters and the low surrogate
    // without a partner are dropped.
    thing.name = QStringLiteral("a") + QChar(0x0B) + QChar(0x01) + QStringLiteral("b") + QChar(0xDC00);
    EXPECT_EQ(OLXMLObject::fromXmlString<Thing>(thing.xmlString())->name, QStringLiteral("ab"));
}

TEST(XmlObject, TextContentIsTheTextInsideAnElementOnly)
{
    // Text is gathered through nested elements, so a<b>c</b> gives "ac", and CDATA counts as text.
    // Comments and processing instructions add nothing and do not split the text around them.
    const struct {
        const char *name;
        const char *text;
    } cases[] = {
        {"<!--note-->", ""}, {"<?target data?>", ""}, {"a<!--note-->b", "ab"}, {"a<b>c</b>", "ac"}, {"<![CDATA[x<y]]>", "x<y"},
    };
    for (const auto &c : cases) {
        const QString document = QStringLiteral("<thing><name>%1</name></thing>").arg(QString::fromUtf8(c.name));
        EXPECT_EQ(OLXMLObject::fromXmlString<Thing>(document)->name, QString::fromUtf8(c.text)) << c.name;
    }
}

// The whitespace is dropped inside the kept extra element as well. A name of a single space must
// still survive its round trip, so a change to the whitespace rule has to satisfy both tests.
TEST(XmlObject, IndentationBetweenElementsIsNotContent)
{
    auto thing = OLXMLObject::fromXmlString<Thing>(
        QStringLiteral("<?xml version=\"1.0\"?>\n<thing>\n  <name>n</name>\n  <extra>\n    <x/>\n  </extra>\n</thing>\n"));
    EXPECT_EQ(thing->name, QStringLiteral("n"));
    EXPECT_EQ(thing->xmlString(), kDeclaration + QStringLiteral("<thing><name>n</name><extra><x/></extra></thing>"));
}

TEST(XmlNode, HostileDocumentsAreRefusedWithoutACrash)
{
    // Deep nesting, an entity bomb, an external entity and a huge attribute list.
    QByteArray deep;
    // Handling each level with its own stack frame could exhaust the stack at this depth.
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    EXPECT_FALSE(OLXMLNode::parseDocument(deep));
    const QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">"
                            "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                            "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                            "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]><r>&f;&f;&f;&f;&f;</r>";
    const OLXMLNodePtr bombRoot = OLXMLNode::parseDocument(bomb);
    if (bombRoot) {
        EXPECT_LT(bombRoot->text().size(), 10'000'000);
    }
    const QByteArray external = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                                "<r>&x;</r>";
    // A refusal passes as well as a read; the test fails only if the contents of the file turn up
    // in the text.
    if (const OLXMLNodePtr root = OLXMLNode::parseDocument(external)) {
        EXPECT_FALSE(root->text().contains(QStringLiteral("root:")));
    }
    // One element with 200,000 attributes stalls Qt's reader for minutes: it is refused first.
    QByteArray attributes = "<r";
    // The names a0 to a199999 all differ, so duplicate attributes are not a reason for the
    // refusal.
    for (int i = 0; i < 200000; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"v\"";
    attributes += "/>";
    EXPECT_FALSE(OLXMLNode::parseDocument(attributes));
}

TEST(XmlNode, LimitsAreCheckedBeforeAndWhileReading)
{
    OLXMLLimits limits;
    limits.maxDocumentBytes = 200;
    limits.maxAttributesPerElement = 3;
    limits.maxTextLength = 16;
    limits.maxTotalTextLength = 40;
    // Exactly maxTextLength characters: accepted as it stands, refused with one more t.
    const QByteArray full(16, 't');
    // The sums behind some cases: 49 empty elements make 3 + 49 * 4 + 4 = 203 bytes, over 200.
    // Fifteen t and two references make 17 characters after decoding, over 16. An attribute value
    // and two texts make 16 + 16 + 9 = 41, over 40, so attribute values count towards the total.
    const struct {
        const char *name;
        QByteArray document;
        bool read;
    } cases[] = {
        {"at every limit", "<r a=\"1\" b=\"2\" c=\"3\">" + full + "</r>", true},
        {"over the document size", "<r>" + QByteArray("<s/>").repeated(49) + "</r>", false},
        {"one attribute too many", "<r a=\"1\" b=\"2\" c=\"3\" d=\"4\"/>", false},
        {"too many on a nested element", "<r><s a=\"1\" b=\"2\" c=\"3\" d=\"4\"/></r>", false},
        // What looks like attributes inside values, comments and CDATA is not.
        {"markup in values", "<r a=\"x=y>z\" b='=\"=' c=\"3\"/>", true},
        {"markup in comments and CDATA", "<r><!--<x a=b=c=d=>--><![CDATA[<y a=b=c=d=>]]></r>", true},
        // A document type declaration, however small, is refused: question lists have none.
        {"a document type", "<!DOCTYPE r [<!-- ' --><!ATTLIST r a CDATA \"=== >\">]><r/>", false},
        {"a text over the limit", "<r>" + full + "t</r>", false},
        {"a text over the limit through references", "<r>" + QByteArray(15, 't') + "&amp;&amp;</r>", false},
        {"an attribute value over the limit", "<r a=\"" + full + "t\"/>", false},
        {"a CDATA section over the limit", "<r><![CDATA[" + full + "t]]></r>", false},
        {"a comment over the limit", "<r><!--" + full + "t--></r>", false},
        {"all texts over the total", "<r a=\"" + full + "\"><s>" + full + "</s><s>" + QByteArray(9, 't') + "</s></r>", false},
        {"expanded entities over the total",
         "<!DOCTYPE r [<!ENTITY e \"eeeeeeeeeeeeeee\">]><r><s>&e;</s><s>&e;</s><s>&e;</s></r>", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Only null or not null is compared, which does not tell which limit refused a document. A
        // new case should stay within the other limits.
        EXPECT_EQ(OLXMLNode::parseDocument(c.document, limits) != nullptr, c.read) << c.document.toStdString();
    }
    // Through the model, a document over the default size is no document.
    const QString huge = QStringLiteral("<thing><name>") + QString(OLXMLLimits().maxDocumentBytes, QLatin1Char('n'))
                         + QStringLiteral("</name></thing>");
    // The name alone fills the allowed size, so the tags around it push the document over.
    EXPECT_EQ(OLXMLObject::fromXmlString<Thing>(huge)->name, QStringLiteral("default"));
}

TEST(XmlNode, NamesAreXmlNamesOrTheDocumentIsRefused)
{
    // U+00B7 is allowed inside a name but not as its first character, hence one case of each. That
    // literal is split because a hex escape would otherwise take the following a as another digit.
    const struct {
        QString name;
        bool valid;
    } names[] = {
        {QStringLiteral("a"), true},
        {QStringLiteral("_x:y.z-1"), true},
        {QString::fromUtf8("caf\xc3\xa9\xc2\xb7"), true},
        {QString::fromUtf8("\xf0\x90\x80\x80"), true}, // U+10000, a surrogate pair
        {QString(), false},
        {QStringLiteral("1a"), false},
        {QString::fromUtf8("\xc2\xb7"
                           "a"),
         false},
        {QStringLiteral("a b"), false},
        {QStringLiteral("b") + QChar(0x01), false},
        {QStringLiteral("b") + QChar(0x7F), false},
        {QStringLiteral("b") + QChar(0x80), false},
        {QStringLiteral("b") + QChar(0xD800), false},
    };
    for (const auto &n : names) {
        SCOPED_TRACE(n.name.toStdString());
        // The same names go through the predicate and, as attribute names, through the parser; the
        // two have to agree.
        EXPECT_EQ(OLXMLNode::isXmlName(n.name), n.valid);
        // Qt's reader lets some bad attribute names through; ours does not.
        const QByteArray document = "<r " + n.name.toUtf8() + "=\"1\"/>";
        EXPECT_EQ(OLXMLNode::parseDocument(document) != nullptr, n.valid);
    }
    // A name that only code can make is left out whole on writing, never cut down to
    // another attribute's name.
    OLXMLNodePtr element = OLXMLNode::element(QStringLiteral("r"));
    element->setAttribute(QStringLiteral("b") + QChar(0x01), QStringLiteral("1"));
    element->setAttribute(QStringLiteral("b"), QStringLiteral("2"));
    element->appendChild(OLXMLNode::element(QStringLiteral("bad name"), QStringLiteral("x")));
    // The child with a space in its name disappears together with its text, so r is left empty and
    // closes itself.
    EXPECT_EQ(element->toXmlString(), QStringLiteral("<r b=\"2\"/>"));
}
