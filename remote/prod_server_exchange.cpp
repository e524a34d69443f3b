/*
 * Turns a list of strings into one GET and gives back its status and body as values the caller
 * owns. A caller takes the lock, creates its minihttp, sets the identity, then sends and reads
 * while still holding the lock.
 */
#include "remote/prod_server_exchange.h"

#include "config/qorcontrol_prefs.h"

#include <cstdlib>
#include <map>
#include <memory>

namespace {

struct MallocFree {
    void operator()(char* data) const { free(data); }
};

}  // namespace

std::unique_lock<std::mutex> lockProdServerExchange() {
    // Allocated and never deleted, so a thread still reporting while the process exits finds the
    // mutex alive.
    static std::mutex& exchange = *new std::mutex;
    return std::unique_lock<std::mutex>(exchange);
}

void setProdServerIdentity() {
    minihttp::set_user_agent(kProdServerApplication);
    if (currentPrefs()) {
        minihttp::set_credentials(currentPrefs()->username, currentPrefs()->prod_server_password);
    } else {
        minihttp::set_credentials(nullptr, nullptr);
    }
}

ProdServerReply getFromProdServer(minihttp& http, const std::vector<std::string>& pairs) {
    std::vector<const char*> texts;
    for (const std::string& text : pairs) {
        texts.push_back(text.c_str());
    }
    // The pointers borrow from pairs, which outlives the request; the null ends the list.
    texts.push_back(nullptr);
    http.set_query_pairs(texts.data());
    char* data = nullptr;
    int length = 0;
    http.read_reply(&data, &length, minihttp::method_get);
    const std::unique_ptr<char, MallocFree> owned(data);
    ProdServerReply reply;
    reply.status = http.status;
    if (owned) {
        reply.body.assign(owned.get(), size_t(length));
    }
    return reply;
}

// Statuses are three digits or the client's own few, so the texts kept stay few.
const char* prodServerStatusText(const minihttp& http) {
    static std::mutex& textsMutex = *new std::mutex;
    static std::map<int, std::string>& texts = *new std::map<int, std::string>;
    std::lock_guard<std::mutex> lock(textsMutex);
    // emplace keeps the first text stored for a status, and map nodes never move, so pointers
    // handed out earlier stay valid.
    return texts.emplace(http.status, http.status_text()).first->second.c_str();
}
