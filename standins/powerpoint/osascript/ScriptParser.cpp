/*
 * Recognizes a fixed set of AppleScript texts and turns the one that matches into a JSON request
 * with an "op" and its arguments. It is no general AppleScript parser: each form spells out its
 * script literally, spaces and line breaks included, and reads values only at the variable places.
 * parse hands every form a fresh Cursor over the same text, and the first form that matches
 * through to the end wins. A form fills in the operation only after the whole text has matched, so
 * a partial match never yields a request.
 */
#include "osascript/ScriptParser.h"

#include <QJsonArray>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

namespace ScriptParser {

namespace {

// Reads the script strictly left to right and never backs up, so a form that failed midway leaves
// its cursor unusable for another form. Failures are reported through return values, while the
// reason stays in the cursor.
class Cursor {
public:
    explicit Cursor(const QString &text) : m_text(text) {}

    bool literal(const QString &expected)
    {
        // The comparison is exact and case-sensitive, with no skipping of blanks. On a mismatch
        // the position stays put, so the error names the place where the expected text should have
        // begun.
        if (!QStringView(m_text).mid(m_pos).startsWith(expected))
            return fail(QStringLiteral("expected \"%1\"").arg(expected));
        m_pos += expected.size();
        return true;
    }
    bool peek(const QString &expected) const { return QStringView(m_text).mid(m_pos).startsWith(expected); }

    // A string literal: backslash escapes only a backslash or a double quote.
    std::optional<QString> string()
    {
        if (!literal(QStringLiteral("\"")))
            return std::nullopt;
        QString value;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos++];
            if (c == QLatin1Char('"'))
                return value;
            if (c == QLatin1Char('\\')) {
                // A backslash as the very last character leaves the loop and is reported as an
                // unterminated string.
                if (m_pos >= m_text.size())
                    break;
                const QChar escaped = m_text[m_pos++];
                if (escaped != QLatin1Char('\\') && escaped != QLatin1Char('"')) {
                    fail(QStringLiteral("unexpected escape \\%1").arg(escaped));
                    return std::nullopt;
                }
                // Only the escaped character is kept, so a\"b in the script becomes a"b in the
                // value.
                value += escaped;
                continue;
            }
            value += c;
        }
        fail(QStringLiteral("unterminated string"));
        return std::nullopt;
    }

    std::optional<bool> boolean()
    {
        // Only the prefix is tested: "truest" yields true here, and the literal that the form
        // expects next rejects the "st".
        if (peek(QStringLiteral("true"))) {
            m_pos += 4;
            return true;
        }
        if (peek(QStringLiteral("false"))) {
            m_pos += 5;
            return false;
        }
        fail(QStringLiteral("expected true or false"));
        return std::nullopt;
    }

    // "{a, b, c, d}" of decimal numbers.
    std::optional<QJsonArray> numbers(int count)
    {
        if (!literal(QStringLiteral("{")))
            return std::nullopt;
        QJsonArray values;
        for (int i = 0; i < count; ++i) {
            if (i > 0 && !literal(QStringLiteral(", ")))
                return std::nullopt;
            const qsizetype start = m_pos;
            while (m_pos < m_text.size()
                   && (m_text[m_pos].isDigit() || m_text[m_pos] == QLatin1Char('.') || m_text[m_pos] == QLatin1Char('-')))
                ++m_pos;
            bool ok = false;
            const double value = m_text.mid(start, m_pos - start).toDouble(&ok);
            if (!ok) {
                fail(QStringLiteral("expected a number"));
                return std::nullopt;
            }
            values.append(value);
        }
        if (!literal(QStringLiteral("}")))
            return std::nullopt;
        return values;
    }

    // Succeeds only when nothing is left, not even a final newline; otherwise it also records the
    // error.
    bool atEnd() { return m_pos == m_text.size() || fail(QStringLiteral("unexpected text after the end")); }
    const QString &error() const { return m_error; }

private:
    bool fail(const QString &why)
    {
        // The first error is kept because later ones would only follow from it. Returning false
        // lets callers fail and record the reason in one expression.
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1 at character %2").arg(why).arg(m_pos);
        return false;
    }

    // A reference, not a copy: the script must outlive the cursor.
    const QString &m_text;
    qsizetype m_pos = 0;
    QString m_error;
};

