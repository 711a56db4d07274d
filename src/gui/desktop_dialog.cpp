#include "gui/desktop_dialog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

#if QT_CONFIG(xcb)
#include <dlfcn.h>
#include <xcb/xcb.h>
#endif

namespace tavrik {

namespace {

#if QT_CONFIG(xcb)
// The calls of libxcb that placing a desktop's dialog takes, looked up in the
// copy Qt's X11 platform has loaded: the program links no X library, and on
// any other platform nothing is done.
struct Xcb {
    decltype(&xcb_intern_atom) intern_atom;
    decltype(&xcb_intern_atom_reply) intern_atom_reply;
    decltype(&xcb_get_property) get_property;
    decltype(&xcb_get_property_reply) get_property_reply;
    decltype(&xcb_get_property_value) get_property_value;
    decltype(&xcb_get_property_value_length) get_property_value_length;
    decltype(&xcb_query_tree) query_tree;
    decltype(&xcb_query_tree_reply) query_tree_reply;
    decltype(&xcb_get_geometry) get_geometry;
    decltype(&xcb_get_geometry_reply) get_geometry_reply;
    decltype(&xcb_configure_window_checked) configure_window_checked;
    decltype(&xcb_request_check) request_check;

    static const Xcb* Loaded() {
        static const std::optional<Xcb> calls = []() -> std::optional<Xcb> {
            void* library = ::dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
            if (library == nullptr) return std::nullopt;
            bool found = true;
            const auto look = [&](auto& call, const char* name) {
                call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(::dlsym(library, name));
                found = found && call != nullptr;
            };
            Xcb xcb{};
            look(xcb.intern_atom, "xcb_intern_atom");
            look(xcb.intern_atom_reply, "xcb_intern_atom_reply");
            look(xcb.get_property, "xcb_get_property");
            look(xcb.get_property_reply, "xcb_get_property_reply");
            look(xcb.get_property_value, "xcb_get_property_value");
            look(xcb.get_property_value_length, "xcb_get_property_value_length");
            look(xcb.query_tree, "xcb_query_tree");
            look(xcb.query_tree_reply, "xcb_query_tree_reply");
            look(xcb.get_geometry, "xcb_get_geometry");
            look(xcb.get_geometry_reply, "xcb_get_geometry_reply");
            look(xcb.configure_window_checked, "xcb_configure_window_checked");
            look(xcb.request_check, "xcb_request_check");
            if (!found) return std::nullopt;
            return xcb;
        }();
        return calls ? &*calls : nullptr;
    }
};

// A reply of libxcb, which the caller frees.
template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
XcbReply<T> Reply(T* reply) {
    return {reply, &std::free};
}

// GTK sizes its file dialog from its font alone, 60 by 45 characters and the
// preview beside them, and never looks at the screen: 1124 x 822 pixels with
// its usual font, which openbox squeezes into a 1024 x 768 screen and, as it
// centres the dialog on a window near the top left, pushes into the corner. GTK remembers the size
// its dialog was last given and takes it again the next time, so once it has
// been brought over its window at a size that suits the screen, it opens so.
// Qt hands the dialog no size, so it is found as the window manager's client
// that is transient for the program's window, and configured like any window.
class DesktopDialogPlacer : public QObject {
public:
    DesktopDialogPlacer(QWidget* over, QObject* parent) : QObject(parent), over_(over->window()) {
        xcb_ = Xcb::Loaded();
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (xcb_ == nullptr || x11 == nullptr || over_->windowHandle() == nullptr) return;
        connection_ = x11->connection();
        auto atom = Reply(xcb_->intern_atom_reply(
            connection_, xcb_->intern_atom(connection_, 1, sizeof "_NET_CLIENT_LIST" - 1, "_NET_CLIENT_LIST"),
            nullptr));
        if (atom == nullptr || atom->atom == XCB_NONE) return;  // a window manager that keeps no list
        clientList_ = atom->atom;
        // The dialog is mapped inside its modal loop and managed a moment
        // later; it is looked for until then, for a few seconds at most.
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, timer] {
            if (Place() || ++tries_ > 250) timer->stop();
        });
        timer->start(20);
    }

private:
    // Whether the dialog was found and placed.
    bool Place() {
        // X11 window ids are 32 bits; Qt widens them to WId.
        const auto window = static_cast<xcb_window_t>(over_->winId());
        const xcb_window_t root = Parent(window).first;
        const xcb_window_t dialog = Dialog(root, window);
        if (root == XCB_NONE || dialog == XCB_NONE) return false;
        const QRect frame = Geometry(Frame(root, dialog));
        const QRect client = Geometry(dialog);
        const QScreen* screen = over_->screen();
        const qreal scale = screen->devicePixelRatio();
        const QRect free = screen->availableGeometry();
        const QRect available(free.topLeft() * scale, free.size() * scale);
        const QRect placed = DesktopDialogFrame(frame, Geometry(Frame(root, window)), available);
        if (placed == frame || client.isEmpty()) return true;
        const QSize size = placed.size() - (frame.size() - client.size());
        const uint32_t values[] = {static_cast<uint32_t>(placed.x()), static_cast<uint32_t>(placed.y()),
                                   static_cast<uint32_t>(size.width()), static_cast<uint32_t>(size.height())};
        const uint16_t mask =
            XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
        // Checked, so that a dialog gone meanwhile is not reported by Qt as an X error.
        std::free(xcb_->request_check(connection_, xcb_->configure_window_checked(connection_, dialog, mask, values)));
        return true;
    }

