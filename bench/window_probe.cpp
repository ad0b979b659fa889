// window_probe: watches a program's window from outside, through the X server alone, for window-figures.sh.
//
//   window_probe start PROGRAM [ARGUMENT...]
//       Starts PROGRAM, waits until it maps its first top-level window, prints the milliseconds from the start
//       to the map, and ends the program.
//   window_probe run WINDOW MARKS X Y
//       Follows one run of bench_tool, which notes its start and its end in the folder MARKS, in the window
//       WINDOW: pings the window every 10 ms from the tool's start until the status strip, at X,Y in the
//       window, turns from green (RUNNING) back to red (STOPPED). Prints "ready" once it watches, then one
//       line of figures: key=value, times in milliseconds.
//
// The ping is the window manager's _NET_WM_PING: the X server hands it to the program, whose UI thread answers
// it from its event loop, where it handles a click or a key. Pings leave on a fixed clock whether or not the
// earlier ones have been answered, so a window that stalls for a second shows a second's worth of late
// answers, as clicks at random moments would meet it.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock; // CLOCK_MONOTONIC, the clock bench_tool notes its marks in
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr auto kPingInterval = std::chrono::milliseconds(10);
constexpr auto kStatusLookInterval = std::chrono::milliseconds(1);
constexpr auto kStartTimeout = std::chrono::seconds(60);
constexpr auto kToolStartTimeout = std::chrono::seconds(30);
constexpr auto kRunTimeout = std::chrono::minutes(30);
constexpr auto kLastAnswersTimeout = std::chrono::seconds(5);

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "window_probe: %s\n", message.c_str());
    std::exit(1);
}

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return Milliseconds(to - from).count();
}

template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> ReplyPointer<Reply> owned(Reply* reply) {
    return ReplyPointer<Reply>(reply, &std::free);
}

class Display {
public:
    Display() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_))
            fail("cannot reach the X server named by DISPLAY");
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~Display() { xcb_disconnect(connection_); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    xcb_connection_t* connection() const { return connection_; }
    int fileDescriptor() const { return xcb_get_file_descriptor(connection_); }

    // Every top-level window's map, and the answers to pings, which the program sends to the root window.
    void watchRoot() {
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        sync();
    }

    // Returns once the server has handled every request sent so far.
    void sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

    xcb_atom_t atom(const char* name) {
        auto reply = owned(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
        if (!reply)
            fail(std::string("no atom ") + name);
        return reply->atom;
    }

    std::optional<uint32_t> cardinalProperty(xcb_window_t window, xcb_atom_t property) {
        auto reply = owned(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, property, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (!reply || xcb_get_property_value_length(reply.get()) != 4)
            return std::nullopt;
        return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    }

    // The colour of one pixel of a window as 0xRRGGBB, on a 24-bit true-colour screen such as Xvfb's.
    uint32_t pixel(xcb_window_t window, int16_t x, int16_t y) {
        auto reply = owned(xcb_get_image_reply(
            connection_, xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, 1, 1, ~0u), nullptr));
        if (!reply || xcb_get_image_data_length(reply.get()) < 4)
            fail("cannot read the window's pixels");
        uint32_t value;
        std::memcpy(&value, xcb_get_image_data(reply.get()), sizeof value);
        return value & 0xffffff;
    }

    // Waits up to `timeout` for something to read from the server; events already queued count.
    void waitForEvents(Clock::duration timeout) {
        pollfd watched{fileDescriptor(), POLLIN, 0};
        const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
        ::poll(&watched, 1, static_cast<int>(std::max<long long>(0, milliseconds)));
    }

    std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> nextEvent() {
        if (xcb_connection_has_error(connection_))
            fail("lost the X server");
        return {xcb_poll_for_event(connection_), &std::free};
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
};

uint8_t eventType(const xcb_generic_event_t& event) {
    return event.response_type & 0x7f;
}

// ---- start ----

pid_t startProgram(char** argv) {
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ) != 0)
        fail(std::string("cannot start ") + argv[0]);
    return pid;
}

