#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// One part of a multipart/form-data body.
struct OLFormDataPart {
    QString name;
    std::optional<QString> fileName;
    std::optional<QString> contentType;
    QByteArray data;
};
