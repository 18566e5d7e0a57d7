#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// Windows and panes are built in code; a storyboard is a name under which each
// deliverable registers factories of its controllers by identifier, so a caller
// instantiates them by the names it knows. The empty identifier is the
// storyboard's initial controller. Main thread only.
class OLStoryboard {
public:
    using Factory = std::function<std::unique_ptr<QObject>()>;

    explicit OLStoryboard(const QString &name) : m_name(name) {}

    QString name() const { return m_name; }

    // Replaces any factory of that storyboard and identifier; answers true so that a
    // library can register from a static initialiser.
    static bool registerController(const QString &storyboard, const QString &identifier, Factory factory);
    static bool registerInitialController(const QString &storyboard, Factory factory)
    {
        return registerController(storyboard, QString(), std::move(factory));
    }

    // Null when nothing is registered under the identifier.
    std::unique_ptr<QObject> instantiateController(const QString &identifier) const;
    std::unique_ptr<QObject> instantiateInitialController() const { return instantiateController(QString()); }

    // Null also when the controller is not a T.
    template <typename T>
    std::unique_ptr<T> instantiateController(const QString &identifier) const
    {
        std::unique_ptr<QObject> object = instantiateController(identifier);
        if (!qobject_cast<T *>(object.get()))
            return nullptr;
        return std::unique_ptr<T>(static_cast<T *>(object.release()));
    }
    template <typename T>
    std::unique_ptr<T> instantiateInitialController() const
    {
        return instantiateController<T>(QString());
    }

private:
    QString m_name;
};
