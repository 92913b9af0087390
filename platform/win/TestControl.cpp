/*
 * Runs a test channel on a Unix socket named by VELMOR_CONTROL: a test connects and sends one
 * command per line, and each gets one answer line. AfxOpenTestControl binds and listens, and
 * AfxServiceTestControl accepts waiting clients, reads what each sent without blocking, and passes
 * every whole line to Run. Run feeds mouse and key input to the message queue, reports state
 * through the reporter, writes a screenshot or ends the program. AfxTestControlWait lets a wait
 * also wake on the channel's sockets. All the state sits in the one Channel that C() returns.
 */
#include "platform/win/TestControl.h"

#include <cairo.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "platform/win/Display.h"
#include "platform/win/MessageQueue.h"

namespace {

// Bytes that do not yet end in a newline stay in `in` until the rest of the line arrives.
struct Client {
    int fd = -1;
    std::string in;
};

// `listen` is -1 while the channel is closed; `busy` is set while AfxServiceTestControl runs.
struct Channel {
    int listen = -1;
    std::string path;
    std::vector<Client> clients;
    std::function<std::string()> reporter;
    bool busy = false;
};

Channel& C() {
    static Channel c;
    return c;
}

// A command line longer than this is not a test talking: the client goes.
constexpr size_t kMaxLine = 4096;

// The listening socket is made non-blocking so that accept4 returns at once when no one is
// waiting.
void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Writes the whole answer; a reader that takes nothing for a second is
// dropped rather than waited on.
bool Answer(int fd, const std::string& text) {
    std::string line = text + "\n";
    size_t done = 0;
    auto start = std::chrono::steady_clock::now();
    while (done < line.size()) {
        // MSG_NOSIGNAL turns a write to a client that hung up into an error instead of a SIGPIPE.
        ssize_t n = send(fd, line.data() + done, line.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        // The second counts from the start of the answer, and it is checked only when a send takes
        // nothing.
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(1)) return false;
        pollfd p{fd, POLLOUT, 0};
        // Waits up to 10 ms for room in the socket before trying again, instead of spinning.
        poll(&p, 1, 10);
    }
    return true;
}

bool WritePng(const std::string& path) {
    const CPixelSurface& screen = AfxGetScreen();
    if (screen.IsEmpty()) return false;
    const int w = screen.GetWidth(), h = screen.GetHeight();
    // Each screen row of width * 4 bytes is copied into cairo's rows one at a time, because
    // cairo's stride can be wider than the screen's rows.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return false;
    // Flushing before the data is written and marking it dirty afterwards lets cairo see pixels
    // written behind its back.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) std::memcpy(data + size_t(y) * size_t(stride), screen.GetRow(y), size_t(w) * 4);
    cairo_surface_mark_dirty(s);
    bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

bool ReadInt(std::istringstream& in, int& value) { return bool(in >> value); }

std::string Run(const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    int x = 0, y = 0;
    // Every mouse command first moves the pointer to X,Y. For example, "click 100 40" is a move,
    // then a left press and a left release there.
    if (verb == "move" || verb == "click" || verb == "rclick" || verb == "down" || verb == "up") {
        if (!ReadInt(in, x) || !ReadInt(in, y)) return "ERROR: " + verb + " needs X and Y.";
        AfxInputMouseMove(x, y);
        // A drag: the left button pressed in one command, let go in another.
        if (verb == "down" || verb == "up") {
            AfxInputMouseButton(0, verb == "down", x, y);
        } else if (verb != "move") {
            const int button = verb == "click" ? 0 : 1;
            AfxInputMouseButton(button, true, x, y);
            AfxInputMouseButton(button, false, x, y);
        }
        return "OK";
    }
    if (verb == "key") {
        int vk = 0;
        if (!ReadInt(in, vk) || vk <= 0 || vk > 255) return "ERROR: key needs a virtual-key code 1..255.";
        AfxInputKey(UINT(vk), true);
        AfxInputKey(UINT(vk), false);
        return "OK";
    }
    if (verb == "type") {
        // As a keyboard types: each letter, digit and blank as its key
        // (with Shift for a capital) and its character.
        std::string text = line.size() > 5 ? line.substr(5) : "";
        for (unsigned char ch : text) {
            UINT vk = 0;
            bool shift = false;
            if (ch >= 'a' && ch <= 'z') vk = ch - 'a' + 'A';
            else if (ch >= 'A' && ch <= 'Z') vk = ch, shift = true;
            else if ((ch >= '0' && ch <= '9') || ch == ' ') vk = ch;
            if (shift) AfxInputKey(VK_SHIFT, true);
            if (vk) AfxInputKey(vk, true);
            AfxInputChar(ch);
            if (vk) AfxInputKey(vk, false);
            if (shift) AfxInputKey(VK_SHIFT, false);
        }
        return "OK";
    }
    if (verb == "state") {
        std::string s = C().reporter ? C().reporter() : std::string();
        // Line breaks are made blanks so the state stays a single answer line.
        for (char& ch : s)
            if (ch == '\n' || ch == '\r') ch = ' ';
        return "OK " + s;
    }
    if (verb == "shot") {
        // The file name is the rest of the line, so it may contain blanks.
        std::string path = line.size() > 5 ? line.substr(5) : "";
        if (path.empty()) return "ERROR: shot needs a file name.";
        return WritePng(path) ? "OK" : "ERROR: The screen could not be written to " + path + ".";
    }
    if (verb == "quit") {
        AfxRequestTerminate();
        return "OK";
    }
    if (verb == "close") {
        // The window's close button, as the window manager sends it.
        AfxInputClose();
        return "OK";
    }
    return "ERROR: Unknown command \"" + verb + "\".";
}

// Reads what a client sent and answers each whole line; false when the
// client is gone or misbehaves.
bool ServiceClient(Client& client) {
    char buffer[1024];
    for (;;) {
        // Reads until the socket has nothing more (EAGAIN). A client that sends more than four
        // times kMaxLine bytes at once is dropped.
        ssize_t n = recv(client.fd, buffer, sizeof buffer, 0);
        if (n == 0) return false;
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            return false;
        }
        client.in.append(buffer, size_t(n));
        if (client.in.size() > kMaxLine * 4) return false;
    }
    size_t eol;
    while ((eol = client.in.find('\n')) != std::string::npos) {
        std::string line = client.in.substr(0, eol);
        client.in.erase(0, eol + 1);
        // A trailing carriage return is removed so that clients ending lines with CRLF work. Empty
        // lines get no answer.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kMaxLine) return false;
        if (line.empty()) continue;
        if (!Answer(client.fd, Run(line))) return false;
    }
    // An unfinished line already longer than kMaxLine drops the client.
    return client.in.size() <= kMaxLine;
}

}  // namespace

