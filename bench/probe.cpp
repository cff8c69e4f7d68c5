// The bench's instrument: one small X client that watches what a person would see, the same way
// for our program and for the reference players. It notes when a named window is mapped, when
// the marker band of a test clip first shows inside a rectangle of that window, when a rectangle
// shows a known picture again (a failure told in a status bar), and when popup windows come and go.
// Times are CLOCK_MONOTONIC seconds, the clock that the bench driver reads too, printed one event
// per line on standard output.
//
//   probe launch --name TEXT [--band RRGGBB] [--rect X,Y,W,H] [--timeout S] [--log FILE] -- ARGV
//       start T / pid P / mapped T WINDOW / picture T      (ARGV runs in a session of its own)
//   probe picture --window W --band RRGGBB [--rect X,Y,W,H] [--timeout S]
//       absent T (the band is not on screen now) / picture T (it is)
//   probe match --window W --rect X,Y,W,H --file F [--save] [--timeout S]
//       saved T (with --save: what the rectangle shows now is kept in F), or
//       ready T / matched T (it showed something else, then exactly what F holds)
//   probe popups [--timeout S]
//       ready T / map T WINDOW / unmap T WINDOW   (direct children of the root: menus, dialogs)
//
// Every wait is bounded by --timeout (default 30 s); exit status 2 means it ran out.

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

double Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void Say(const char* what, double when, const std::string& rest = {}) {
    std::printf("%s %.6f%s%s\n", what, when, rest.empty() ? "" : " ", rest.c_str());
    std::fflush(stdout);
}

[[noreturn]] void Fail(const char* message) {
    std::fprintf(stderr, "probe: %s\n", message);
    std::exit(1);
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct Options {
    std::string mode;
    std::string name;
    std::optional<uint32_t> band;
    std::optional<Rect> rect;
    xcb_window_t window = 0;
    double timeout = 30;
    std::string file;
    bool save = false;
    int intervalMs = 5;
    std::string log = "/dev/null";
    std::vector<char*> argv;
};

Options Parse(int argc, char** argv) {
    if (argc < 2)
        Fail("usage: probe launch|picture|settle|popups [options] [-- argv]");
    Options options;
    options.mode = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                Fail("an option lacks its value");
            return argv[++i];
        };
        if (arg == "--") {
            for (++i; i < argc; ++i)
                options.argv.push_back(argv[i]);
            break;
        }
        if (arg == "--name")
            options.name = value();
        else if (arg == "--band")
            options.band = uint32_t(std::stoul(value(), nullptr, 16));
        else if (arg == "--rect") {
            Rect r;
            if (std::sscanf(value().c_str(), "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) != 4 ||
                r.w <= 0 || r.h <= 0)
                Fail("--rect takes X,Y,W,H");
            options.rect = r;
        } else if (arg == "--window")
            options.window = xcb_window_t(std::stoul(value(), nullptr, 0));
        else if (arg == "--timeout")
            options.timeout = std::stod(value());
        else if (arg == "--file")
            options.file = value();
        else if (arg == "--save")
            options.save = true;
        else if (arg == "--interval")
            options.intervalMs = std::stoi(value());
        else if (arg == "--log")
            options.log = value();
        else
            Fail(("unknown option " + arg).c_str());
    }
    options.argv.push_back(nullptr);
    return options;
}

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

