#pragma once

#include "BVDataObjects/Utilities/OLJsonValue.h"

#include <QString>

#include <memory>
#include <optional>

// One row of a question's results: a label, an optional bullet, a count and whether the
// row stands for a correct answer.
class OLResult {
public:
    OLResult() = default;
    OLResult(const QString &name, qint64 count, bool correct);
    OLResult(const QString &name, const std::optional<QString> &bullet, qint64 count, bool correct);
    OLResult(const OLResult &) = delete;
    OLResult &operator=(const OLResult &) = delete;
    virtual ~OLResult();

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    void setName(QString &&name) { m_name = std::move(name); }
    const std::optional<QString> &bullet() const { return m_bullet; }
    void setBullet(const std::optional<QString> &bullet) { m_bullet = bullet; }
    qint64 count() const { return m_count; }
    void setCount(qint64 count) { m_count = count; }
    bool isCorrect() const { return m_isCorrect; }
    void setIsCorrect(bool correct) { m_isCorrect = correct; }

    virtual std::shared_ptr<OLResult> copy() const;

    // {"name", "bullet" (only when set), "count", "isCorrect"}; decoding requires "name",
    // "count" and "isCorrect" and gives null otherwise.
    static std::shared_ptr<OLResult> fromJson(const OLJsonValue &json);
    OLJsonValue toJson() const;

private:
    QString m_name;
    std::optional<QString> m_bullet;
    qint64 m_count = 0;
    bool m_isCorrect = false;
};