// Tries one form; the cursor's error tells why it did not match.
using Form = std::function<std::optional<Parsed>(Cursor &)>;

// Reads the opening shared by all the forms and stores the application path in parsed. Callers use
// the returned optional only as a success flag and go on filling their own object.
std::optional<Parsed> tellHead(Cursor &c, Parsed &parsed)
{
    if (!c.literal(QStringLiteral("tell application ")))
        return std::nullopt;
    const auto application = c.string();
    if (!application)
        return std::nullopt;
    parsed.request.insert(QStringLiteral("application"), *application);
    return parsed;
}

std::optional<Parsed> macroCall(Cursor &c)
{
    Parsed p;
    if (!tellHead(c, p) || !c.literal(QStringLiteral("\nif it is running then\n run VB macro macro name ")))
        return std::nullopt;
    const auto name = c.string();
    if (!name)
        return std::nullopt;
    QJsonArray parameters;
    // The list is optional, and a call without it still gets an empty "parameters" array. Two
    // spaces before "list" are part of the expected text.
    if (c.peek(QStringLiteral("  list of parameters {"))) {
        c.literal(QStringLiteral("  list of parameters {"));
        do {
            // At least one string is required, so "{}" fails here. Items are separated by a bare
            // comma: {"a","b"} gives two parameters, but a space after the comma fails. Peeking
            // first lets the list end without recording an error.
            const auto parameter = c.string();
            if (!parameter)
                return std::nullopt;
            parameters.append(*parameter);
        } while (c.peek(QStringLiteral(",")) && c.literal(QStringLiteral(",")));
        if (!c.literal(QStringLiteral("}")))
            return std::nullopt;
        if (parameters.isEmpty())
            return std::nullopt;
    }
    if (!c.literal(QStringLiteral("\n end if\n end tell")) || !c.atEnd())
        return std::nullopt;
    p.request.insert(QStringLiteral("op"), QStringLiteral("macro"));
    p.request.insert(QStringLiteral("macro"), *name);
    p.request.insert(QStringLiteral("parameters"), parameters);
    return p;
}

std::optional<Parsed> registerRunning(Cursor &c)
{
    Parsed p;
    if (!tellHead(c, p) || !c.literal(QStringLiteral("\nset myAddIn to register add in ")))
        return std::nullopt;
    const auto addIn = c.string();
    // Switching loaded off and then on, with no activate, is what sets this text apart from the
    // launching registration. Both produce the same op, so "form" carries the difference.
    if (!addIn || !c.literal(QStringLiteral("\nset loaded of myAddIn to false\nset loaded of myAddIn to true\nend tell"))
        || !c.atEnd())
        return std::nullopt;
    p.request.insert(QStringLiteral("op"), QStringLiteral("registerAddIn"));
    p.request.insert(QStringLiteral("addIn"), *addIn);
    p.request.insert(QStringLiteral("form"), QStringLiteral("running"));
    // Without "if it is running" AppleScript would start PowerPoint for this script too.
    p.requiresRunning = false;
    p.launches = true;
    return p;
}

std::optional<Parsed> registerLaunching(Cursor &c)
{
    Parsed p;
    // The nested try blocks are matched word for word as one piece; nothing from them enters the
    // request. The add-in string is the only variable part after the application path.
    if (!tellHead(c, p)
        || !c.literal(QStringLiteral("\nset showGallery to false\ntry\nset showGallery to start up dialog\non error\ntry\n"
                                     "set showGallery to start up dialog\non error\nset showGallery to start up dialog\n"
                                     "end try\nend try\nset start up dialog to false\nset myAddIn to register add in ")))
        return std::nullopt;
    const auto addIn = c.string();
    if (!addIn || !c.literal(QStringLiteral("\nset loaded of myAddIn to true\nset start up dialog to false\nactivate\nend tell"))
        || !c.atEnd())
        return std::nullopt;
    p.request.insert(QStringLiteral("op"), QStringLiteral("registerAddIn"));
    p.request.insert(QStringLiteral("addIn"), *addIn);
    p.request.insert(QStringLiteral("form"), QStringLiteral("launching"));
    p.requiresRunning = false;
    p.launches = true;
    return p;
}

