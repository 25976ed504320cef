#pragma once

#include <array>
#include <functional>
#include <signal.h>

// SIGTERM (logout, kill, a service manager) and SIGHUP (the terminal the program was started from
// closed) as requests to quit, as JUCE itself takes Ctrl+C. The handler only writes a byte into a
// pipe, which is safe whichever thread the signal lands on, the audio thread included; the message
// thread reads it and calls onQuit.
class QuitSignals
{
public:
    static constexpr std::array<int, 2> handled { SIGTERM, SIGHUP };

    // Message thread, with the message loop running or about to.
    explicit QuitSignals (std::function<void()> onQuit);
    // Gives the signals back to whatever handled them before.
    ~QuitSignals();

private:
    std::function<void()> onQuit;
    std::array<struct sigaction, handled.size()> previous {};
    bool installed = false;

    QuitSignals (const QuitSignals&) = delete;
    QuitSignals& operator= (const QuitSignals&) = delete;
};