class Display {
public:
    Display() {
        connection_ = xcb_connect(nullptr, &screenNumber_);
        if (xcb_connection_has_error(connection_))
            Fail("cannot connect to the X server");
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int i = 0; i < screenNumber_; ++i)
            xcb_screen_next(&it);
        screen_ = it.data;
        wmName_ = Atom("WM_NAME");
        netWmName_ = Atom("_NET_WM_NAME");
        utf8_ = Atom("UTF8_STRING");
    }
    ~Display() { xcb_disconnect(connection_); }

    xcb_connection_t* c() const { return connection_; }
    xcb_window_t root() const { return screen_->root; }
    int fd() const { return xcb_get_file_descriptor(connection_); }

    void Select(xcb_window_t window, uint32_t mask) {
        xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
    }

    std::string Name(xcb_window_t window) {
        const std::pair<xcb_atom_t, xcb_atom_t> names[] = {{netWmName_, utf8_},
                                                           {wmName_, XCB_ATOM_ANY}};
        for (auto [atom, type] : names) {
            Reply<xcb_get_property_reply_t> reply(
                xcb_get_property_reply(
                    connection_, xcb_get_property(connection_, 0, window, atom, type, 0, 1024),
                    nullptr),
                &std::free);
            if (reply && xcb_get_property_value_length(reply.get()) > 0)
                return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                   size_t(xcb_get_property_value_length(reply.get())));
        }
        return {};
    }

    bool Viewable(xcb_window_t window) {
        Reply<xcb_get_window_attributes_reply_t> reply(
            xcb_get_window_attributes_reply(
                connection_, xcb_get_window_attributes(connection_, window), nullptr),
            &std::free);
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // The window's rectangle (or a part of it) in root coordinates, or nothing when it is gone.
    std::optional<Rect> OnScreen(xcb_window_t window, const std::optional<Rect>& part) {
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr),
            &std::free);
        Reply<xcb_translate_coordinates_reply_t> where(
            xcb_translate_coordinates_reply(
                connection_, xcb_translate_coordinates(connection_, window, root(), 0, 0), nullptr),
            &std::free);
        if (!geometry || !where)
            return std::nullopt;
        Rect r{where->dst_x, where->dst_y, geometry->width, geometry->height};
        if (part)
            r = Rect{r.x + part->x, r.y + part->y, part->w, part->h};
        // Clip to the screen: GetImage fails on any pixel outside it.
        const int right = std::min<int>(r.x + r.w, screen_->width_in_pixels);
        const int bottom = std::min<int>(r.y + r.h, screen_->height_in_pixels);
        r.x = std::max(r.x, 0);
        r.y = std::max(r.y, 0);
        r.w = right - r.x;
        r.h = bottom - r.y;
        if (r.w <= 0 || r.h <= 0)
            return std::nullopt;
        return r;
    }

    // Pixels of a rectangle of the screen as 0xRRGGBB, row by row; empty on failure.
    std::vector<uint32_t> Pixels(const Rect& r) {
        Reply<xcb_get_image_reply_t> image(
            xcb_get_image_reply(connection_,
                                xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root(),
                                              int16_t(r.x), int16_t(r.y), uint16_t(r.w),
                                              uint16_t(r.h), ~0u),
                                nullptr),
            &std::free);
        std::vector<uint32_t> out;
        if (!image || image->depth != 24)
            return out;
        const int length = xcb_get_image_data_length(image.get());
        const int stride = length / r.h;
        if (stride < r.w * 4)
            return out;
        const uint8_t* data = xcb_get_image_data(image.get());
        out.reserve(size_t(r.w) * size_t(r.h));
        for (int y = 0; y < r.h; ++y) {
            const uint8_t* row = data + ptrdiff_t(y) * stride;
            for (int x = 0; x < r.w; ++x) {
                uint32_t pixel;
                std::memcpy(&pixel, row + x * 4, 4);
                out.push_back(pixel & 0xffffff);
            }
        }
        return out;
    }

private:
    xcb_atom_t Atom(const char* name) {
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(
                connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name),
                nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    xcb_connection_t* connection_ = nullptr;
    int screenNumber_ = 0;
    xcb_screen_t* screen_ = nullptr;
    xcb_atom_t wmName_ = XCB_ATOM_NONE, netWmName_ = XCB_ATOM_NONE, utf8_ = XCB_ATOM_NONE;
};

bool Near(uint32_t pixel, uint32_t colour, int tolerance = 60) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = int((pixel >> shift) & 0xff), b = int((colour >> shift) & 0xff);
        if (std::abs(a - b) > tolerance)
            return false;
    }
    return true;
}

// The band runs across the whole picture through its middle: it shows when most of the
// rectangle's middle rows have its colour. Three rows, so that a scaled picture with soft edges
// or a control drawn over a corner still counts.
bool BandShows(Display& display, xcb_window_t window, const std::optional<Rect>& part,
               uint32_t band) {
    const std::optional<Rect> r = display.OnScreen(window, part);
    if (!r)
        return false;
    const int middle = r->y + r->h / 2;
    const int rows[] = {middle - r->h / 20, middle, middle + r->h / 20};
    for (int y : rows) {
        const std::vector<uint32_t> pixels = display.Pixels(Rect{r->x, y, r->w, 1});
        if (pixels.empty())
            return false;
        int near = 0;
        for (uint32_t p : pixels)
            near += Near(p, band) ? 1 : 0;
        if (near * 10 < int(pixels.size()) * 6)
            return false;
    }
    return true;
}

