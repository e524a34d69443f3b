// storable_libxml_http: storable documents sent with an HTTP request and parsed from the reply.
//
// A write POSTs the document (UTF-8, never compressed) to the URL and discards the reply body; a read
// GETs the URL and parses a reply of status 200 to 299 with a non-empty body. The header object of a
// reply may carry result, reason and timestamp attributes: they are kept in reply_attributes.
// Neither program makes one; it is kept with the library.
#pragma once

#include <memory>
#include <string>

#include "persistence/minihttp.h"
#include "persistence/storable_libxml.h"

class storable_libxml_http : public storable_libxml {
  public:
    std::unique_ptr<minihttp> client;
    storable_attr_list reply_attributes;  // result, reason and timestamp of the last reply's header
    int method = minihttp::method_post;   // the request method for sending

    // Makes the client on url and sets the process-wide user-agent text to this back end's
    // application text.
    explicit storable_libxml_http(const char* url);

    // Sends the document; state_error when it is empty or the server did not answer with a status
    // from 200 to 299.
    void close_write() override;
    // Fetches and parses the URL; state_error without a reply body or with another status.
    void open_read() override;
    // Keeps the reply attributes of the header object, then moves on like every back end.
    void end_attributes() override;

    const char* url() const { return client->url.c_str(); }
    void set_url(const char* url) { client->set_url(url); }
    // The status of the last request (minihttp::status).
    int status() const { return client->status; }
    // prefix followed by the client's status text.
    std::string status_text(const char* prefix) const;
    // Reads the URL with the query pairs (name, value, ..., null; at most 255 texts are taken),
    // merging. 1 on success, else 0.
    int fetch(const char* const* pairs);
    // The query of the next read: the name and value text of every attribute of the list.
    void set_query(const storable_attr_list& attributes);
    // Process-wide Basic credentials of every client (minihttp::set_credentials).
    static void set_credentials(const char* user, const char* password);
};
