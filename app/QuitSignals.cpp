#include "app/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// Opened once and never closed: a signal may arrive on any thread at any moment, even while a
// QuitSignals goes away, and its handler must never write into a descriptor that meanwhile names
// some other file.
volatile sig_atomic_t writeEnd = -1;
int readEnd = -1;

bool openPipe()
{
    static const bool opened = []
    {
        int ends[2];
        if (::pipe2 (ends, O_CLOEXEC | O_NONBLOCK) != 0)
            return false;
        readEnd = ends[0];
        writeEnd = ends[1];
        return true;
    }();
    return opened;
}

extern "C" void askToQuit (int)
{
    const auto savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write (writeEnd, &byte, 1);
    errno = savedErrno;
}

void drain (int fd)
{
    char bytes[64];
    while (::read (fd, bytes, sizeof (bytes)) > 0)
    {
    }
}
} // namespace

QuitSignals::QuitSignals (std::function<void()> callback) : onQuit (std::move (callback))
{
   #if JUCE_LINUX || JUCE_BSD
    if (! openPipe())
        return;

    // A signal that came while no one listened is not a request to this program.
    drain (readEnd);
    juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int fd)
    {
        drain (fd);
        onQuit();
    });

    struct sigaction action {};
    action.sa_handler = askToQuit;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < handled.size(); ++i)
        sigaction (handled[i], &action, &previous[i]);
    installed = true;
   #endif
}

QuitSignals::~QuitSignals()
{
   #if JUCE_LINUX || JUCE_BSD
    if (! installed)
        return;

    for (size_t i = 0; i < handled.size(); ++i)
        sigaction (handled[i], &previous[i], nullptr);
    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
   #endif
}
