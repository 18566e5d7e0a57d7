/*
 * Shares helpers among the question model tests: a guard that swaps the shared question defaults
 * for one scope, readers that turn XML and JSON literals into parsed values, and converters that
 * load device responses and flatten results into comparable rows. The readers report bad input as
 * a nonfatal failure and still hand back a usable value, so the calling test runs on.
 */
#pragma once

#include "BVDataObjects/DataObjects/Questions/OLQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestionDefaults.h"
#include "BVDataObjects/DataObjects/XML/OLXMLNode.h"
#include "BVDataObjects/Utilities/OLJsonReader.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <memory>
#include <utility>

namespace modelkinds {

// Installs other shared question defaults for one test and puts the previous ones back.
class DefaultsScope {
public:
    explicit DefaultsScope(std::shared_ptr<OLQuestionDefaults> defaults) : m_previous(OLQuestionDefaults::sharedDefaults())
    {
        // m_previous is initialised before this body runs, so the old defaults are already held
        // when the new ones replace them. Nested scopes unwind in reverse order.
        OLQuestionDefaults::setSharedDefaults(std::move(defaults));
    }
    ~DefaultsScope() { OLQuestionDefaults::setSharedDefaults(m_previous); }
    DefaultsScope(const DefaultsScope &) = delete;
    DefaultsScope &operator=(const DefaultsScope &) = delete;

private:
    std::shared_ptr<OLQuestionDefaultsProtocol> m_previous;
};

inline OLXMLNodePtr parse(const QString &xml)
{
    OLXMLNodePtr node = OLXMLNode::parseDocument(xml.toUtf8());
    EXPECT_TRUE(node) << xml.toStdString();
    // A nameless element stands in for a failed parse, so callers can dereference the result
    // without a null check.
    return node ? node : OLXMLNode::element(QString());
}

inline OLJsonValue json(const char *text)
{
    const auto value = OLJsonReader::parse(QByteArray(text));
    EXPECT_TRUE(value) << text;
    return value.value_or(OLJsonValue());
}

// Responses keyed by device: {"d1", "text"}, …; a later entry for a device replaces it.
inline void addTextResponses(OLQuestion &question, const QList<std::pair<QString, QString>> &responses)
{
    for (const auto &[device, text] : responses)
        question.addResponse(device, text);
}

// Rows as (name, count, correct), in order.
struct Row {
    QString name;
    qint64 count;
    bool correct;
    bool operator==(const Row &other) const = default;
};

inline void PrintTo(const Row &row, std::ostream *os)
{
    *os << "(\"" << row.name.toStdString() << "\", " << row.count << ", " << (row.correct ? "correct" : "incorrect") << ")";
}

inline QList<Row> rows(const OLResults &results)
{
    QList<Row> list;
    for (const auto &result : results.results())
        list.append({result->name(), result->count(), result->isCorrect()});
    return list;
}

} // namespace modelkinds
