#pragma once

#include "BVDataObjects/DataObjects/XML/OLXMLObject.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class OLImageValidator;

// The image of a hot-spot question: the file's path and its size in image units.
// Element: <image width="…" height="…">path</image>.
class OLHotSpotImage : public OLXMLObject {
public:
    OLHotSpotImage() = default;
    explicit OLHotSpotImage(const OLXMLNodePtr &node);
    ~OLHotSpotImage() override;

    std::shared_ptr<OLHotSpotImage> copy() const { return std::static_pointer_cast<OLHotSpotImage>(OLXMLObject::copy()); }

    const QString &path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    const QSizeF &size() const { return m_size; }
    void setSize(const QSizeF &size) { m_size = size; }

    // The image's bytes for use outside the question (upload, drawing): the file at path
    // goes through the image validator, and only its converted JPEG bytes come back. The
    // path may come from a presentation's question XML, so nothing else is read from it.
    std::optional<QByteArray> validatedImageData(OLImageValidator &validator) const;
    std::optional<QByteArray> validatedImageData() const;
    // The file's own bytes, read once, when the image validator accepts them (the upload
    // sends the file itself); nothing for a file the validator refuses.
    std::optional<QByteArray> validatedFileData(OLImageValidator &validator) const;
    std::optional<QByteArray> validatedFileData() const;

    OLXMLNodePtr xmlRepresentation() const override;

protected:
    std::shared_ptr<OLXMLObject> makeEmpty() const override;
    void copyFields(OLXMLObject &target) const override;

private:
    QString m_path;
    QSizeF m_size{0.0, 0.0};
};
