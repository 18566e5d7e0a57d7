#pragma once

#include "BVDataObjects/FileSystem/OLFileSystemProtocol.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXHotSpotCorrectAnswerRectangle.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXQuestion.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class OLHotSpotQuestion;

// The service form of a hot-spot question: the correct rectangles of the image and the
// content server's identifier of the uploaded image, which the service sets after the
// upload.
class OLPXHotSpotQuestion : public OLPXQuestion {
public:
    OLPXHotSpotQuestion();
    explicit OLPXHotSpotQuestion(const OLQuestion &question);
    ~OLPXHotSpotQuestion() override;

    // Never null; not part of the JSON form.
    const std::shared_ptr<OLFileSystemProtocol> &fileSystem() const { return m_fileSystem; }
    void setFileSystem(const std::shared_ptr<OLFileSystemProtocol> &fileSystem);
    const std::optional<QList<OLPXHotSpotCorrectAnswerRectanglePtr>> &correctAnswerRectangles() const
    {
        return m_correctAnswerRectangles;
    }
    void setCorrectAnswerRectangles(const std::optional<QList<OLPXHotSpotCorrectAnswerRectanglePtr>> &rectangles)
    {
        m_correctAnswerRectangles = rectangles;
    }
    const std::optional<QString> &hotspotFileId() const { return m_hotspotFileId; }
    void setHotspotFileId(const std::optional<QString> &id) { m_hotspotFileId = id; }

    // The rectangle shapes of every group, in order and whatever the group's value kind,
    // clamped into the unit square; those wholly outside it are dropped. Nothing when no
    // rectangle is left.
    static std::optional<QList<OLPXHotSpotCorrectAnswerRectanglePtr>>
    pulsaroCorrectAnswerRectangles(const OLHotSpotQuestion &hotspotQuestion);

    // The base members plus "correctAnswerRectangles" and "hotspotFileId" (missing or
    // null gives none).
    static std::shared_ptr<OLPXHotSpotQuestion> fromJson(const OLJsonValue &json);

protected:
    void readFields(OLJsonObjectDecoder &decoder) override;
    void writeFields(OLJsonObjectEncoder &encoder) const override;

private:
    std::shared_ptr<OLFileSystemProtocol> m_fileSystem;
    std::optional<QList<OLPXHotSpotCorrectAnswerRectanglePtr>> m_correctAnswerRectangles;
    std::optional<QString> m_hotspotFileId;
};
