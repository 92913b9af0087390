// The real game as a child process, driven through its test control
// channel (platform/win/TestControl.h).
//
// The child is the built `velmor`, headless (or in a window on a given X
// display), in the data kit's folder, with
// user folders of its own (XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME in
// a scratch folder), its own VELMOR_NET_PORT and whatever arguments and
// environment the test adds. Every exchange with it has a time-out, so a
// test never hangs on a child that stopped answering; the child is killed
// when the object goes, and also when the test program dies (it is bound
// to its parent's life).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/TestFolders.h"

// What "state" answered, by key ("mode", "tick", "message", ...).
using GameState = std::map<std::string, std::string>;

class CGameProcess {
public:
    struct Options {
        std::vector<std::string> args;                          // after the program's name
        std::vector<std::pair<std::string, std::string>> env;  // added to (or replacing) the test's
        int netPort = 0;                                        // VELMOR_NET_PORT; 0 = any free port
        std::string name = "game";                              // for failure messages
        // An X display to open a real window on (SDL, windowed); empty:
        // headless.
        std::string display;
    };

    explicit CGameProcess(Options options) : m_options(std::move(options)), m_folder("velmor-game") {
        for (const char* sub : {"data", "config", "cache"}) std::filesystem::create_directories(m_folder.Path() / sub);
        m_socket = m_folder.Name("control.sock");
        m_log = m_folder.Name("output.txt");
        Start();
    }
    ~CGameProcess() {
        if (m_fd >= 0) close(m_fd);
        Kill();
    }
    CGameProcess(const CGameProcess&) = delete;
    CGameProcess& operator=(const CGameProcess&) = delete;

