#pragma once

#include "BVWebService/WebServices/OLFormDataPart.h"

#include <QList>
#include <QString>

// Builds a multipart/form-data body from its parts; the boundary is "----" and 15
// random letters or digits, made with the object.
class OLMultipartFormData {
public:
    OLMultipartFormData();
    virtual ~OLMultipartFormData() = default;

    virtual QList<OLFormDataPart> parts() const { return m_parts; }
    virtual void setParts(const QList<OLFormDataPart> &parts) { m_parts = parts; }
    virtual QString contentTypeHeader() const;
    virtual QString boundary() const { return m_boundary; }
    virtual void setBoundary(const QString &boundary) { m_boundary = boundary; }
    // The body for the current parts and boundary; empty when there are no parts.
    virtual QByteArray requestBody() const;

private:
    QList<OLFormDataPart> m_parts;
    QString m_boundary;
};