bool AfxOpenTestControl() {
    Channel& c = C();
    if (c.listen >= 0) return true;
    const char* path = std::getenv("VELMOR_CONTROL");
    // Without the variable there is no channel, and the function returns false without a message.
    if (!path || !*path) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path must hold the name and its terminating NUL.
    if (std::strlen(path) >= sizeof addr.sun_path) {
        std::fprintf(stderr, "ERROR: The control socket's name is too long: %s\n", path);
        return false;
    }
    std::strcpy(addr.sun_path, path);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A socket file left from an earlier run would make bind fail, so it is removed first.
    unlink(path);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 4) != 0) {
        std::fprintf(stderr, "ERROR: The control socket %s could not be opened: %s\n", path, std::strerror(errno));
        close(fd);
        return false;
    }
    SetNonBlocking(fd);
    c.listen = fd;
    c.path = path;
    return true;
}

void AfxCloseTestControl() {
    Channel& c = C();
    for (Client& client : c.clients) close(client.fd);
    c.clients.clear();
    if (c.listen >= 0) {
        close(c.listen);
        unlink(c.path.c_str());
    }
    c.listen = -1;
}

bool AfxIsTestControlOpen() { return C().listen >= 0; }

void AfxServiceTestControl() {
    Channel& c = C();
    // Commands only queue input or read state, so nothing they do services
    // the channel again; the guard keeps it that way.
    if (c.listen < 0 || c.busy) return;
    c.busy = true;
    // Done's destructor clears `busy` on every way out of this function.
    struct Done {
        Channel& c;
        ~Done() { c.busy = false; }
    } done{c};
    for (;;) {
        // Accepts every connection that is waiting; the loop ends when accept4 fails, as it does
        // once none is left.
        int fd = accept4(c.listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        c.clients.push_back({fd, {}});
    }
    // `i` advances only when a client is kept, since erasing one moves the next client into slot
    // `i`.
    for (size_t i = 0; i < c.clients.size();) {
        if (ServiceClient(c.clients[i])) {
            ++i;
            continue;
        }
        close(c.clients[i].fd);
        c.clients.erase(c.clients.begin() + long(i));
    }
}

void AfxTestControlWait(int ms, const std::vector<pollfd>& handles) {
    // A wait of zero or less returns at once, without polling.
    if (ms <= 0) return;
    Channel& c = C();
    std::vector<pollfd> fds(handles);
    if (c.listen >= 0) fds.push_back({c.listen, POLLIN, 0});
    for (const Client& client : c.clients)
        if (client.fd >= 0) fds.push_back({client.fd, POLLIN, 0});
    // Returns after `ms` milliseconds or as soon as any descriptor is readable; which one is not
    // reported.
    poll(fds.data(), fds.size(), ms);
}

// Without a reporter, "state" answers with a bare "OK ".
void AfxSetTestControlReporter(std::function<std::string()> reporter) { C().reporter = std::move(reporter); }
