#pragma once
// What the window tests need around the game program: a private X server (Xvfb on a display it picks
// itself), child processes with a deadline on every wait, xdotool for real pointer and key input, and a
// polite close (WM_DELETE_WINDOW, as a window manager's close button sends it). Every wait has a timeout
// and every child is killed when its owner goes, so a fault fails a test instead of hanging the run.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tindra::Testing {

using Seconds = std::chrono::duration<double>;

class ChildProcess
{
  public:
    // Starts `argv` with the current environment plus `env` (which overrides); stdout and stderr go to
    // `logFile` (appended). Null when the program cannot be started.
    static std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& argv,
                                               const std::map<std::string, std::string>& env,
                                               const std::filesystem::path& logFile, std::string* why = nullptr);
    ~ChildProcess(); // kills a child that still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int Pid() const { return _pid; }
    bool Running();
    // The exit status (the signal number + 128 for a killed child), or none when `timeout` passed first.
    std::optional<int> Wait(Seconds timeout);
    void Signal(int signal);
    // SIGKILL and reap.
    void Kill();

  private:
    friend class XvfbServer;
    explicit ChildProcess(int pid) : _pid(pid) {}
    int _pid;
    std::optional<int> _status;
};

struct CommandResult
{
    std::optional<int> exitCode; // none: killed at the deadline
    std::string output;          // stdout and stderr together
};

// Runs a short command to its end (at most `timeout`).
CommandResult RunCommand(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                         Seconds timeout = Seconds(20));

class XvfbServer
{
  public:
    // Starts Xvfb with one screen of the given size on a display number it picks; none (and why) when
    // Xvfb is missing or does not come up.
    static std::unique_ptr<XvfbServer> Start(int width, int height, std::string* why);
    ~XvfbServer();

    const std::string& Display() const { return _display; } // ":N"
    // DISPLAY and the variables that keep SDL from looking for a sound card or a session bus.
    std::map<std::string, std::string> Environment() const;

    // xdotool on this display; false (with its output) when it failed.
    bool Xdotool(const std::vector<std::string>& args, std::string* output = nullptr) const;
    // The first window of the process, polled until it exists and is viewable.
    std::optional<unsigned long> WaitForWindow(int pid, Seconds timeout) const;
    // Sends WM_DELETE_WINDOW, as a window manager's close button does.
    bool CloseWindow(unsigned long window) const;

  private:
    XvfbServer() = default;
    std::unique_ptr<ChildProcess> _process;
    std::string _display;
    std::filesystem::path _log;
};

// Polls `probe` every 50 ms until it answers true or the timeout passes; true when it did.
bool WaitUntil(const std::function<bool()>& probe, Seconds timeout);

bool ProgramExists(const std::string& name);

} // namespace Tindra::Testing
