/*
 * Runs programs under test against a private, virtual X display. Everything launched goes through
 * Spawn, which lays the caller's variables over the inherited environment and redirects the
 * standard streams. ChildProcess keeps a long-running child and reaps it exactly once, while
 * RunCommand runs a short one to completion and collects its output. XvfbServer builds on both:
 * Start launches the server and learns its display number through a pipe, and the window helpers
 * then talk to that display. Waiting is done by polling against steady-clock deadlines.
 */
#include "XvfbSession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef SPIDER_HAVE_X11
#include <X11/Xlib.h>
#endif

#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace Tindra::Testing {

namespace {

using Clock = std::chrono::steady_clock;

// Loads the inherited variables into a map first and the overrides second, so an override replaces
// its namesake instead of adding a duplicate: inherited DISPLAY=:0 with an override of :99 gives
// the single entry DISPLAY=:99.
std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& env)
{
    std::map<std::string, std::string> all;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        // Splits at the first '=' only, so a value may itself contain '='. Entries with no '=' are
        // dropped.
        const size_t eq = entry.find('=');
        if (eq != std::string::npos)
            all[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [key, value] : env)
        all[key] = value;
    std::vector<std::string> out;
    for (const auto& [key, value] : all)
        out.push_back(key + "=" + value);
    return out;
}

// The result points into the given strings, which must outlive it and stay unmodified while it is
// in use. The closing null is the terminator that the spawn call expects for both argument and
// environment arrays.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (std::string& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// posix_spawn with stdout/stderr on `outFd` and stdin from /dev/null; extra fds are inherited as given.
int Spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env, int outFd,
          const std::vector<std::pair<int, int>>& extraFds, std::string* why)
{
    // Local copies supply the writable char pointers that posix_spawnp takes. argv must hold at
    // least the program name, since its first entry is what gets looked up.
    std::vector<std::string> args = argv;
    std::vector<std::string> envs = MergedEnvironment(env);
    std::vector<char*> argp = Pointers(args), envp = Pointers(envs);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, outFd, 2);
    // File actions run in the order they were added. These come last, so a target of 1 or 2 here
    // would override the output redirection above.
    for (const auto& [from, to] : extraFds)
        posix_spawn_file_actions_adddup2(&actions, from, to);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so the message is built from rc and not from
    // errno.
    if (rc != 0) {
        if (why)
            *why = "cannot start " + argv[0] + ": " + std::strerror(rc);
        return -1;
    }
    return pid;
}

// Folds a wait status into one number, shell style: a normal exit gives its own code, and death by
// signal 9 gives 128 + 9 = 137.
int StatusToCode(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

} // namespace

// --- ChildProcess ----------------------------------------------------------------------------------------

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::vector<std::string>& argv,
                                                  const std::map<std::string, std::string>& env,
                                                  const std::filesystem::path& logFile, std::string* why)
{
    const int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (why)
            *why = "cannot open " + logFile.string();
        return nullptr;
    }
    // The child gets its own duplicates of the log descriptor, so the parent can close its copy
    // whether or not the spawn worked.
    const int pid = Spawn(argv, env, fd, {}, why);
    ::close(fd);
    if (pid < 0)
        return nullptr;
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid));
}

// A child that has not been reaped yet is killed and waited for, so destroying the object leaves
// neither a running process nor a zombie.
ChildProcess::~ChildProcess()
{
    if (!_status)
        Kill();
}

// Also reaps: the first call that finds the child finished stores its code in _status. From then
// on the pid is not touched again, because the system may hand it to another process.
bool ChildProcess::Running()
{
    if (_status)
        return false;
    int status = 0;
    if (::waitpid(_pid, &status, WNOHANG) == _pid)
        _status = StatusToCode(status);
    return !_status;
}

// Returns the exit code, or an empty optional if the child is still running at the timeout; it is
// not killed then. Test for presence, not value, as a clean exit holds 0.
std::optional<int> ChildProcess::Wait(Seconds timeout)
{
    WaitUntil([this] { return !Running(); }, timeout);
    return _status;
}

void ChildProcess::Signal(int signal)
{
    if (!_status)
        ::kill(_pid, signal);
}

void ChildProcess::Kill()
{
    if (_status)
        return;
    ::kill(_pid, SIGKILL);
    // This wait blocks, but SIGKILL cannot be caught or ignored. If the wait fails, -1 is stored
    // so that later calls still treat the child as finished.
    int status = 0;
    if (::waitpid(_pid, &status, 0) == _pid)
        _status = StatusToCode(status);
    else
        _status = -1;
}

// --- commands ------------------------------------------------------------------------------------------------

