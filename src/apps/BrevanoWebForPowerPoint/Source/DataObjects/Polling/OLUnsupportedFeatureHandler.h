#pragma once

#include "DataObjects/Polling/OLUnsupportedFeature.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

class OLPresentationAnalysisWindowController;

// Collects, while a refresh reads the slides, what the presentation holds that cannot
// be polled: one line per distinct message with how often it came, kept apart by
// importance, and afterwards shows them in the presentation-analysis window. The
// tables are guarded here; the window is made, shown and dropped on the main queue.
// It only reads the presentation's findings and changes no setting.
class OLUnsupportedFeatureHandler : public std::enable_shared_from_this<OLUnsupportedFeatureHandler> {
public:
    OLUnsupportedFeatureHandler();
    ~OLUnsupportedFeatureHandler();
    OLUnsupportedFeatureHandler(const OLUnsupportedFeatureHandler &) = delete;
    OLUnsupportedFeatureHandler &operator=(const OLUnsupportedFeatureHandler &) = delete;

    // Distinct messages of each importance.
    int lowImportanceMessageCount() const;
    int highImportanceMessageCount() const;
    // How often a message was recorded (0 when never).
    int count(const QString &message) const;

    // Empties both tables; an open window stays.
    void reset();
    void handleUnsupportedSlideType(const QString &slideTypeTag);
    void handleUnsupportedFeature(OLUnsupportedFeature unsupportedFeature);
    bool foundUnsupportedFeatures() const;
    // Replaces any open window by a new one with the current messages (on the main
    // queue). The tables stay until the next reset().
    void showUnsupportedFeatures();

    // Each table's messages in ascending order of their characters' Unicode values.
    QStringList sortedLowImportanceMessages() const;
    QStringList sortedHighImportanceMessages() const;

    // Main thread: the window shown now, or null.
    OLPresentationAnalysisWindowController *presentationAnalysisWindow() const { return m_window.get(); }

private:
    void record(const OLUnsupportedFeatureMessage &message);
    void replaceWindow(const QStringList &low, const QStringList &high);

    mutable std::mutex m_mutex; // guards the two tables
    QMap<QString, int> m_lowImportanceMessages;
    QMap<QString, int> m_highImportanceMessages;
    std::shared_ptr<OLPresentationAnalysisWindowController> m_window; // main thread only
};