    // Connects to the child's channel; false when it does not open within
    // `ms` or the child died first.
    bool Connect(int ms = 30000) {
        const auto end = Deadline(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (!Alive()) return false;
            int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::strncpy(addr.sun_path, m_socket.c_str(), sizeof addr.sun_path - 1);
            if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
                m_fd = fd;
                return true;
            }
            close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Sends one command and returns its answer line, or "" when the child
    // gave none within `ms`. The child answers every command, in order,
    // however late: the answer of a command given up on is owed, and is
    // passed over when it comes, so a late "OK" or state is never taken
    // for the answer of a later command (a loaded machine delays them).
    std::string Command(const std::string& line, int ms = 5000) {
        if (m_fd < 0 && !Connect()) return "";
        std::string out = line + "\n";
        if (send(m_fd, out.data(), out.size(), MSG_NOSIGNAL) != ssize_t(out.size())) return "";
        const auto end = Deadline(ms);
        for (;;) {
            size_t eol = m_in.find('\n');
            if (eol != std::string::npos) {
                std::string answer = m_in.substr(0, eol);
                m_in.erase(0, eol + 1);
                if (m_owed > 0) {
                    --m_owed;
                    continue;
                }
                return answer;
            }
            int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
            if (left <= 0) {
                ++m_owed;
                return "";
            }
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, left) <= 0) continue;
            char buffer[4096];
            ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0) return "";
            m_in.append(buffer, size_t(n));
        }
    }

    bool Click(int x, int y) { return Command("click " + std::to_string(x) + " " + std::to_string(y)) == "OK"; }
    bool RightClick(int x, int y) { return Command("rclick " + std::to_string(x) + " " + std::to_string(y)) == "OK"; }
    bool Down(int x, int y) { return Command("down " + std::to_string(x) + " " + std::to_string(y)) == "OK"; }
    bool Up(int x, int y) { return Command("up " + std::to_string(x) + " " + std::to_string(y)) == "OK"; }
    bool Move(int x, int y) { return Command("move " + std::to_string(x) + " " + std::to_string(y)) == "OK"; }
    bool Key(int vk) { return Command("key " + std::to_string(vk)) == "OK"; }
    bool Type(const std::string& text) { return Command("type " + text) == "OK"; }
    bool Shot(const std::string& path) { return Command("shot " + path, 20000) == "OK"; }
    bool Quit() { return Command("quit") == "OK"; }
    // The window's close button.
    bool CloseWindow() { return Command("close") == "OK"; }

    // The child's state; empty when it did not answer.
    GameState State() {
        GameState state;
        std::string answer = Command("state");
        if (answer.rfind("OK", 0) != 0) return state;
        std::istringstream in(answer.size() > 3 ? answer.substr(3) : "");
        std::string field;
        while (std::getline(in, field, '\t')) {
            size_t eq = field.find('=');
            if (eq != std::string::npos) state[field.substr(0, eq)] = field.substr(eq + 1);
        }
        return state;
    }
    // Asks for the state until `done` holds (true) or `ms` pass (false);
    // `meanwhile` runs between the questions (a test's own session pump).
    bool WaitFor(const std::function<bool(const GameState&)>& done, int ms = 45000,
                 const std::function<void()>& meanwhile = nullptr) {
        const auto end = Deadline(ms);
        while (std::chrono::steady_clock::now() < end) {
            GameState s = State();
            if (!s.empty() && done(s)) return true;
            if (s.empty() && !Alive()) return false;
            if (meanwhile) meanwhile();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool WaitForMode(int mode, int ms = 45000) {
        return WaitFor([mode](const GameState& s) { return s.count("mode") && s.at("mode") == std::to_string(mode); }, ms);
    }

    bool Alive() {
        if (m_pid <= 0) return false;
        int status = 0;
        pid_t r = waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            m_exitStatus = status;
            m_pid = -1;
            return false;
        }
        return r == 0;
    }
    // Waits up to `ms` for the child to end by itself; its exit code, or -1.
    int WaitExit(int ms = 10000) {
        const auto end = Deadline(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (!Alive()) return WIFEXITED(m_exitStatus) ? WEXITSTATUS(m_exitStatus) : -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    void Kill() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &m_exitStatus, 0);
        m_pid = -1;
    }
    // Asks the program to end, as the system does at a shutdown; its exit
    // code, or -1 when it had to be killed after `ms`.
    int Terminate(int ms = 20000) {
        if (m_pid <= 0) return -1;
        kill(m_pid, SIGTERM);
        const int code = WaitExit(ms);
        if (m_pid > 0) Kill();
        return code;
    }

    // What the child wrote to standard output and error.
    std::string Output() const {
        std::ifstream in(m_log);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    const std::filesystem::path& Folder() const { return m_folder.Path(); }
    std::filesystem::path DataFolder() const { return m_folder.Path() / "data"; }
    const std::string& Name() const { return m_options.name; }
    pid_t Pid() const { return m_pid; }

private:
    static std::chrono::steady_clock::time_point Deadline(int ms) {
        return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    }

    void Start() {
        // VELMOR_GAME_BINARY: a copy of the game to run instead of the
        // build's own (a long stress run goes on while the build changes).
        const char* binary = std::getenv("VELMOR_GAME_BINARY");
        std::vector<std::string> args{binary && *binary ? std::string(binary) : std::string(VELMOR_BINARY_DIR) + "/velmor"};
        args.insert(args.end(), m_options.args.begin(), m_options.args.end());
        std::vector<std::pair<std::string, std::string>> env{
            {"VELMOR_HEADLESS", "1"},
            {"VELMOR_CONTROL", m_socket},
            {"XDG_DATA_HOME", m_folder.Name("data")},
            {"XDG_CONFIG_HOME", m_folder.Name("config")},
            {"XDG_CACHE_HOME", m_folder.Name("cache")},
            {"VELMOR_NET_PORT", std::to_string(m_options.netPort)},
            {"SDL_AUDIODRIVER", "dummy"},
        };
        if (!m_options.display.empty()) {
            env[0].second = "0";
            env.push_back({"DISPLAY", m_options.display});
            env.push_back({"SDL_VIDEODRIVER", "x11"});
            env.push_back({"VELMOR_WINDOWED", "1"});
        }
        env.insert(env.end(), m_options.env.begin(), m_options.env.end());
        const std::string kit = KitFolder().string();
        const pid_t parent = getpid();
        m_pid = fork();
        if (m_pid == 0) {
            // Bound to the test program: a crashed or killed test leaves
            // no game behind.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(127);
            int out = open(m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0) {
                dup2(out, 1);
                dup2(out, 2);
            }
            if (chdir(kit.c_str()) != 0) _exit(127);
            for (const auto& [key, value] : env) setenv(key.c_str(), value.c_str(), 1);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }

    Options m_options;
    CScratchFolder m_folder;
    std::string m_socket;
    std::string m_log;
    pid_t m_pid = -1;
    int m_exitStatus = 0;
    int m_fd = -1;
    std::string m_in;
    int m_owed = 0;  // answers of commands given up on, still to come
};
