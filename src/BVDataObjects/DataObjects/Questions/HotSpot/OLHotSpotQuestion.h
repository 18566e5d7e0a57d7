#pragma once

#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotAreas.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotImage.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLResponsePoint.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestion.h"

#include <QList>
#include <QStringList>

#include <memory>

// A question answered by placing one point on an image. A point response is correct when
// it lies inside any shape of any group of the correct areas; results are two rows,
// correct and incorrect.
class OLHotSpotQuestion : public OLQuestion {
public:
    OLHotSpotQuestion();
    // Reads a "hotspot" element.
    explicit OLHotSpotQuestion(const OLXMLNodePtr &node);
    explicit OLHotSpotQuestion(DecodingTag);
    ~OLHotSpotQuestion() override;

    // The base question's keys only, with a new image and no areas.
    static std::shared_ptr<OLHotSpotQuestion> fromJson(const OLJsonValue &json);

    std::shared_ptr<OLHotSpotQuestion> copy() const { return std::static_pointer_cast<OLHotSpotQuestion>(OLXMLObject::copy()); }

    // The image file extensions a presenter may pick: png, bmp, gif, jpg, jpeg.
    static const QStringList &allowedFileTypes();

    // Never null.
    const std::shared_ptr<OLHotSpotImage> &image() const { return m_image; }
    void setImage(const std::shared_ptr<OLHotSpotImage> &image);
    const std::shared_ptr<OLHotSpotAreas> &hotSpotAreas() const { return m_hotSpotAreas; }
    void setHotSpotAreas(const std::shared_ptr<OLHotSpotAreas> &areas);

    // "hotspot." followed by the extension.
    QString imageName(const QString &extension) const;
    // Every point response in image units; judged correct or incorrect when asked and the
    // question has groups, else marked noValue.
    QList<std::shared_ptr<OLResponsePoint>> responsePoints(bool includeCorrectIncorrect) const;

    bool hasCorrectAnswers() const override;
    OLSlideType slideType() const override;
    std::shared_ptr<OLResults> results() const override;
    std::shared_ptr<OLResults> initialResults() const override;
    OLXMLNodePtr xmlRepresentation() const override;

protected:
    std::shared_ptr<OLXMLObject> makeEmpty() const override;
    void copyFields(OLXMLObject &target) const override;

private:
    void setUpKind();

    std::shared_ptr<OLHotSpotImage> m_image;
    std::shared_ptr<OLHotSpotAreas> m_hotSpotAreas;
};