int timeStart(char** programArguments) {
    Display display;
    display.watchRoot();
    const xcb_atom_t processProperty = display.atom("_NET_WM_PID");

    const Clock::time_point started = Clock::now();
    const pid_t pid = startProgram(programArguments);
    std::optional<Clock::time_point> mapped;
    while (!mapped) {
        if (Clock::now() - started > kStartTimeout)
            fail("the program mapped no window");
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            fail("the program ended before it mapped a window");
        display.waitForEvents(std::chrono::milliseconds(100));
        while (auto event = display.nextEvent()) {
            if (eventType(*event) != XCB_MAP_NOTIFY)
                continue;
            const auto& map = *reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
            // Menus and tool tips bypass the window manager; the program's windows carry its process id.
            if (!map.override_redirect && display.cardinalProperty(map.window, processProperty) == uint32_t(pid)) {
                mapped = Clock::now();
                break;
            }
        }
    }
    std::printf("%.2f\n", millisecondsBetween(started, *mapped));
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return 0;
}

// ---- run ----

// The monotonic time that bench_tool noted in MARKS/NAME, once it is there.
std::optional<Clock::time_point> readMark(const std::string& marks, const char* name) {
    std::ifstream file(marks + "/" + name);
    long long nanoseconds = 0;
    if (!(file >> nanoseconds))
        return std::nullopt;
    return Clock::time_point(std::chrono::nanoseconds(nanoseconds));
}

enum class StatusColour { Red, Green, Other };

StatusColour classify(uint32_t rgb) {
    const uint32_t red = rgb >> 16, green = (rgb >> 8) & 0xff, blue = rgb & 0xff;
    if (red > 200 && green < 60 && blue < 60)
        return StatusColour::Red;
    if (green > 100 && red < 60 && blue < 60)
        return StatusColour::Green;
    return StatusColour::Other;
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(rank, values.size() - 1)];
}

class RunWatch {
public:
    RunWatch(Display& display, xcb_window_t window, std::string marks, int16_t x, int16_t y)
        : display_(display), window_(window), marks_(std::move(marks)), x_(x), y_(y),
          protocols_(display.atom("WM_PROTOCOLS")), ping_(display.atom("_NET_WM_PING")),
          inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (inotify_ < 0 || ::inotify_add_watch(inotify_, marks_.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0)
            fail("cannot watch " + marks_);
    }
    ~RunWatch() { ::close(inotify_); }
    RunWatch(const RunWatch&) = delete;
    RunWatch& operator=(const RunWatch&) = delete;

    void follow() {
        const Clock::time_point watched = Clock::now();
        while (!stoppedShown_) {
            if (!toolStarted_ && Clock::now() > watched + kToolStartTimeout)
                fail("the tool did not start");
            if (Clock::now() > watched + kRunTimeout)
                fail("the run did not end in time");
            readMarks();
            if (toolStarted_)
                pingOnSchedule();
            if (toolExited_ || lookedAtStatus_ + kStatusLookInterval * 50 < Clock::now())
                lookAtStatus();
            waitForSomething();
            takeAnswers();
        }
        awaitLastAnswers();
    }

    void report() const {
        if (!runningShown_)
            fail("the status strip never showed RUNNING");
        std::vector<double> latencies;
        for (size_t i = 0; i < sent_.size(); ++i)
            latencies.push_back(millisecondsBetween(sent_[i], answered_[i].value_or(lastAnswerWait_)));
        const auto unanswered = std::count(answered_.begin(), answered_.end(), std::nullopt);
        std::printf("tool_ms=%.1f total_ms=%.1f stall_ms=%.1f pings=%zu unanswered=%td ping_p50_ms=%.2f "
                    "ping_p99_ms=%.2f ping_max_ms=%.2f\n",
                    millisecondsBetween(*toolStarted_, *toolExited_),
                    millisecondsBetween(*toolStarted_, *stoppedShown_),
                    millisecondsBetween(*toolExited_, *stoppedShown_), sent_.size(), unanswered,
                    percentile(latencies, 0.5), percentile(latencies, 0.99),
                    latencies.empty() ? 0.0 : *std::max_element(latencies.begin(), latencies.end()));
    }

private:
    void readMarks() {
        char events[4096];
        while (::read(inotify_, events, sizeof events) > 0) {
        }
        if (!toolStarted_) {
            toolStarted_ = readMark(marks_, "started");
            nextPing_ = Clock::now();
        } else if (!toolExited_) {
            toolExited_ = readMark(marks_, "exited");
        }
    }

