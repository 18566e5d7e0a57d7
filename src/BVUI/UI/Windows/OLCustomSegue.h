#pragma once

#include <QString>

class QObject;

// A segue that does nothing by itself: the source controller acts on it.
class OLCustomSegue {
public:
    OLCustomSegue(const QString &identifier, QObject *source, QObject *destination)
        : m_identifier(identifier), m_source(source), m_destination(destination)
    {}
    virtual ~OLCustomSegue() = default;

    QString identifier() const { return m_identifier; }
    QObject *sourceController() const { return m_source; }
    QObject *destinationController() const { return m_destination; }

    virtual void perform() {}

private:
    QString m_identifier;
    QObject *m_source = nullptr;
    QObject *m_destination = nullptr;
};
