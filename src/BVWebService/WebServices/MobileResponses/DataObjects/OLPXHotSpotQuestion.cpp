/*
 * Builds the service form of a hot-spot question from the model and adds its two own members to
 * the base JSON. The constructor walks the model's areas, groups and shapes and keeps the
 * rectangles that touch the unit square. The image's file identifier is not set here; it comes
 * from the setter or from JSON.
 */
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXHotSpotQuestion.h"

#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotRectangleShape.h"
#include "BVDataObjects/FileSystem/OLFileSystem.h"

OLPXHotSpotQuestion::OLPXHotSpotQuestion() : m_fileSystem(std::make_shared<OLFileSystem>())
{
    setType(OLPXQuestionType::hotspot);
    setScoringType(OLPXScoringType::singleAnswer);
}

OLPXHotSpotQuestion::OLPXHotSpotQuestion(const OLQuestion &question)
    : OLPXQuestion(question), m_fileSystem(std::make_shared<OLFileSystem>())
{
    // Set after the base constructor has copied the common members, so these kinds stand whatever
    // the base chose.
    setType(OLPXQuestionType::hotspot);
    setScoringType(OLPXScoringType::singleAnswer);
    // A question of another kind keeps the common members and simply has no rectangles.
    if (const auto *hotSpot = dynamic_cast<const OLHotSpotQuestion *>(&question))
        m_correctAnswerRectangles = pulsaroCorrectAnswerRectangles(*hotSpot);
}

OLPXHotSpotQuestion::~OLPXHotSpotQuestion() = default;

void OLPXHotSpotQuestion::setFileSystem(const std::shared_ptr<OLFileSystemProtocol> &fileSystem)
{
    // Null puts the default file system back, which keeps the getter's promise of a non-null
    // pointer.
    m_fileSystem = fileSystem ? fileSystem : std::make_shared<OLFileSystem>();
}

std::optional<QList<OLPXHotSpotCorrectAnswerRectanglePtr>>
OLPXHotSpotQuestion::pulsaroCorrectAnswerRectangles(const OLHotSpotQuestion &hotspotQuestion)
{
    QList<OLPXHotSpotCorrectAnswerRectanglePtr> rectangles;
    if (const auto &areas = hotspotQuestion.hotSpotAreas()) {
        for (const auto &group : areas->groups()) {
            if (!group)
                continue;
            for (const auto &shape : group->shapes()) {
                const auto *rectangleShape = dynamic_cast<const OLHotSpotRectangleShape *>(shape.get());
                // Shapes that are not rectangles have no two-corner form and are left out.
                if (!rectangleShape)
                    continue;
                auto rectangle = std::make_shared<OLPXHotSpotCorrectAnswerRectangle>(*rectangleShape);
                // Tested after construction because the test reads the clamped corners: left -0.5
                // and right 0.3 become 0 to 0.3 and stay, while right -0.1 remains below 0 and is
                // dropped.
                if (!rectangle->isOutsideBounds())
                    rectangles.append(std::move(rectangle));
            }
        }
    }
    // No value, rather than an empty list, makes writeFields() leave the key out.
    if (rectangles.isEmpty())
        return std::nullopt;
    return rectangles;
}

std::shared_ptr<OLPXHotSpotQuestion> OLPXHotSpotQuestion::fromJson(const OLJsonValue &json)
{
    return decodedQuestion<OLPXHotSpotQuestion>(json);
}

void OLPXHotSpotQuestion::readFields(OLJsonObjectDecoder &decoder)
{
    OLPXQuestion::readFields(decoder);
    m_correctAnswerRectangles =
        decoder.absentable<QList<OLPXHotSpotCorrectAnswerRectanglePtr>>(QStringLiteral("correctAnswerRectangles"));
    m_hotspotFileId = decoder.absentableString(QStringLiteral("hotspotFileId"));
}

void OLPXHotSpotQuestion::writeFields(OLJsonObjectEncoder &encoder) const
{
    OLPXQuestion::writeFields(encoder);
    encoder.addIfPresent(QStringLiteral("correctAnswerRectangles"), m_correctAnswerRectangles);
    encoder.addIfPresent(QStringLiteral("hotspotFileId"), m_hotspotFileId);
}
