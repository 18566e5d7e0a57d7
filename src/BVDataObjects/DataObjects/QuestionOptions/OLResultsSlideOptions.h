#pragma once

#include "BVDataObjects/Utilities/OLJsonValue.h"

#include <QString>

#include <memory>

// The options record of a results slide: its primary source, as JSON {"primarySource"}.
class OLResultsSlideOptions {
public:
    explicit OLResultsSlideOptions(const QString &primarySource) : m_primarySource(primarySource) {}
    OLResultsSlideOptions(const OLResultsSlideOptions &) = delete;
    OLResultsSlideOptions &operator=(const OLResultsSlideOptions &) = delete;
    virtual ~OLResultsSlideOptions();

    // Null unless the value is an object whose "primarySource" is a text.
    static std::shared_ptr<OLResultsSlideOptions> fromJson(const OLJsonValue &json);
    virtual OLJsonValue toJson() const;

    const QString &primarySource() const { return m_primarySource; }
    void setPrimarySource(const QString &primarySource) { m_primarySource = primarySource; }

private:
    QString m_primarySource;
};
