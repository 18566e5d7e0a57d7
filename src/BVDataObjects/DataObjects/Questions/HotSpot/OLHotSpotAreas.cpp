/*
 * Turns an areas element into a list of groups and back, and copies that list deeply. Null entries
 * may sit in the list; writing and copying both pass over them.
 */
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotAreas.h"

OLHotSpotAreas::OLHotSpotAreas(const OLXMLNodePtr &node)
{
    // A missing or differently named node is no error: the list stays empty.
    if (!node || !node->isElement() || !node->nameIs(QStringLiteral("areas")))
        return;
    // Every child node yields a group; one that is no "group" element gives the defaults.
    for (const OLXMLNodePtr &child : node->childNodes())
        m_groups.append(std::make_shared<OLHotSpotGroup>(child));
}

OLHotSpotAreas::~OLHotSpotAreas() = default;

OLXMLNodePtr OLHotSpotAreas::xmlRepresentation() const
{
    // The element is made even with no groups; the question decides whether to write it.
    OLXMLNodePtr element = OLXMLNode::element(QStringLiteral("areas"));
    for (const auto &group : m_groups) {
        if (group)
            element->appendChild(group->xmlRepresentation());
    }
    return element;
}

std::shared_ptr<OLXMLObject> OLHotSpotAreas::makeEmpty() const { return std::make_shared<OLHotSpotAreas>(); }

void OLHotSpotAreas::copyFields(OLXMLObject &target) const
{
    OLXMLObject::copyFields(target);
    auto &copy = static_cast<OLHotSpotAreas &>(target);
    copy.m_groups.clear();
    copy.m_groups.reserve(m_groups.size());
    for (const auto &group : m_groups) {
        // Each group is copied, not shared, so later edits to one list's groups do not reach the
        // other. A copy can be shorter than its source, as nulls are dropped.
        if (group)
            copy.m_groups.append(group->copy());
    }
}
