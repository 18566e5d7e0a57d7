/*
 * Holds the groups that decide which points of an image count as correct. The question asks
 * whether the list is empty to know if it has correct answers, and walks it in order to test
 * points.
 */
#pragma once

#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotGroup.h"
#include "BVDataObjects/DataObjects/XML/OLXMLObject.h"

#include <QList>

#include <memory>

// The correct areas of a hot-spot question: its groups in document order.
// Element: <areas><group/>…</areas>.
class OLHotSpotAreas : public OLXMLObject {
public:
    OLHotSpotAreas() = default;
    explicit OLHotSpotAreas(const OLXMLNodePtr &node);
    ~OLHotSpotAreas() override;

    std::shared_ptr<OLHotSpotAreas> copy() const { return std::static_pointer_cast<OLHotSpotAreas>(OLXMLObject::copy()); }

    const QList<std::shared_ptr<OLHotSpotGroup>> &groups() const { return m_groups; }
    QList<std::shared_ptr<OLHotSpotGroup>> &groups() { return m_groups; }
    // Copies the list but shares the groups: a later change to a group shows through both lists.
    void setGroups(const QList<std::shared_ptr<OLHotSpotGroup>> &groups) { m_groups = groups; }

    OLXMLNodePtr xmlRepresentation() const override;

protected:
    std::shared_ptr<OLXMLObject> makeEmpty() const override;
    // Needs a target of this class, which makeEmpty() provides.
    void copyFields(OLXMLObject &target) const override;

private:
    QList<std::shared_ptr<OLHotSpotGroup>> m_groups;
};
