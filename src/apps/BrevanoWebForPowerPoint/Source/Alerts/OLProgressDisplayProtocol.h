#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// How a modal progress run ended.
enum class OLModalProgressResult {
    hidden, // hideModalProgress() ended it: the exchange finished
    cancelled, // the presenter cancelled it (button, Escape, closing the window)
    timedOut, // nobody ended it within the time-out
    refused, // not run: another run was active, the application is quitting, or not on the main thread
};

// Names one modal progress run, so that the late end of a run that timed out cannot end
// a newer run; 0 names none.
using OLModalProgressRun = quint64;

// Shows a progress window while the application waits for an exchange with the
// PowerPoint add-in.
class OLProgressDisplayProtocol {
public:
    // A run that nobody ends gives up after this long.
    static constexpr double kDefaultTimeoutSeconds = 60.0;

    virtual ~OLProgressDisplayProtocol() = default;
    // Main thread. Shows the window and runs it modally while the block runs on the
    // global queue, given the run it belongs to; returns when the run ends. The block is
    // not run when the run is refused.
    virtual OLModalProgressResult showModalProgress(const QString &text, std::function<void(OLModalProgressRun run)> block,
                                                    double timeoutSeconds = kDefaultTimeoutSeconds) = 0;
    // The run now showing, or 0; from any thread.
    virtual OLModalProgressRun currentModalProgress() const = 0;
    // Ends the run, when it is still the one showing; any other run is left alone. From
    // another thread the request is queued to the main queue.
    virtual void hideModalProgress(OLModalProgressRun run) = 0;
    // The exchange of the run is still answering: its time-out counts again from now. Any
    // other run is left alone; from another thread the request is queued to the main queue.
    virtual void restartModalProgressTimeout(OLModalProgressRun run) = 0;
};
