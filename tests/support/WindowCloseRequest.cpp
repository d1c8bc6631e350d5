/*
 * Talks to the X server directly through XCB. It opens its own connection, lists the root window's
 * children, picks the first one that is viewable, carries the given process id and has the given
 * UTF-8 title, and sends it a WM_DELETE_WINDOW client message. Every reply XCB allocates is held
 * in a unique_ptr freed with std::free. The connection closes when send returns.
 */
#include "tests/support/WindowCloseRequest.h"

#include <QByteArray>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace lantu {

namespace {

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> Owned<Reply> owned(Reply* reply)
{
    return Owned<Reply>(reply, &std::free);
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    // only_if_exists is 0, so a missing atom is created; a failed reply gives XCB_ATOM_NONE.
    const auto reply = owned(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QByteArray property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    // Reads at most 1024 32-bit units of the property; a property of another type, or none at all,
    // gives an empty array.
    const auto reply = owned(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, 1024), nullptr));
    if (!reply || reply->type != type)
        return QByteArray();
    return QByteArray(
        static_cast<const char*>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
}

bool isMapped(xcb_connection_t* connection, xcb_window_t window)
{
    const auto reply
        = owned(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool isOf(xcb_connection_t* connection, xcb_window_t window, qint64 pid)
{
    const QByteArray given = property(connection, window, atom(connection, "_NET_WM_PID"), XCB_ATOM_CARDINAL);
    // The pid must be exactly one 32-bit value; any other length counts as not belonging to the
    // process.
    return given.size() == int(sizeof(uint32_t)) && *reinterpret_cast<const uint32_t*>(given.constData()) == pid;
}

bool requestClose(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    // Format 32 makes the data five 32-bit words, the form WM_PROTOCOLS messages take.
    message.format = 32;
    message.window = window;
    message.type = atom(connection, "WM_PROTOCOLS");
    message.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // Checked, so the server has taken the request before this client goes.
    const auto failure = owned(xcb_request_check(connection,
        xcb_send_event_checked(
            connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message))));
    return !failure;
}

} // namespace

bool WindowCloseRequest::send(qint64 pid, const QString& title)
{
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        return false;
    xcb_connection_t* x = connection.get();
    // Only the first screen's root is searched, and only its direct children.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const auto tree = owned(xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr));
    if (!tree)
        return false;
    const xcb_window_t* windows = xcb_query_tree_children(tree.get());
    const xcb_atom_t name = atom(x, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(x, "UTF8_STRING");
    // The first match ends the search; with no match, send returns false.
    for (int index = 0; index < xcb_query_tree_children_length(tree.get()); ++index) {
        const xcb_window_t window = windows[index];
        if (isMapped(x, window) && isOf(x, window, pid)
            && QString::fromUtf8(property(x, window, name, utf8)) == title) {
            return requestClose(x, window);
        }
    }
    return false;
}

} // namespace lantu
