#include "platform/Thread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {
// While output floods in, a worker's next hand-over follows the last one within microseconds. Each side
// looks for the other this long before it goes to sleep, so that a flood of chunks costs no thread wake-up
// per chunk; both look with yields, so a busy machine loses little to the looking.
constexpr auto kLookBeforeSleeping = std::chrono::microseconds(50);

// The UI thread serves hand-overs for at most this long before it lets its event loop run again.
constexpr auto kLongestServing = std::chrono::milliseconds(5);

struct HandOver {
    const std::function<void()>* method;
    std::exception_ptr error;
    std::atomic<bool> done{false};
};

struct HandOverQueue {
    std::mutex mutex;
    std::condition_variable handedBack; // workers wait here for their hand-over to be done
    std::condition_variable queued;     // the UI thread waits here in CheckSynchronize with a timeout
    std::deque<HandOver*> pending;
    std::atomic<bool> anyPending{false}; // pending is not empty; read without the lock
    std::function<void()> wake;
    std::thread::id uiThread = std::this_thread::get_id();
    bool closed = false;
    bool uiLooking = false; // the UI thread looks for the next hand-over: no wake-up needed
};

// Never destroyed: workers of runs still active at exit stay parked in it.
HandOverQueue& handOvers() {
    static auto* queue = new HandOverQueue;
    return *queue;
}

void waitForEver(std::unique_lock<std::mutex>& lock, std::condition_variable& condition) {
    condition.wait(lock, [] { return false; });
}

// Whether `happened` came true within kLookBeforeSleeping.
template <class Condition> bool lookBeforeSleeping(Condition happened) {
    const auto until = std::chrono::steady_clock::now() + kLookBeforeSleeping;
    while (!happened()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::yield();
    }
    return true;
}

void push(HandOverQueue& queue, HandOver* handOver) {
    queue.pending.push_back(handOver);
    queue.anyPending = true;
}

HandOver* pop(HandOverQueue& queue) {
    HandOver* handOver = queue.pending.front();
    queue.pending.pop_front();
    queue.anyPending = !queue.pending.empty();
    return handOver;
}

// After a hand-over, while serving time is left: whether another is pending now or comes very soon. The
// lock is held on return.
bool nextHandOverComes(HandOverQueue& queue, std::unique_lock<std::mutex>& lock,
                       std::chrono::steady_clock::time_point servingEnd) {
    if (!queue.pending.empty())
        return true;
    if (std::chrono::steady_clock::now() >= servingEnd)
        return false;
    queue.uiLooking = true;
    lock.unlock();
    lookBeforeSleeping([&queue] { return queue.anyPending.load(); });
    lock.lock();
    queue.uiLooking = false;
    return !queue.pending.empty();
}
} // namespace

void TThread::Start() {
    std::thread([this] { runBody(); }).detach();
}

void TThread::runBody() {
    try {
        Execute();
    } catch (...) {
        // The body's own error ends the thread. Nobody waits for the thread, so it is reported here or never.
        std::fprintf(stderr, "A worker thread ended with an error: %s\n",
                     errorMessage(std::current_exception()).c_str());
    }
    if (FreeOnTerminate)
        delete this;
}

std::string errorMessage(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return caught.what();
    } catch (...) {
        return "an error that is no standard exception";
    }
}

void TThread::Synchronize(const std::function<void()>& method) {
    HandOverQueue& queue = handOvers();
    std::unique_lock<std::mutex> lock(queue.mutex);
    if (std::this_thread::get_id() == queue.uiThread) {
        lock.unlock();
        method();
        return;
    }
    if (queue.closed)
        waitForEver(lock, queue.handedBack);
    HandOver handOver{&method, nullptr};
    push(queue, &handOver);
    queue.queued.notify_one();
    // Woken under the lock, so that once closeUiHandOver has returned no worker reaches the event loop,
    // which goes away with the application.
    if (queue.wake && !queue.uiLooking)
        queue.wake();
    lock.unlock();
    if (!lookBeforeSleeping([&handOver] { return handOver.done.load(); })) {
        lock.lock();
        queue.handedBack.wait(lock, [&handOver] { return handOver.done.load(); });
    }
    if (handOver.error)
        std::rethrow_exception(handOver.error);
}

void setUiWakeUp(std::function<void()> wake) {
    HandOverQueue& queue = handOvers();
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.wake = std::move(wake);
    queue.uiThread = std::this_thread::get_id();
}

bool CheckSynchronize(int timeoutMs) {
    HandOverQueue& queue = handOvers();
    std::unique_lock<std::mutex> lock(queue.mutex);
    if (timeoutMs > 0)
        queue.queued.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&queue] { return !queue.pending.empty() || queue.closed; });
    const auto servingEnd = std::chrono::steady_clock::now() + kLongestServing;
    bool ran = false;
    while (!queue.closed && (ran ? nextHandOverComes(queue, lock, servingEnd) : !queue.pending.empty())) {
        HandOver* handOver = pop(queue);
        lock.unlock();
        try {
            (*handOver->method)();
        } catch (...) {
            handOver->error = std::current_exception();
        }
        lock.lock();
        handOver->done = true;
        // Notified once the lock is free, so that the worker does not wake only to wait for it.
        lock.unlock();
        queue.handedBack.notify_all();
        lock.lock();
        ran = true;
    }
    return ran;
}

void closeUiHandOver() {
    HandOverQueue& queue = handOvers();
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.closed = true;
    queue.queued.notify_all();
}
