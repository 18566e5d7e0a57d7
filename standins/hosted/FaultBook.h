#pragma once

#include "FaultRule.h"

#include <QJsonArray>

#include <optional>
#include <vector>

// The scripted faults, tried in the order they were added.
class FaultBook {
public:
    int add(FaultRule rule);
    // The first live rule matching the request, with one of its uses taken.
    std::optional<FaultRule> take(const QString &service, const HttpRequest &request);
    void clear() { m_rules.clear(); }
    QJsonArray toJson() const;

private:
    std::vector<FaultRule> m_rules;
    int m_nextId = 1;
};
