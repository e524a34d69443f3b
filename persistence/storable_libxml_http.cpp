#include "persistence/storable_libxml_http.h"

#include <cstdlib>
#include <vector>

#include "persistence/storable_libxml_parse.h"

namespace {

constexpr size_t max_query_texts = 255;

// The attributes of a reply's header object that a server uses to say how the request went.
constexpr const char* reply_attribute_names[] = {"result", "reason", "timestamp"};

bool succeeded(int status) {
    return status >= 200 && status <= 299;
}

}  // namespace

storable_libxml_http::storable_libxml_http(const char* url) : client(std::make_unique<minihttp>(url)) {
    minihttp::set_user_agent(application);
}

// A request that the server did not accept fails the write: nothing may count as saved that no
// server has taken.
// Like a file, a document that could not be built whole is not sent.
void storable_libxml_http::close_write() {
    storable_libxml::close_write();
    if (state == state_error) {
        free_document();
        return;
    }
    xmlChar* dump = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(document, &dump, &size, "utf-8");
    free_document();
    if (dump && size > 0) {
        free(client->post(dump, method, 0));
        client->body = nullptr;  // the dump is freed below
    }
    if (!dump || size <= 0 || !succeeded(client->status)) {
        state = state_error;
    }
    xmlFree(dump);
}

void storable_libxml_http::open_read() {
    free_document();
    reply_attributes.free_all();
    char* reply = nullptr;
    int length = 0;
    client->read_reply(&reply, &length, minihttp::method_get);
    if (reply && length >= 1 && succeeded(client->status)) {
        document = storable_xml_parse_memory(reply, length);
    }
    free(reply);
    storable_libxml::open_read();
}

void storable_libxml_http::end_attributes() {
    if (!header_read) {
        for (const char* name : reply_attribute_names) {
            if (const storable_attr* attr = attributes.find(name)) {
                reply_attributes.append(new storable_attr(*attr));
            }
        }
    }
    storable_libxml::end_attributes();
}

std::string storable_libxml_http::status_text(const char* prefix) const {
    return std::string(prefix ? prefix : "") + client->status_text();
}

int storable_libxml_http::fetch(const char* const* pairs) {
    std::vector<const char*> texts;
    for (size_t i = 0; pairs[i] && i < max_query_texts; ++i) {
        texts.push_back(pairs[i]);
    }
    texts.push_back(nullptr);
    client->set_query_pairs(texts.data());
    return read(true);
}

void storable_libxml_http::set_query(const storable_attr_list& attributes) {
    std::vector<const char*> pairs;
    col_list_node* node = attributes.first;
    for (int i = 0; i < attributes.count; ++i, node = node->next) {
        pairs.push_back(attributes.data_of(node)->name.c_str());
        pairs.push_back(attributes.data_of(node)->value.c_str());
    }
    pairs.push_back(nullptr);
    client->set_query_pairs(pairs.data());
}

void storable_libxml_http::set_credentials(const char* user, const char* password) {
    minihttp::set_credentials(user, password);
}
