#include "platform/Thread.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {
struct HandOver {
    const std::function<void()>* method;
    std::exception_ptr error;
    bool done = false;
};

struct HandOverQueue {
    std::mutex mutex;
    std::condition_variable handedBack; // workers wait here for their hand-over to be done
    std::condition_variable queued;     // the UI thread waits here in CheckSynchronize with a timeout
    std::deque<HandOver*> pending;
    std::function<void()> wake;
    std::thread::id uiThread = std::this_thread::get_id();
    bool closed = false;
};

// Never destroyed: workers of runs still active at exit stay parked in it.
HandOverQueue& handOvers() {
    static auto* queue = new HandOverQueue;
    return *queue;
}

void waitForEver(std::unique_lock<std::mutex>& lock, std::condition_variable& condition) {
    condition.wait(lock, [] { return false; });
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
    queue.pending.push_back(&handOver);
    queue.queued.notify_one();
    // Woken under the lock, so that once closeUiHandOver has returned no worker reaches the event loop,
    // which goes away with the application.
    if (queue.wake)
        queue.wake();
    queue.handedBack.wait(lock, [&handOver] { return handOver.done; });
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
    bool ran = false;
    while (!queue.closed && !queue.pending.empty()) {
        HandOver* handOver = queue.pending.front();
        queue.pending.pop_front();
        lock.unlock();
        try {
            (*handOver->method)();
        } catch (...) {
            handOver->error = std::current_exception();
        }
        lock.lock();
        handOver->done = true;
        queue.handedBack.notify_all();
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
