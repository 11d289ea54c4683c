// A mouse and a keyboard for a headless compositor, whose seat has no devices of its own:
// without them the seat offers clients neither pointer nor keyboard, and the compositor's
// own cursor commands and typing tools reach nobody. Both devices live as long as this
// program, so a client's keyboard and pointer stay bound between the test's steps.
//
// Reads commands on standard input, one a line, and answers each with "done" once the
// compositor has taken it:
//   move X Y     the pointer to X, Y of the layout (the extents are the arguments)
//   press        the left button down
//   release      the left button up
// It prints "ready" once both devices exist, and ends at the end of its input.
//
// The two protocols are the compositor's virtual pointer and virtual keyboard; their
// requests are declared here as libwayland marshals them.

#include <cstdio>
#include <cstring>
#include <linux/input-event-codes.h>
#include <string>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

namespace {

// Types of the new objects and arguments of the requests used, in the protocols' order.
extern const wl_interface virtualPointerInterface;
extern const wl_interface virtualKeyboardInterface;

const wl_interface *createPointerTypes[] = {&wl_seat_interface, &virtualPointerInterface};
const wl_interface *createKeyboardTypes[] = {&wl_seat_interface, &virtualKeyboardInterface};
const wl_interface *noTypes[] = {nullptr, nullptr, nullptr, nullptr, nullptr};

const wl_message pointerManagerRequests[] = {
    {"create_virtual_pointer", "?on", createPointerTypes},
    {"destroy", "", noTypes},
};
const wl_interface pointerManagerInterface
    = {"zwlr_virtual_pointer_manager_v1", 1, 2, pointerManagerRequests, 0, nullptr};

const wl_message pointerRequests[] = {
    {"motion", "uff", noTypes},
    {"motion_absolute", "uuuuu", noTypes},
    {"button", "uuu", noTypes},
    {"axis", "uuf", noTypes},
    {"frame", "", noTypes},
    {"axis_source", "u", noTypes},
    {"axis_stop", "uu", noTypes},
    {"axis_discrete", "uufi", noTypes},
    {"destroy", "", noTypes},
};
const wl_interface virtualPointerInterface = {"zwlr_virtual_pointer_v1", 1, 9, pointerRequests, 0, nullptr};
enum PointerRequest : uint32_t { MotionAbsolute = 1, Button = 2, Frame = 4 };

const wl_message keyboardManagerRequests[] = {
    {"create_virtual_keyboard", "on", createKeyboardTypes},
};
const wl_interface keyboardManagerInterface
    = {"zwp_virtual_keyboard_manager_v1", 1, 1, keyboardManagerRequests, 0, nullptr};

const wl_message keyboardRequests[] = {
    {"keymap", "uhu", noTypes},
    {"key", "uuu", noTypes},
    {"modifiers", "uuuu", noTypes},
    {"destroy", "", noTypes},
};
const wl_interface virtualKeyboardInterface = {"zwp_virtual_keyboard_v1", 1, 4, keyboardRequests, 0, nullptr};
enum KeyboardRequest : uint32_t { Keymap = 0 };

// A keyboard without a keymap is not taken by the compositor; the usual PC layout, written
// out as the keyboard's own keymap file would name it.
const char keymap[] = "xkb_keymap {\n"
                      "  xkb_keycodes { include \"evdev+aliases(qwerty)\" };\n"
                      "  xkb_types { include \"complete\" };\n"
                      "  xkb_compat { include \"complete\" };\n"
                      "  xkb_symbols { include \"pc+us+inet(evdev)\" };\n"
                      "};\n";

struct Globals {
    wl_seat *seat = nullptr;
    wl_proxy *pointerManager = nullptr;
    wl_proxy *keyboardManager = nullptr;
};

void announce(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto *globals = static_cast<Globals *>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat)
        globals->seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, pointerManagerInterface.name) == 0)
        globals->pointerManager
            = static_cast<wl_proxy *>(wl_registry_bind(registry, name, &pointerManagerInterface, 1));
    else if (std::strcmp(interface, keyboardManagerInterface.name) == 0)
        globals->keyboardManager
            = static_cast<wl_proxy *>(wl_registry_bind(registry, name, &keyboardManagerInterface, 1));
}

void withdraw(void *, wl_registry *, uint32_t) { }

const wl_registry_listener registryListener = {announce, withdraw};

// Hands the keymap to the keyboard through a file the compositor maps.
bool giveKeymap(wl_proxy *keyboard)
{
    const int fd = ::memfd_create("keymap", MFD_CLOEXEC);
    const auto size = static_cast<uint32_t>(sizeof keymap);
    if (fd < 0 || ::write(fd, keymap, size) != static_cast<ssize_t>(size))
        return false;
    wl_proxy_marshal(keyboard, Keymap, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, size);
    ::close(fd);
    return true;
}

uint32_t milliseconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

void say(const char *line)
{
    std::puts(line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const auto width = static_cast<uint32_t>(std::stoul(argv[1]));
    const auto height = static_cast<uint32_t>(std::stoul(argv[2]));
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return 1;
    Globals globals;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &globals);
    wl_display_roundtrip(display);
    if (!globals.seat || !globals.pointerManager || !globals.keyboardManager)
        return 1;
    auto *pointer = wl_proxy_marshal_constructor(
        globals.pointerManager, 0, &virtualPointerInterface, globals.seat, nullptr);
    auto *keyboard = wl_proxy_marshal_constructor(
        globals.keyboardManager, 0, &virtualKeyboardInterface, globals.seat, nullptr);
    if (!giveKeymap(keyboard) || wl_display_roundtrip(display) < 0)
        return 1;
    say("ready");

    char line[128];
    while (std::fgets(line, sizeof line, stdin)) {
        unsigned x = 0;
        unsigned y = 0;
        if (std::sscanf(line, "move %u %u", &x, &y) == 2)
            wl_proxy_marshal(pointer, MotionAbsolute, milliseconds(), x, y, width, height);
        else if (std::strncmp(line, "press", 5) == 0 || std::strncmp(line, "release", 7) == 0)
            wl_proxy_marshal(pointer, Button, milliseconds(), uint32_t(BTN_LEFT),
                uint32_t(
                    line[0] == 'p' ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED));
        else
            continue;
        wl_proxy_marshal(pointer, Frame);
        if (wl_display_roundtrip(display) < 0)
            return 1;
        say("done");
    }
    for (wl_proxy *device : {pointer, keyboard})
        wl_proxy_destroy(device);
    for (wl_proxy *manager : {globals.pointerManager, globals.keyboardManager})
        wl_proxy_destroy(manager);
    wl_seat_destroy(globals.seat);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