std::optional<Parsed> runSlideShow(Cursor &c)
{
    Parsed p;
    if (!tellHead(c, p)
        || !c.literal(QStringLiteral("\n set slideshowsettings to active presentation's slide show settings\n"
                                     " set show with presenter of slideshowsettings to ")))
        return std::nullopt;
    const auto presenter = c.boolean();
    // This tests whether a boolean was read, not its value: "false" is a valid answer and must
    // pass on to presenterView.
    if (!presenter || !c.literal(QStringLiteral("\n run slide show slideshowsettings\n end tell")) || !c.atEnd())
        return std::nullopt;
    p.request.insert(QStringLiteral("op"), QStringLiteral("runSlideShow"));
    p.request.insert(QStringLiteral("presenterView"), *presenter);
    // The script has no "if it is running" guard, so the request does not depend on PowerPoint
    // already running.
    p.requiresRunning = false;
    return p;
}

std::optional<Parsed> selectLastDocumentWindow(Cursor &c)
{
    Parsed p;
    if (!tellHead(c, p) || !c.literal(QStringLiteral("\nif it is running then\n select last document window\n end if\n end tell"))
        || !c.atEnd())
        return std::nullopt;
    p.request.insert(QStringLiteral("op"), QStringLiteral("selectLastDocumentWindow"));
    return p;
}

std::optional<Parsed> activate(Cursor &c)
{
    Parsed p;
    // The one-line "if" has no "end if", unlike the block used by the other guarded forms.
    if (!tellHead(c, p) || !c.literal(QStringLiteral("\nif it is running then activate\nend tell")) || !c.atEnd())
        return std::nullopt;
    p.request.insert(QStringLiteral("op"), QStringLiteral("activate"));
    return p;
}

std::optional<Parsed> setBounds(Cursor &c)
{
    Parsed p;
    if (!tellHead(c, p)
        || !c.literal(QStringLiteral("\nif it is running then\n if exists front document window then\n"
                                     "set bounds of front document window to ")))
        return std::nullopt;
    // Exactly four numbers must be there, separated by a comma and a space: "{0, 25, 800, 600}"
    // becomes the array [0, 25, 800, 600] in the same order.
    const auto bounds = c.numbers(4);
    if (!bounds || !c.literal(QStringLiteral("\nend if\nend if\nend tell")) || !c.atEnd())
        return std::nullopt;
    p.request.insert(QStringLiteral("op"), QStringLiteral("setBounds"));
    p.request.insert(QStringLiteral("bounds"), *bounds);
    return p;
}

std::optional<Parsed> readBounds(Cursor &c)
{
    Parsed p;
    // This form has a line before the tell block, so that text must be consumed before tellHead
    // can match. The request needs no arguments beyond the application.
    if (!c.literal(QStringLiteral("set presentationBounds to {}\n ")) || !tellHead(c, p)
        || !c.literal(QStringLiteral(
            "\n if it is running then\n set slideShowWindow to slide show window of active presentation\n"
            " if slideShowWindow is not equal to missing value then\n set xPos to left position of slideShowWindow\n"
            " set yPos to top of slideShowWindow\n set slideWidth to width of slideShowWindow\n"
            " set slideHeight to height of slideShowWindow\n set presentationBounds to {xPos, yPos, slideWidth, slideHeight}\n"
            " end if\n end if\nend tell\n return presentationBounds"))
        || !c.atEnd())
        return std::nullopt;
    p.request.insert(QStringLiteral("op"), QStringLiteral("readBounds"));
    return p;
}

} // namespace

Parsed parse(const QString &script)
{
    // macroCall has to stay first, because the failure message below presents the first recorded
    // error as that of the macro call. Otherwise the order is free, since no script can match two
    // forms in full.
    const QList<Form> forms{macroCall, registerRunning, registerLaunching, runSlideShow, selectLastDocumentWindow,
                            activate,  setBounds,       readBounds};
    QString firstError;
    for (const Form &form : forms) {
        Cursor cursor(script);
        if (auto parsed = form(cursor))
            return *parsed;
        // The form that got furthest explains best; the first error is good enough here.
        if (firstError.isEmpty())
            firstError = cursor.error();
    }
    // The position in the message is the macro form's, even when the script resembles another one.
    // A mistyped bounds-reading script, which starts with "set", is reported as failing at
    // character 0.
    Parsed failed;
    failed.error = QStringLiteral("the script is none of the known forms (macro call: %1)").arg(firstError);
    return failed;
}

} // namespace ScriptParser