    // The window manager's client that is transient for `window` and is none
    // of Qt's own windows (Qt's stand-in for the dialog among them).
    xcb_window_t Dialog(xcb_window_t root, xcb_window_t window) const {
        std::vector<xcb_window_t> ours;
        for (const QWindow* qt : QGuiApplication::allWindows())
            if (qt->handle() != nullptr) ours.push_back(static_cast<xcb_window_t>(qt->winId()));
        const std::vector<xcb_window_t> clients = Windows(root, clientList_, 4096);
        for (const xcb_window_t client : clients) {
            if (std::find(ours.begin(), ours.end(), client) != ours.end()) continue;
            const std::vector<xcb_window_t> owner = Windows(client, XCB_ATOM_WM_TRANSIENT_FOR, 1);
            if (!owner.empty() && owner.front() == window) return client;
        }
        return XCB_NONE;
    }

    std::vector<xcb_window_t> Windows(xcb_window_t window, xcb_atom_t property, uint32_t most) const {
        auto reply = Reply(xcb_->get_property_reply(
            connection_, xcb_->get_property(connection_, 0, window, property, XCB_ATOM_WINDOW, 0, most), nullptr));
        if (reply == nullptr || reply->format != 32) return {};
        const auto* first = static_cast<const xcb_window_t*>(xcb_->get_property_value(reply.get()));
        return {first, first + xcb_->get_property_value_length(reply.get()) / 4};
    }

    // The root and the parent of `window`.
    std::pair<xcb_window_t, xcb_window_t> Parent(xcb_window_t window) const {
        auto reply = Reply(xcb_->query_tree_reply(connection_, xcb_->query_tree(connection_, window), nullptr));
        if (reply == nullptr) return {XCB_NONE, XCB_NONE};
        return {reply->root, reply->parent};
    }

    // The frame the window manager put `window` in: its ancestor on the root.
    xcb_window_t Frame(xcb_window_t root, xcb_window_t window) const {
        for (int depth = 0; depth < 8; ++depth) {
            const xcb_window_t parent = Parent(window).second;
            if (parent == root || parent == XCB_NONE) return window;
            window = parent;
        }
        return window;
    }

    QRect Geometry(xcb_window_t window) const {
        auto reply = Reply(xcb_->get_geometry_reply(connection_, xcb_->get_geometry(connection_, window), nullptr));
        if (reply == nullptr) return {};
        return {reply->x, reply->y, reply->width, reply->height};
    }

    QWidget* over_;
    const Xcb* xcb_ = nullptr;
    xcb_connection_t* connection_ = nullptr;
    xcb_atom_t clientList_ = XCB_NONE;
    int tries_ = 0;
};
#endif

}  // namespace

QRect DesktopDialogFrame(const QRect& dialog, const QRect& over, const QRect& available) {
    const QSize room = available.size() * 3 / 4;
    if (dialog.width() <= room.width() && dialog.height() <= room.height() && available.contains(dialog)) return dialog;
    QRect placed(QPoint(), dialog.size().boundedTo(room));
    placed.moveCenter(over.center());
    placed.moveLeft(std::clamp(placed.left(), available.left(), available.right() + 1 - placed.width()));
    placed.moveTop(std::clamp(placed.top(), available.top(), available.bottom() + 1 - placed.height()));
    return placed;
}

void PlaceDesktopDialog(QWidget* over, QObject* dialog) {
#if QT_CONFIG(xcb)
    if (over != nullptr && QGuiApplication::platformName() == u"xcb") new DesktopDialogPlacer(over, dialog);
#else
    (void)over;
    (void)dialog;
#endif
}

}  // namespace tavrik