    void pingOnSchedule() {
        const Clock::time_point now = Clock::now();
        while (nextPing_ <= now) {
            sendPing(static_cast<uint32_t>(sent_.size()));
            sent_.push_back(Clock::now());
            answered_.emplace_back();
            nextPing_ += kPingInterval;
        }
    }

    void sendPing(uint32_t number) {
        xcb_client_message_event_t ping{};
        ping.response_type = XCB_CLIENT_MESSAGE;
        ping.format = 32;
        ping.window = window_;
        ping.type = protocols_;
        ping.data.data32[0] = ping_;
        ping.data.data32[1] = number; // the time field: the answer brings it back unchanged
        ping.data.data32[2] = window_;
        xcb_send_event(display_.connection(), 0, window_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<char*>(&ping));
        xcb_flush(display_.connection());
    }

    void lookAtStatus() {
        lookedAtStatus_ = Clock::now();
        const StatusColour colour = classify(display_.pixel(window_, x_, y_));
        const Clock::time_point seen = Clock::now();
        if (colour == StatusColour::Green)
            runningShown_ = true;
        else if (colour == StatusColour::Red && runningShown_ && toolExited_)
            stoppedShown_ = seen;
    }

    void waitForSomething() {
        Clock::time_point until = toolStarted_ ? nextPing_ : Clock::now() + kPingInterval;
        if (toolExited_)
            until = std::min(until, lookedAtStatus_ + kStatusLookInterval);
        pollfd watched[] = {{display_.fileDescriptor(), POLLIN, 0}, {inotify_, POLLIN, 0}};
        const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        ::poll(watched, 2, static_cast<int>(std::max<long long>(0, milliseconds)));
    }

    void takeAnswers() {
        while (auto event = display_.nextEvent()) {
            if (eventType(*event) != XCB_CLIENT_MESSAGE)
                continue;
            const auto& answer = *reinterpret_cast<const xcb_client_message_event_t*>(event.get());
            const uint32_t number = answer.data.data32[1];
            if (answer.type == protocols_ && answer.data.data32[0] == ping_ && number < answered_.size() &&
                !answered_[number])
                answered_[number] = Clock::now();
        }
    }

    void awaitLastAnswers() {
        const Clock::time_point deadline = Clock::now() + kLastAnswersTimeout;
        while (std::count(answered_.begin(), answered_.end(), std::nullopt) > 0 && Clock::now() < deadline) {
            display_.waitForEvents(deadline - Clock::now());
            takeAnswers();
        }
        lastAnswerWait_ = Clock::now();
    }

    Display& display_;
    xcb_window_t window_;
    std::string marks_;
    int16_t x_, y_;
    xcb_atom_t protocols_, ping_;
    int inotify_;
    std::optional<Clock::time_point> toolStarted_, toolExited_;
    bool runningShown_ = false;
    std::optional<Clock::time_point> stoppedShown_;
    Clock::time_point lookedAtStatus_{};
    Clock::time_point nextPing_{};
    Clock::time_point lastAnswerWait_{};
    std::vector<Clock::time_point> sent_;
    std::vector<std::optional<Clock::time_point>> answered_;
};

int followRun(char** argv) {
    Display display;
    display.watchRoot();
    const auto window = static_cast<xcb_window_t>(std::strtoul(argv[0], nullptr, 0));
    RunWatch watch(display, window, argv[1], static_cast<int16_t>(std::atoi(argv[2])),
                   static_cast<int16_t>(std::atoi(argv[3])));
    std::printf("ready\n");
    std::fflush(stdout);
    watch.follow();
    watch.report();
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: window_probe start PROGRAM [ARGUMENT...]\n"
                         "       window_probe run WINDOW MARKS X Y\n");
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "start" && argc > 2)
        return timeStart(argv + 2);
    if (command == "run" && argc == 6)
        return followRun(argv + 2);
    return usage();
}
