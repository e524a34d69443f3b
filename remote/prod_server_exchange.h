// One exchange with the production server, shared by the download, the reports and the uploads:
// a GET of one resource with a query of name and value pairs, the reply body read whole.
//
// minihttp's credentials and user-agent text are process-wide, and the download runs on the GTK
// thread while reports run on the job worker, so every exchange holds one lock from its set-up to
// the end of reading its reply: two requests never interleave, and none goes out with another's
// credentials.
#pragma once

#include "persistence/minihttp.h"

#include <mutex>
#include <string>
#include <vector>

// The application name of the requests and of their user agent.
constexpr char kProdServerApplication[] = "qorcontrol";

std::unique_lock<std::mutex> lockProdServerExchange();

// The user agent and the Basic credentials of the preferences (user name and held password, an empty
// password included) for every later request of the process.
void setProdServerIdentity();

// What a GET came back with: its status, and the body when a reply was read whole (empty when none).
struct ProdServerReply {
    int status = 0;
    std::string body;

    bool succeeded() const { return status >= 200 && status <= 299; }
};

// pairs: name, value, name, value, ...; each escaped by minihttp. Call under the exchange lock.
ProdServerReply getFromProdServer(minihttp& http, const std::vector<std::string>& pairs);

// The operator's text for the client's status ("404 ERROR - NOT FOUND", "408 ERROR 408"); the text
// lives as long as the process, as the job's status text needs.
const char* prodServerStatusText(const minihttp& http);
