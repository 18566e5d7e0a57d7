#pragma once

#include <QString>
#include <QStringView>

#include <functional>

// Splits one text frame of the session channel into its messages: each is written as
// its length in characters (extended grapheme clusters), "|", and exactly that many
// characters of JSON. One linear pass; nothing in a frame continues into the next.
class OLAtmosphereFrameParser {
public:
    using MessageHandler = std::function<void(const QString &message)>;
    // The rest of a frame that cannot be split further (no "|", or a length prefix
    // that is not a non-negative decimal number).
    using DiscardHandler = std::function<void(const QString &rest)>;

    static void parse(const QString &frame, const MessageHandler &onMessage, const DiscardHandler &onDiscard);

    // The end (in UTF-16 units) of count grapheme clusters of text starting at from,
    // or text.size() when fewer remain.
    static qsizetype advanceCharacters(const QString &text, qsizetype from, qsizetype count);
};
