/*
 * Scores point responses against areas of an image and converts the question to and from XML.
 * Responses hold fractions of the image; they are scaled to image units and tested against the
 * shapes by a helper built anew for each tally. Image and areas are kept non-null by the
 * constructors and setters, and the other methods use them without checking. Reading sets the
 * defaults of this kind first, then lets the child elements replace them.
 */
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"

#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotRectangleShape.h"
#include "platform/OLLocalizedString.h"

#include <typeinfo>
#include <vector>

namespace {

const QString kHotSpotElement = QStringLiteral("hotspot");

// The shapes of every group in test order, taken once per tally: plain rectangles are
// tested without virtual calls; any other shape, and a group of a derived class, keeps
// its own test. The order and the early stop are those of testing group by group.
class HitTest {
public:
    // Keeps raw pointers into the areas, so the groups and shapes must stay alive and unchanged
    // while this object is in use.
    explicit HitTest(const OLHotSpotAreas &areas, const QSizeF &imageSize) : m_imageSize(imageSize)
    {
        for (const auto &group : areas.groups()) {
            if (!group)
                continue;
            // The exact type is compared, not mere inheritance: a class derived from the group
            // becomes a single step instead of being split into its shapes.
            if (typeid(*group) != typeid(OLHotSpotGroup)) {
                m_steps.push_back({nullptr, nullptr, group.get()});
                continue;
            }
            for (const auto &shape : group->shapes()) {
                if (!shape)
                    continue;
                // The same exact match keeps a class derived from the rectangle on the virtual
                // call, so its override is respected.
                if (typeid(*shape) == typeid(OLHotSpotRectangleShape))
                    m_steps.push_back({static_cast<OLHotSpotRectangleShape *>(shape.get()), nullptr, nullptr});
                else
                    m_steps.push_back({nullptr, shape.get(), nullptr});
            }
        }
    }

    bool isHit(const QPointF &point) const
    {
        for (const Step &step : m_steps) {
            // Exactly one pointer of a step is set; the group is used when the other two are null.
            if (step.rectangle ? step.rectangle->rectangleContainsPoint(point, m_imageSize)
                : step.shape   ? step.shape->containsPoint(point, m_imageSize)
                               : step.group->containsPoint(point, m_imageSize))
                return true;
        }
        return false;
    }

private:
    // One entry of the flat test list.
    struct Step {
        OLHotSpotRectangleShape *rectangle;
        OLHotSpotShape *shape;
        const OLHotSpotGroup *group;
    };
    QSizeF m_imageSize;
    std::vector<Step> m_steps;
};

// The response's point scaled to the image, when it carries one.
inline QPointF imagePoint(const OLPoint &point, const QSizeF &size)
{
    // For example, the point (0.5, 0.25) on an 800 by 600 image becomes (400, 150).
    return QPointF(point.x * size.width(), point.y * size.height());
}

} // namespace

OLHotSpotQuestion::OLHotSpotQuestion() { setUpKind(); }

OLHotSpotQuestion::OLHotSpotQuestion(const OLXMLNodePtr &node) : OLQuestion(node)
{
    // Has to come before the children are read, as it replaces the image, areas and options. It
    // also runs for a wrong node, which therefore still gives a usable empty question.
    setUpKind();
    if (!node || !node->isElement() || !node->nameIs(kHotSpotElement))
        return;
    for (const OLXMLNodePtr &child : node->childNodes()) {
        // Nodes that are not named elements are stored as unknown, as are elements that neither
        // this class nor the base recognises.
        if (!child || !child->isElement() || !child->hasName())
            storeUnknownElement(child, kHotSpotElement);
        else if (child->nameIs(QStringLiteral("image")))
            m_image = std::make_shared<OLHotSpotImage>(child);
        else if (child->nameIs(QStringLiteral("areas")))
            m_hotSpotAreas = std::make_shared<OLHotSpotAreas>(child);
        else if (!setBaseProperties(child))
            storeUnknownElement(child, kHotSpotElement);
    }
}

// Skips setUpKind(), leaving type, options and interval to the base and its decoding; only the two
// members that must not be null are made here.
OLHotSpotQuestion::OLHotSpotQuestion(DecodingTag tag)
    : OLQuestion(tag), m_image(std::make_shared<OLHotSpotImage>()), m_hotSpotAreas(std::make_shared<OLHotSpotAreas>())
{}

OLHotSpotQuestion::~OLHotSpotQuestion() = default;

void OLHotSpotQuestion::setUpKind()
{
    m_image = std::make_shared<OLHotSpotImage>();
    m_hotSpotAreas = std::make_shared<OLHotSpotAreas>();
    setType(OLQuestionType::hotSpot);
    auto options = std::make_shared<OLQuestionOptions>();
    options->setHasCountdownTimer(false);
    setOptions(options);
    setLiveResultsInterval(2.0);
}