CommandResult RunCommand(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                         Seconds timeout)
{
    CommandResult result;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return result;
    std::string why;
    // The parent must close its write end right after the spawn; otherwise read would never report
    // end of output. A failed start returns its reason in the output field.
    const int pid = Spawn(argv, env, fds[1], {}, &why);
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        result.output = why;
        return result;
    }
    // One deadline covers both reading the output and waiting for the exit, so the second phase
    // gets only the time left over from the first.
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, int(left)) <= 0)
            continue;
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break; // end of output: the command is done (or closed its output)
        result.output.append(buffer, size_t(n));
    }
    ::close(fds[0]);
    int status = 0;
    // Output can end before the process does, hence a separate wait. On timeout the child is
    // killed and reaped, and the result keeps the output so far with exitCode unset by this
    // function.
    if (!WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, deadline - Clock::now())) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return result;
    }
    result.exitCode = StatusToCode(status);
    return result;
}

// Probes before looking at the clock, so even a zero or negative timeout gets one attempt. A slow
// probe is not interrupted and can overrun the timeout.
bool WaitUntil(const std::function<bool()>& probe, Seconds timeout)
{
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
    for (;;) {
        if (probe())
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool ProgramExists(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && ::access((std::filesystem::path(folder) / name).c_str(), X_OK) == 0)
            return true;
    return false;
}

// --- Xvfb ----------------------------------------------------------------------------------------------------

std::unique_ptr<XvfbServer> XvfbServer::Start(int width, int height, std::string* why)
{
    if (!ProgramExists("Xvfb")) {
        *why = "Xvfb is not installed (scripts/deps installs it: package xvfb)";
        return nullptr;
    }
    // Xvfb picks a free display itself and writes its number to the pipe once it accepts clients, which
    // avoids both guessing a free number and racing another test for it.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        *why = "no pipe";
        return nullptr;
    }
    // Created before the spawn so that each later early return runs the destructor, which stops
    // any started process and removes the log.
    std::unique_ptr<XvfbServer> server(new XvfbServer);
    server->_log = std::filesystem::temp_directory_path() / ("xvfb-" + std::to_string(::getpid()) + ".log");
    const int logFd = ::open(server->_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    constexpr int DisplayFd = 3;
    const int pid = Spawn({"Xvfb", "-displayfd", std::to_string(DisplayFd), "-screen", "0", screen, "-nolisten", "tcp",
                           "-noreset"},
                          {}, logFd >= 0 ? logFd : 2, {{fds[1], DisplayFd}}, why);
    if (logFd >= 0)
        ::close(logFd);
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return nullptr;
    }
    server->_process.reset(new ChildProcess(pid));

    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0)
            continue;
        char c[16];
        const ssize_t n = ::read(fds[0], c, sizeof c);
        // Zero means the write end was closed, as when Xvfb exits early, so a failed start is
        // noticed without using up the 20 seconds.
        if (n <= 0)
            break;
        number.append(c, size_t(n));
    }
    ::close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' '))
        number.pop_back();
    if (number.empty()) {
        // The log has to be read before returning, because destroying server deletes it.
        std::ifstream log(server->_log);
        std::stringstream text;
        text << log.rdbuf();
        *why = "Xvfb did not come up: " + text.str();
        return nullptr;
    }
    // The trimmed text becomes a display name: "99\n" turns into ":99".
    server->_display = ":" + number;
    return server;
}

// Asks politely with SIGTERM, allows five seconds, then kills. The log is removed last, once its
// writer is gone.
XvfbServer::~XvfbServer()
{
    if (_process) {
        _process->Signal(SIGTERM);
        if (!_process->Wait(Seconds(5)))
            _process->Kill();
    }
    std::error_code ignored;
    std::filesystem::remove(_log, ignored);
}

std::map<std::string, std::string> XvfbServer::Environment() const
{
    return {{"DISPLAY", _display},
            {"SDL_VIDEODRIVER", "x11"},
            {"SDL_AUDIODRIVER", "dummy"},
            {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
}

bool XvfbServer::Xdotool(const std::vector<std::string>& args, std::string* output) const
{
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    const CommandResult r = RunCommand(argv, Environment(), Seconds(20));
    if (output)
        *output = r.output;
    return r.exitCode == 0;
}

// A failed search or empty output counts as "not yet" and is retried until the timeout. If several
// windows match, the first id printed is taken.
std::optional<unsigned long> XvfbServer::WaitForWindow(int pid, Seconds timeout) const
{
    std::optional<unsigned long> found;
    WaitUntil(
        [&] {
            std::string out;
            if (!Xdotool({"search", "--onlyvisible", "--pid", std::to_string(pid)}, &out))
                return false;
            std::stringstream lines(out);
            unsigned long id = 0;
            if (!(lines >> id))
                return false;
            found = id;
            return true;
        },
        timeout);
    return found;
}

// Sends the window the message a window manager sends when its close button is pressed, so the
// program can shut down by its normal path. True means the event was sent, not that the window has
// closed.
bool XvfbServer::CloseWindow(unsigned long window) const
{
#ifdef SPIDER_HAVE_X11
    ::Display* display = XOpenDisplay(_display.c_str());
    if (!display)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Format 32 selects the long array of the message data, which the next two lines fill.
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return sent != 0;
#else
    (void)window;
    return false;
#endif
}

} // namespace Tindra::Testing
