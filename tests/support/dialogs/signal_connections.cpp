#include "tests/support/dialogs/signal_connections.h"

#include "tests/support/dialogs/widget_readers.h"

#include <algorithm>
#include <utility>

namespace testsupport {
namespace {

// The signals an instance of type has: its own, its ancestors' and its interfaces'.
std::vector<guint> signalsOf(GType type) {
    std::vector<guint> ids;
    auto addOwn = [&ids](GType owner) {
        guint count = 0;
        guint* own = g_signal_list_ids(owner, &count);
        ids.insert(ids.end(), own, own + count);
        g_free(own);
    };
    for (GType at = type; at; at = g_type_parent(at)) {
        addOwn(at);
        guint count = 0;
        GType* interfaces = g_type_interfaces(at, &count);
        std::for_each(interfaces, interfaces + count, addOwn);
        g_free(interfaces);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// Every handler of one signal: found one at a time, each blocked so the next search passes it.
std::vector<gulong> handlersOf(GtkWidget* widget, guint signal) {
    std::vector<gulong> handlers;
    const auto unblocked = GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_UNBLOCKED);
    while (gulong handler = g_signal_handler_find(widget, unblocked, signal, 0, nullptr, nullptr, nullptr)) {
        g_signal_handler_block(widget, handler);
        handlers.push_back(handler);
    }
    for (gulong handler : handlers) {
        g_signal_handler_unblock(widget, handler);
    }
    return handlers;
}

// GLib gives signal names as registered or with dashes, by version; the dashed form is the one it keeps.
std::string dashed(const char* name) {
    std::string out = name;
    std::replace(out.begin(), out.end(), '_', '-');
    return out;
}

}  // namespace

gulong handlerCalling(GtkWidget* widget, const char* signal, GCallback func, gpointer data) {
    const guint id = g_signal_lookup(signal, G_OBJECT_TYPE(widget));
    const auto match =
        GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_FUNC | (data ? G_SIGNAL_MATCH_DATA : 0));
    return id ? g_signal_handler_find(widget, match, id, 0, nullptr, reinterpret_cast<gpointer>(func), data)
              : 0;
}

std::vector<Connection> connectionsFrom(GtkWidget* toplevel, gulong first) {
    std::vector<std::pair<gulong, Connection>> found;
    for (GtkWidget* widget : namedWidgets(toplevel)) {
        for (guint signal : signalsOf(G_OBJECT_TYPE(widget))) {
            for (gulong handler : handlersOf(widget, signal)) {
                if (handler >= first) {
                    found.push_back({handler, {widgetName(widget), dashed(g_signal_name(signal))}});
                }
            }
        }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Connection> connections;
    for (const auto& [handler, connection] : found) {
        connections.push_back(connection);
    }
    return connections;
}

}  // namespace testsupport
