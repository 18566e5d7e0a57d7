#pragma once

// Process-wide start and stop of the platform layer.
class OLPlatform {
public:
    // Registers shutdown() to run before QCoreApplication goes (qAddPostRoutine).
    static void installShutdownHook();
    // Stops timers, dedicated threads, the network thread and the global queue, and
    // waits for them. Safe to call more than once.
    static void shutdown();
};