void Sleep(int ms) {
    timespec ts{ms / 1000, long(ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

// Waits for a mapped window whose name contains `name`, created after this was called (or
// already there). Events tell of new windows; names can come after the map.
xcb_window_t WaitNamedWindow(Display& display, const std::string& name, double deadline,
                             double* mappedAt) {
    std::set<xcb_window_t> watched;
    std::set<xcb_window_t> mapped;
    auto matches = [&](xcb_window_t w) { return display.Name(w).find(name) != std::string::npos; };
    while (Now() < deadline) {
        xcb_generic_event_t* event;
        while ((event = xcb_poll_for_event(display.c())) != nullptr) {
            const uint8_t type = event->response_type & 0x7f;
            xcb_window_t candidate = 0;
            if (type == XCB_CREATE_NOTIFY) {
                auto* create = reinterpret_cast<xcb_create_notify_event_t*>(event);
                watched.insert(create->window);
                display.Select(create->window,
                               XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
                xcb_flush(display.c());
                // It may have been mapped before the selection took hold.
                if (display.Viewable(create->window)) {
                    mapped.insert(create->window);
                    candidate = create->window;
                }
            } else if (type == XCB_MAP_NOTIFY) {
                auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                mapped.insert(map->window);
                candidate = map->window;
            } else if (type == XCB_UNMAP_NOTIFY) {
                mapped.erase(reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window);
            } else if (type == XCB_PROPERTY_NOTIFY) {
                auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (mapped.count(property->window))
                    candidate = property->window;
            }
            const double when = Now();
            std::free(event);
            if (candidate && watched.count(candidate) && mapped.count(candidate) &&
                matches(candidate)) {
                *mappedAt = when;
                return candidate;
            }
        }
        if (xcb_connection_has_error(display.c()))
            Fail("lost the X server");
        pollfd pfd{display.fd(), POLLIN, 0};
        const double left = deadline - Now();
        poll(&pfd, 1, std::max(1, int(left * 1000)));
    }
    return 0;
}

bool WaitBand(Display& display, xcb_window_t window, const Options& options, double deadline) {
    while (Now() < deadline) {
        if (BandShows(display, window, options.rect, *options.band)) {
            Say("picture", Now());
            return true;
        }
        Sleep(options.intervalMs);
    }
    return false;
}

int Launch(const Options& options) {
    if (options.name.empty() || options.argv.size() < 2)
        Fail("launch needs --name and a program after --");
    Display display;
    display.Select(display.root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    xcb_flush(display.c());
    // The selection is in force once the server has answered a request made after it.
    free(xcb_get_input_focus_reply(display.c(), xcb_get_input_focus(display.c()), nullptr));

    const double start = Now();
    const pid_t child = fork();
    if (child < 0)
        Fail("fork failed");
    if (child == 0) {
        setsid();
        const int null = open("/dev/null", O_RDONLY);
        const int log = open(options.log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (null >= 0)
            dup2(null, 0);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        close(display.fd());
        execvp(options.argv[0], options.argv.data());
        _exit(127);
    }
    Say("start", start);
    Say("pid", double(child));
    const double deadline = start + options.timeout;
    double mappedAt = 0;
    const xcb_window_t window = WaitNamedWindow(display, options.name, deadline, &mappedAt);
    if (!window)
        return 2;
    Say("mapped", mappedAt, std::to_string(window));
    if (options.band && !WaitBand(display, window, options, deadline))
        return 2;
    return 0;
}

int Picture(const Options& options) {
    if (!options.window || !options.band)
        Fail("picture needs --window and --band");
    Display display;
    const double deadline = Now() + options.timeout;
    if (BandShows(display, options.window, options.rect, *options.band))
        Fail("the band shows already");
    Say("absent", Now());
    return WaitBand(display, options.window, options, deadline) ? 0 : 2;
}

// With --save, keeps what the rectangle shows now. Without it, waits for the rectangle to show
// something else and then exactly what was kept: the moment a known text (a failure told in a
// status bar) appears again.
int Match(const Options& options) {
    if (!options.window || !options.rect || options.file.empty())
        Fail("match needs --window, --rect and --file");
    Display display;
    const double deadline = Now() + options.timeout;
    const std::optional<Rect> r = display.OnScreen(options.window, options.rect);
    if (!r)
        Fail("the window is not on the screen");
    std::vector<uint32_t> now = display.Pixels(*r);
    if (options.save) {
        FILE* out = std::fopen(options.file.c_str(), "wb");
        if (!out || std::fwrite(now.data(), sizeof(uint32_t), now.size(), out) != now.size())
            Fail("cannot write the picture");
        std::fclose(out);
        Say("saved", Now());
        return 0;
    }
    std::vector<uint32_t> wanted(now.size());
    FILE* in = std::fopen(options.file.c_str(), "rb");
    if (!in || std::fread(wanted.data(), sizeof(uint32_t), wanted.size(), in) != wanted.size())
        Fail("cannot read the picture");
    std::fclose(in);
    Say("ready", Now());
    bool left = false;
    while (Now() < deadline) {
        Sleep(options.intervalMs);
        now = display.Pixels(*r);
        if (now.size() != wanted.size())
            continue;
        if (now != wanted) {
            left = true;
        } else if (left) {
            Say("matched", Now());
            return 0;
        }
    }
    return 2;
}

int Popups(const Options& options) {
    Display display;
    display.Select(display.root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    free(xcb_get_input_focus_reply(display.c(), xcb_get_input_focus(display.c()), nullptr));
    Say("ready", Now());
    const double deadline = Now() + options.timeout;
    while (Now() < deadline) {
        xcb_generic_event_t* event;
        while ((event = xcb_poll_for_event(display.c())) != nullptr) {
            const double when = Now();
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY) {
                auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (map->event == display.root())
                    Say("map", when, std::to_string(map->window));
            } else if (type == XCB_UNMAP_NOTIFY) {
                auto* unmap = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
                if (unmap->event == display.root())
                    Say("unmap", when, std::to_string(unmap->window));
            }
            std::free(event);
        }
        if (xcb_connection_has_error(display.c()))
            return 1;
        pollfd pfd{display.fd(), POLLIN, 0};
        poll(&pfd, 1, 100);
    }
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    const Options options = Parse(argc, argv);
    if (options.mode == "launch")
        return Launch(options);
    if (options.mode == "picture")
        return Picture(options);
    if (options.mode == "match")
        return Match(options);
    if (options.mode == "popups")
        return Popups(options);
    Fail("unknown mode");
}
