#pragma once

#include "BVUI/UI/Windows/OLModalSession.h"

#include <gtest/gtest.h>

#include <QTimer>

// Fails the test and ends every modal session still running after the limit, so
// a session that should have stopped shows up as a failure instead of a hang.
class ModalWatchdog {
public:
    explicit ModalWatchdog(int limitMs = 3000)
    {
        m_timer.setInterval(limitMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_fired = true;
            m_timer.setInterval(20);
            OLModalSession::stop();
        });
        m_timer.start();
    }
    ~ModalWatchdog() { EXPECT_FALSE(m_fired) << "a modal session did not end in time"; }

private:
    QTimer m_timer;
    bool m_fired = false;
};
