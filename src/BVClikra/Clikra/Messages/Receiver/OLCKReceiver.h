#pragma once

#include <QDebug>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One clicker receiver attached to the helper.
struct OLCKReceiver {
    QString serialNumber;
    qint64 channel = 0;

    OLCKReceiver() = default;
    OLCKReceiver(const QString &serialNumber, qint64 channel) : serialNumber(serialNumber), channel(channel) {}

    // Both members are required, with values of the right kind.
    static std::optional<OLCKReceiver> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    // The receivers' channels in decimal, in the order given, joined by ", ".
    static QString channelList(const QList<OLCKReceiver> &receivers);

    bool operator==(const OLCKReceiver &other) const = default;
};

QDebug operator<<(QDebug dbg, const OLCKReceiver &receiver);
