#pragma once

#include "platform/OLNotificationCenter.h"

#include <functional>

#include <QString>

#include <optional>

class QButtonGroup;
class QLayout;
class QLineEdit;
class QRadioButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// Builds the repeated pieces of the settings pages: titled sections of exclusive
// radio buttons, labelled text fields and the page's themed background.
class OLSettingsPageBuilder {
public:
    explicit OLSettingsPageBuilder(QVBoxLayout *layout) : m_layout(layout) {}

    // A titled section in its own widget (returned) holding exclusive radio buttons.
    QWidget *addRadioGroup(const QString &title, std::initializer_list<std::pair<QRadioButton **, QString>> buttons,
                           const QString &objectName = {});
    QLineEdit *addTextField(const QString &title, const QString &objectName);

    // Lays page out as one scroll area (object name "scrollView", stored in scroll) over a
    // content widget with a vertical layout; answers the content widget.
    static QWidget *scrollingContent(QWidget *page, QScrollArea *&scroll);
    // Observes name for page: the handler runs on the main thread (notifications from other
    // threads are moved there) and only while page still exists.
    static OLObserverGuard observeOnMainThread(QWidget *page, const QString &name,
                                               std::function<void(const OLNotification &)> handler);
    // Layer-like background in the custom view colour.
    static void applyViewBackground(QWidget *view);
    static void applyTitleColor(QRadioButton *button);
    // The decimal integer of the trimmed text, or nothing.
    static std::optional<qint64> integerValue(const QString &text);

private:
    QVBoxLayout *m_layout;
};
