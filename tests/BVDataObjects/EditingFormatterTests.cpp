/*
 * Checks which texts the limiting formatter accepts by length and by content rule, and that a line
 * edit keeps its old text when an edit is refused. The table tests hand whole candidate texts
 * straight to isPartialStringValid, while the last test goes through OLLimitingValidator with key
 * presses. The accepted decimal separator follows the default QLocale, so tests that depend on it
 * hold a LocaleScope while they use the formatter.
 */
#include "BVDataObjects/Utilities/OLLimitingFormatter.h"
#include "BVDataObjects/Utilities/OLLimitingValidator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Swaps the default locale for the length of one scope. QLocale::setDefault acts on the whole
// process, so a locale left in place would change the results of later tests.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_previous); }

private:
    // A default-constructed QLocale is the current default, and members are initialised before the
    // constructor body runs, so this captures the old locale before setDefault replaces it.
    QLocale m_previous;
};

// Types each character as a key press, the way a user would.
void type(QLineEdit &edit, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        // sendEvent delivers before it returns, so the event can live on the stack and each
        // character meets the text left by the one before.
        QApplication::sendEvent(&edit, &press);
    }
}

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

TEST(LimitingFormatter, LengthIsCountedInCharactersForEveryRule)
{
    const OLLimitingFormatterType types[] = {OLLimitingFormatterType::none, OLLimitingFormatterType::integer,
                                             OLLimitingFormatterType::numeric, OLLimitingFormatterType::serverSessionName};
    LocaleScope locale(kEnglish);
    for (OLLimitingFormatterType type : types) {
        OLLimitingFormatter formatter(20, type);
        // Sevens satisfy all four rules, so only the length decides here.
        EXPECT_TRUE(formatter.isPartialStringValid(QString(20, '7')));
        EXPECT_FALSE(formatter.isPartialStringValid(QString(21, '7')));
        EXPECT_TRUE(formatter.isPartialStringValid(""));
    }
    OLLimitingFormatter two(2, OLLimitingFormatterType::none);
    EXPECT_TRUE(two.isPartialStringValid(QString::fromUtf16(u"\U0001F600e\u0301"))); // two characters, four units
    EXPECT_FALSE(two.isPartialStringValid("abc"));
    // A negative limit leaves room for the empty text only.
    EXPECT_FALSE(OLLimitingFormatter(-1, OLLimitingFormatterType::none).isPartialStringValid("a"));
    EXPECT_TRUE(OLLimitingFormatter(-1, OLLimitingFormatterType::none).isPartialStringValid(""));

    const auto fromFile = OLLimitingFormatter::fromCoder();
    EXPECT_EQ(fromFile->maxLength(), 20);
    EXPECT_EQ(fromFile->decimalPlaces(), -1);
    // This text is exactly 20 characters long, and its colon would be refused under the session
    // name rule, so it shows both the limit and the absence of a content rule.
    EXPECT_TRUE(fromFile->isPartialStringValid("any text: <of> 20 ch"));
}

