/*
 * Keeps the fault rules in a list where spent ones stay visible with 0 remaining.
 */
#include "FaultBook.h"

int FaultBook::add(FaultRule rule)
{
    rule.id = m_nextId++;
    m_rules.push_back(rule);
    return rule.id;
}

std::optional<FaultRule> FaultBook::take(const QString &service, const HttpRequest &request)
{
    for (auto &rule : m_rules) {
        if (!rule.matches(service, request))
            continue;
        // A count of -1 is left alone, so that rule keeps matching.
        if (rule.remaining > 0)
            --rule.remaining;
        return rule;
    }
    return std::nullopt;
}

QJsonArray FaultBook::toJson() const
{
    QJsonArray list;
    for (const auto &rule : m_rules)
        list.append(rule.toJson());
    return list;
}
