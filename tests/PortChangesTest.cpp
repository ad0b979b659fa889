/*
 * Checks when a notifier signals that the serial ports may have changed. It learns of changes from
 * a system watch, from a timer, or from both, and the tests replace the watch by passing their own
 * starter. FakeWatch keeps the callback it is handed, so a test reports a change by calling it,
 * while noNotifications stands for a system that offers no watch. Pausing holds signals back until
 * the notifier resumes.
 */
#include "platform/qt/PortChanges.h"
#include "tests/support/ChildProcesses.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Stands for the system's notifications: the test tells of a change, and sees the watch stopped.
struct FakeWatch {
    // Empty until a notifier has run the starter; calling it before that throws
    // std::bad_function_call.
    std::function<void()> changed;
    bool running = false;

    // The starter captures this object, and the watch it makes refers to `running`, so a FakeWatch
    // must outlive its notifier: the tests declare it first.
    PortChangeNotifier::WatchStarter starter() {
        return [this](std::function<void()> onChange) -> std::unique_ptr<PortWatch> {
            changed = std::move(onChange);
            return std::make_unique<Running>(running);
        };
    }

    // Its lifetime is the state: `running` is true just as long as the notifier keeps the watch it
    // was given.
    struct Running : PortWatch {
        explicit Running(bool& flag) : flag_(flag) { flag_ = true; }
        ~Running() override { flag_ = false; }
        bool& flag_;
    };
};

std::unique_ptr<PortWatch> noNotifications(std::function<void()>) {
    return nullptr;
}

class PortChangesTest : public testing::Test {
protected:
    int signalled = 0;

    void count(PortChangeNotifier& notifier) {
        QObject::connect(&notifier, &PortChangeNotifier::portsMayHaveChanged, [this] { ++signalled; });
    }

    // Waits for the next signal, for five seconds at most.
    static bool nextSignal(PortChangeNotifier& notifier) {
        QEventLoop loop;
        QObject::connect(&notifier, &PortChangeNotifier::portsMayHaveChanged, &loop, &QEventLoop::quit);
        // A timeout ends the loop with 1, a signal with 0 through quit. With the loop as context,
        // the pending call is dropped once the loop is destroyed on return.
        QTimer::singleShot(5000, &loop, [&loop] { loop.exit(1); });
        return loop.exec() == 0;
    }

    static QTimer* rereadTimer(PortChangeNotifier& notifier) {
        return notifier.findChild<QTimer*>(QStringLiteral("portRereads"));
    }
};

TEST_F(PortChangesTest, EachNotificationSignalsOnceAndNoTimerRuns) {
    FakeWatch system;
    {
        // The inner block destroys the notifier while `system` still lives, so the end of the
        // watch can be seen.
        PortChangeNotifier notifier(system.starter(), false, 10ms);
        count(notifier);

        system.changed();
        system.changed();

        EXPECT_EQ(signalled, 2);
        EXPECT_FALSE(notifier.rereadsOnTimer());
        EXPECT_EQ(rereadTimer(notifier), nullptr);
        EXPECT_TRUE(system.running);
    }
    EXPECT_FALSE(system.running);
}

TEST_F(PortChangesTest, NotificationsWhilePausedSignalOnceOnResume) {
    FakeWatch system;
    PortChangeNotifier notifier(system.starter(), false, 10ms);
    count(notifier);

    notifier.pause();
    system.changed();
    system.changed();
    EXPECT_EQ(signalled, 0);

    // Two changes during the pause merge into one signal, and resuming uses it up: the second
    // resume adds none.
    notifier.resume();
    EXPECT_EQ(signalled, 1);
    notifier.resume();
    EXPECT_EQ(signalled, 1);

    notifier.pause();
    notifier.resume();
    EXPECT_EQ(signalled, 1) << "nothing happened while paused";
}

TEST_F(PortChangesTest, WithoutNotificationsTheTimerRereadsUnlessPaused) {
    PortChangeNotifier notifier(noNotifications, false, 10ms);
    ASSERT_TRUE(notifier.rereadsOnTimer());
    QTimer* timer = rereadTimer(notifier);
    ASSERT_NE(timer, nullptr);

    EXPECT_TRUE(nextSignal(notifier));

    notifier.pause();
    EXPECT_FALSE(timer->isActive());
    notifier.resume();
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(nextSignal(notifier));
}

TEST_F(PortChangesTest, PortsNoNotificationCoversAreRereadBesideTheNotifications) {
    FakeWatch system;
    PortChangeNotifier notifier(system.starter(), true, 10ms);
    count(notifier);

    EXPECT_TRUE(notifier.rereadsOnTimer());
    EXPECT_TRUE(nextSignal(notifier));
    // The timer may have signalled more than once by now. No event loop runs from here on, so it
    // cannot fire, and the one extra signal comes from the notification.
    const int afterTimer = signalled;
    system.changed();
    EXPECT_EQ(signalled, afterTimer + 1);
}

// The simulated tool's ports appear in a folder that no system notification covers.
TEST_F(PortChangesTest, SystemNotifierRereadsWhereSimulatedPortsAreListed) {
    const ScopedEnvironmentVariable portFolder("FLASHDOCK_PORT_FOLDER", "/tmp/flashdock-ports");
    PortChangeNotifier notifier;

    ASSERT_TRUE(notifier.rereadsOnTimer());
    // A port plugged in shows within two seconds, its re-read included.
    EXPECT_LT(rereadTimer(notifier)->interval(), 2000);
}

} // namespace
