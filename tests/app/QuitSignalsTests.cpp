/*
 * Raises real signals against QuitSignals and watches when its callback runs: later, from the
 * message loop, and once. A handler of the test's own is put in place first, both to survive a
 * stray signal and to count whether the earlier handler is back once the listener is gone. The
 * order therefore matters: EarlierHandler is made before QuitSignals and outlives it.
 */
#include "app/QuitSignals.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <thread>

namespace
{
std::atomic<int> earlierHandlerCalls { 0 };
extern "C" void earlierHandler (int) { ++earlierHandlerCalls; }

// Puts a handler of the test's own on the signal (so a stray one cannot end the test program) and
// gives back what was there before.
class EarlierHandler
{
public:
    explicit EarlierHandler (int signalNumber) : number (signalNumber)
    {
        struct sigaction action {};
        action.sa_handler = earlierHandler;
        sigemptyset (&action.sa_mask);
        sigaction (number, &action, &original);
        // The counter is shared by all tests in the program, so each starts it from zero.
        earlierHandlerCalls = 0;
    }
    ~EarlierHandler() { sigaction (number, &original, nullptr); }

private:
    int number;
    struct sigaction original {};
};
} // namespace

using namespace testing_support;

class QuitSignalsTest : public ::testing::TestWithParam<int>
{
};

TEST_P (QuitSignalsTest, ASignalAsksTheMessageThreadToQuitOnceAndGoesBackWhenDone)
{
    const int number = GetParam();
    EarlierHandler earlier (number);
    int quits = 0;
    {
        QuitSignals signals ([&quits] { ++quits; });
        EXPECT_EQ (quits, 0);

        std::raise (number);
        // raise returns only after the handler has run on this thread, so a call made from inside
        // it would already show.
        EXPECT_EQ (quits, 0) << "not from inside the signal handler";
        EXPECT_TRUE (pumpUntil ([&quits] { return quits > 0; }));
        // Keeps the loop going a little longer, so that a second call would be noticed.
        pumpFor (50);
        EXPECT_EQ (quits, 1);
        EXPECT_EQ (earlierHandlerCalls, 0);
    }

    std::raise (number);
    pumpFor (50);
    EXPECT_EQ (quits, 1);
    EXPECT_EQ (earlierHandlerCalls, 1) << "the handler from before is back";
}

TEST_P (QuitSignalsTest, ASignalLandingOnAnotherThreadReachesTheMessageThread)
{
    // As when the signal lands on the audio thread.
    const int number = GetParam();
    EarlierHandler earlier (number);
    int quits = 0;
    QuitSignals signals ([&quits] { ++quits; });

    std::atomic<bool> done { false };
    // Does nothing but stay alive, so that pthread_kill has a running thread to aim at.
    std::thread audio ([&done] { while (! done) std::this_thread::sleep_for (std::chrono::milliseconds (1)); });
    pthread_kill (audio.native_handle(), number);
    EXPECT_TRUE (pumpUntil ([&quits] { return quits > 0; }));
    done = true;
    audio.join();
}

TEST (QuitSignals, ASignalFromBeforeIsNoRequestToALaterListener)
{
    EarlierHandler earlier (SIGTERM);
    int quits = 0;
    {
        QuitSignals first ([] {});
        std::raise (SIGTERM); // left unread: no message loop ran
    }
    // The first listener went away with its signal still pending; this one must start without it.
    QuitSignals second ([&quits] { ++quits; });
    pumpFor (100);
    EXPECT_EQ (quits, 0);
}

// Test names must be unique, and everything but SIGTERM is called SIGHUP here, so a third handled
// signal needs a name of its own.
INSTANTIATE_TEST_SUITE_P (TermAndHangUp, QuitSignalsTest, ::testing::ValuesIn (QuitSignals::handled),
                          [] (const auto& info) { return info.param == SIGTERM ? std::string ("SIGTERM") : std::string ("SIGHUP"); });