std::shared_ptr<OLHotSpotQuestion> OLHotSpotQuestion::fromJson(const OLJsonValue &json)
{
    auto question = std::make_shared<OLHotSpotQuestion>(DecodingTag{});
    if (!question->decodeBaseFields(json))
        return nullptr;
    return question;
}

const QStringList &OLHotSpotQuestion::allowedFileTypes()
{
    static const QStringList types = {QStringLiteral("png"), QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("jpg"),
                                      QStringLiteral("jpeg")};
    return types;
}

void OLHotSpotQuestion::setImage(const std::shared_ptr<OLHotSpotImage> &image)
{
    // Null is replaced by an empty image, which keeps the getter's promise.
    m_image = image ? image : std::make_shared<OLHotSpotImage>();
}

void OLHotSpotQuestion::setHotSpotAreas(const std::shared_ptr<OLHotSpotAreas> &areas)
{
    m_hotSpotAreas = areas ? areas : std::make_shared<OLHotSpotAreas>();
}

QString OLHotSpotQuestion::imageName(const QString &extension) const { return QStringLiteral("hotspot.") + extension; }

QList<std::shared_ptr<OLResponsePoint>> OLHotSpotQuestion::responsePoints(bool includeCorrectIncorrect) const
{
    QList<std::shared_ptr<OLResponsePoint>> points;
    // Without groups there is nothing to judge against, so points stay noValue rather than all
    // becoming incorrect.
    const bool judge = includeCorrectIncorrect && !m_hotSpotAreas->groups().isEmpty();
    const QSizeF size = m_image->size();
    const HitTest test(*m_hotSpotAreas, size);
    for (const OLPoint &response : responses().points()) {
        // The same size scales the point and the areas; different sizes would shift one against
        // the other.
        const QPointF point = imagePoint(response, size);
        OLAnswerValueType value = OLAnswerValueType::noValue;
        if (judge)
            value = test.isHit(point) ? OLAnswerValueType::correct : OLAnswerValueType::incorrect;
        points.append(std::make_shared<OLResponsePoint>(point, value));
    }
    return points;
}

bool OLHotSpotQuestion::hasCorrectAnswers() const { return !m_hotSpotAreas->groups().isEmpty(); }

OLSlideType OLHotSpotQuestion::slideType() const { return OLSlideType::hotSpot; }

std::shared_ptr<OLResults> OLHotSpotQuestion::results() const
{
    const auto &table = responses();
    qint64 correct = 0;
    // With no groups the correct count stays 0, so every response lands in the incorrect row.
    if (!m_hotSpotAreas->groups().isEmpty()) {
        const QSizeF size = m_image->size();
        const HitTest test(*m_hotSpotAreas, size);
        for (const OLPoint &point : table.points()) {
            if (test.isHit(imagePoint(point, size)))
                ++correct;
        }
    }
    const qint64 total = table.size();
    auto results = std::make_shared<OLResults>();
    // An empty table reports a count of 1, never 0, while both rows hold 0.
    results->setResponseCount(total == 0 ? 1 : total);
    results->results().append(std::make_shared<OLResult>(OLLocalizedString("Correct"), correct, true));
    // Incorrect is the remainder, not a count of misses: 5 responses with 3 hits give 3 and 2. A
    // table entry that supplies no point would also fall here.
    results->results().append(std::make_shared<OLResult>(OLLocalizedString("Incorrect"), total - correct, false));
    return results;
}

std::shared_ptr<OLResults> OLHotSpotQuestion::initialResults() const
{
    auto results = std::make_shared<OLResults>();
    results->setInitial(true);
    // Matches the sum of the two placeholder rows, one response each.
    results->setResponseCount(2);
    results->results().append(std::make_shared<OLResult>(OLLocalizedString("Correct"), 1, true));
    results->results().append(std::make_shared<OLResult>(OLLocalizedString("Incorrect"), 1, false));
    return results;
}

OLXMLNodePtr OLHotSpotQuestion::xmlRepresentation() const
{
    OLXMLNodePtr element = baseXMLRepresentation();
    // The base supplies the element with the shared properties; it needs this name for the
    // constructor to accept it again.
    element->setName(kHotSpotElement);
    element->appendChild(m_image->xmlRepresentation());
    // Leaving out empty areas loses nothing, since reading without that element gives empty areas
    // as well.
    if (!m_hotSpotAreas->groups().isEmpty())
        element->appendChild(m_hotSpotAreas->xmlRepresentation());
    addUnknownElements(element);
    return element;
}

std::shared_ptr<OLXMLObject> OLHotSpotQuestion::makeEmpty() const { return std::make_shared<OLHotSpotQuestion>(); }

void OLHotSpotQuestion::copyFields(OLXMLObject &target) const
{
    OLQuestion::copyFields(target);
    auto &copy = static_cast<OLHotSpotQuestion &>(target);
    // Image and areas are copied deeply, so editing the copy leaves this question's targets alone.
    // Neither pointer is checked, as both are never null.
    copy.m_image = m_image->copy();
    copy.m_hotSpotAreas = m_hotSpotAreas->copy();
}
