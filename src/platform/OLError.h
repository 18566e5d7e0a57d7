#pragma once

#include <QString>
#include <QVariantMap>
#include <QDebug>

// A failure as a value: a (domain, code) pair with an optional description and details.
struct OLError {
    QString domain;
    int code = 0;
    QString description;
    QVariantMap userInfo;

    OLError() = default;
    OLError(const QString &domain, int code, const QString &description = {}, const QVariantMap &userInfo = {})
        : domain(domain), code(code), description(description), userInfo(userInfo)
    {}

    bool is(const QString &d, int c) const { return domain == d && code == c; }
    bool operator==(const OLError &o) const { return domain == o.domain && code == o.code; }
    QString toString() const;
};

QDebug operator<<(QDebug dbg, const OLError &error);
