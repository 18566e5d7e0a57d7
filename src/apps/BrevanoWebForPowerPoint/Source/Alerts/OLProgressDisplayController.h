#pragma once

#include "Alerts/OLProgressDisplayProtocol.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Views/OLSpinningIndicator.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>


// The one progress window of the add-in application: a spinner and a line of text,
// run modally (at window level 5, staying visible while PowerPoint is in front) until
// the exchange it waits for ends. Every run ends: by hideModalProgress() naming it, by
// the presenter's Cancel, or by its time-out; a second run while one is active is refused.
class OLProgressDisplayController : public QObject, public OLProgressDisplayProtocol {
    Q_OBJECT
public:
    static inline const QString kWindowName = QStringLiteral("ProgressWindow");
    static constexpr int kWindowLevel = 5;
    // How long the window stays on screen after a hide.
    static constexpr double kHideDelaySeconds = 0.25;

    // Made on the main thread on first use (from another thread the creation waits for
    // the main thread) and kept until the process ends.
    static OLProgressDisplayController *sharedController();

    OLProgressDisplayController();
    ~OLProgressDisplayController() override;

    OLModalProgressResult showModalProgress(const QString &text, std::function<void(OLModalProgressRun run)> block,
                                            double timeoutSeconds = kDefaultTimeoutSeconds) override;
    OLModalProgressRun currentModalProgress() const override { return m_activeRun.load(); }
    void hideModalProgress(OLModalProgressRun run) override;
    void restartModalProgressTimeout(OLModalProgressRun run) override;

    // The window, loaded on first read.
    QWidget *window();
    OLSpinningIndicator *progressIndicator() const { return m_progressIndicator; }
    QLabel *progressText() const { return m_progressText; }
    OLButton *cancelButton() const { return m_cancelButton; }
    bool isRunning() const { return m_running; }
    // Ends the active run as cancelled.
    void cancel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadWindow();
    void startProgress(const QString &text);
    void stopProgress();
    void finish(OLModalProgressResult result);

    std::unique_ptr<QWidget> m_window;
    QPointer<OLSpinningIndicator> m_progressIndicator;
    QPointer<QLabel> m_progressText;
    QPointer<OLButton> m_cancelButton;
    QTimer m_timeout;
    bool m_running = false;
    std::optional<OLModalProgressResult> m_result;
    // Counts runs, so that a hide or a clearing meant for an earlier run leaves a newer one alone.
    quint64 m_generation = 0;
    std::atomic<OLModalProgressRun> m_activeRun{0};
};