TEST(LimitingFormatter, ContentRules)
{
    struct Case {
        QLocale locale;
        OLLimitingFormatterType type;
        // -1 sets no limit on the decimals, as "3.14159265" shows, while 0 refuses "12.5".
        qint64 decimalPlaces;
        QString text;
        bool accepted;
    };
    using T = OLLimitingFormatterType;
    const Case cases[] = {
        {kEnglish, T::integer, -1, "123", true},
        {kEnglish, T::integer, -1, "12a", false},
        {kEnglish, T::integer, -1, "-1", false},
        {kEnglish, T::integer, -1, "1.5", false},
        {kEnglish, T::integer, -1, "1 2", false},
        {kEnglish, T::integer, -1, QString::fromUtf16(u"\u0661\u0662"), true},
        {kEnglish, T::numeric, 2, "12.34", true},
        {kEnglish, T::numeric, 2, "12.345", false},
        {kEnglish, T::numeric, 2, "abc", false},
        {kEnglish, T::numeric, 2, "12a", false},
        {kEnglish, T::numeric, 2, "-", false},
        {kEnglish, T::numeric, 2, "-1", true},
        {kEnglish, T::numeric, 2, " 1.5 ", true},
        {kEnglish, T::numeric, -1, "3.14159265", true},
        {kEnglish, T::numeric, 0, "12", true},
        {kEnglish, T::numeric, 0, "12.5", false},
        {kEnglish, T::numeric, 1, "12,5", false},
        {kGerman, T::numeric, 2, "12,34", true},
        {kGerman, T::numeric, 2, "12,345", false},
        {kGerman, T::numeric, 2, "12.34", false},
        {kEnglish, T::serverSessionName, -1, "Week 1 Quiz", true},
        {kEnglish, T::serverSessionName, -1, "Quiz: Week 1", false},
        {kEnglish, T::serverSessionName, -1, "A/B", false},
        {kEnglish, T::serverSessionName, -1, "50%", false},
        {kEnglish, T::serverSessionName, -1, "Tom's", false},
        {kEnglish, T::serverSessionName, -1, QString::fromUtf16(u"Tom\u2018s"), false},
        {kEnglish, T::serverSessionName, -1, QString::fromUtf16(u"Tom\u2019s"), true},
        {kEnglish, T::serverSessionName, -1, "a@b", false},
        {kEnglish, T::serverSessionName, -1, "back\\slash", false},
        {kEnglish, T::none, -1, "<anything & all>", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " '" + c.text.toStdString() + "'");
        LocaleScope locale(c.locale);
        OLLimitingFormatter formatter(40, c.type);
        formatter.setDecimalPlaces(c.decimalPlaces);
        // Starting from a stale value proves that the formatter writes the replacement in both
        // outcomes: the text itself when accepted, nullopt when refused.
        std::optional<QString> replacement = QStringLiteral("stale");
        EXPECT_EQ(formatter.isPartialStringValid(c.text, &replacement), c.accepted);
        EXPECT_EQ(replacement, c.accepted ? std::optional<QString>(c.text) : std::nullopt);
    }
}

TEST(LimitingFormatter, ObjectValueIsTheText)
{
    // The conversions work on text alone and don't apply the integer rule: a numeric variant gives
    // nullopt, and "abc" comes back as a value.
    OLLimitingFormatter formatter(5, OLLimitingFormatterType::integer);
    EXPECT_EQ(formatter.stringFor(QVariant(QStringLiteral("12"))), "12");
    EXPECT_EQ(formatter.stringFor(QVariant(12)), std::nullopt);
    QVariant value;
    EXPECT_TRUE(formatter.getObjectValue(value, "abc"));
    EXPECT_EQ(value, QVariant(QStringLiteral("abc")));
}

TEST(LimitingFormatter, ALineEditKeepsItsTextWhenAnEditIsRefused)
{
    LocaleScope locale(kEnglish);
    auto formatter = std::make_shared<OLLimitingFormatter>(4, OLLimitingFormatterType::numeric);
    formatter->setDecimalPlaces(1);
    QLineEdit edit;
    // setValidator doesn't take ownership, so the edit is passed as parent to delete the
    // validator. The formatter stays shared with the test, which changes it later.
    edit.setValidator(new OLLimitingValidator(formatter, &edit));
    // "1", "1." and "1.2" pass with one decimal place; "1.25" would have two, so the 5 is dropped.
    type(edit, "1.25");
    EXPECT_EQ(edit.text(), "1.2");
    type(edit, "x");
    EXPECT_EQ(edit.text(), "1.2");
    formatter->setDecimalPlaces(2); // the next edit uses the new setting
    type(edit, "5");
    EXPECT_EQ(edit.text(), "1.25");
    type(edit, "9");
    EXPECT_EQ(edit.text(), "1.25"); // five characters would be too long
}

} // namespace
