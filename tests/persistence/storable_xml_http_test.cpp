/*
 * Documents are posted to a loopback server and fetched again, to check the HTTP back end from
 * request to parsed objects. The fixture supplies the base address, url appends a path to it, and
 * the /store paths let one request leave a document for the next. Writes and reads report success
 * as 1, and status tells what the server answered. Failing answers and a refused connection must
 * make both directions fail.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "persistence/storable_libxml_file.h"
#include "persistence/storable_libxml_http.h"
#include "tests/persistence/http_peer_fixture.h"
#include "tests/persistence/storable_test_classes.h"

namespace {

using testsupport::closedPort;
using testsupport::test_node;

// An HTTP back end that deletes whatever its read made.
struct http_reader : storable_libxml_http {
    explicit http_reader(const std::string& url) : storable_libxml_http(url.c_str()) {}
    // The cleanup sits in this destructor so that a test may leave at a failed ASSERT without
    // leaking the nodes it read.
    ~http_reader() override { delete_objects(); }
};

// The loopback python peer; its /store/NAME keeps what is posted there and serves it back.
class StorableXmlHttpPeer : public testsupport::HttpPeerFixture {
  protected:
    std::string url(const std::string& path) const { return base_ + path; }

    // Posts text to path as it stands.
    void post(const std::string& path, const std::string& text) {
        minihttp client(url(path).c_str());
        // The reply is memory that the caller must free. It is dropped here because the status
        // alone tells whether the text was stored.
        free(client.post(text.c_str(), minihttp::method_post, 0));
        ASSERT_EQ(client.status, 200);
    }
};

TEST_F(StorableXmlHttpPeer, DocumentPostedIsReadBack) {
    test_node node;
    node.number = 17;
    node.origin = {1, 2, 0};
    snprintf(node.label, sizeof node.label, "one\ntwo & three");
    storable_libxml_http out(url("/store/node").c_str());
    ASSERT_EQ(out.write_object(&node), 1);
    EXPECT_EQ(out.status(), 200);
    // Requests of every client now name the application.
    minihttp echo(url("/echo").c_str());
    char* reply = nullptr;
    int length = 0;
    // The echo server returns the request headers as text, which makes the user agent visible. The
    // reply must be freed by the caller.
    echo.read_reply(&reply, &length, minihttp::method_get);
    ASSERT_NE(reply, nullptr);
    EXPECT_NE(std::string(reply).find("user-agent: storable-no-name\n"), std::string::npos);
    free(reply);

    // Names and values alternate, and a null ends the list.
    const char* query[] = {"action", "load", nullptr};
    // A plain read and a fetch with a query must give the same document.
    for (bool withQuery : {false, true}) {
        http_reader in(url("/store/node"));
        ASSERT_EQ(withQuery ? in.fetch(query) : in.read(true), 1);
        ASSERT_EQ(in.objects.count, 1);
        const test_node& read = *static_cast<test_node*>(in.objects.data_of(in.objects.first));
        EXPECT_EQ(read.number, 17);
        EXPECT_EQ(read.origin.y, 2);
        EXPECT_STREQ(read.label, "one\ntwo & three");
    }

    // The file back end does not go out on the network for a path that names a URL.
    storable_libxml_file file(url("/store/node").c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(file.read_single(), nullptr);
    testing::internal::GetCapturedStderr();
}

TEST_F(StorableXmlHttpPeer, ReplyHeaderAttributesAreKept) {
    // The header counts just itself, so a reply without objects is still a successful read.
    // Attributes such as result and reason have to be found in reply_attributes afterwards.
    post("/store/reply",
         "<storable-file><object id=\"0\" class=\"STORABLE-HEADER\"><int name=\"num-objects\">1</int>"
         "<string name=\"result\">OK</string><string name=\"reason\">done</string>"
         "<string name=\"timestamp\">1700000000</string></object></storable-file>");
    http_reader in(url("/store/reply"));
    ASSERT_EQ(in.read(true), 1);
    const char* names[] = {"result", "reason", "timestamp"};
    const char* values[] = {"OK", "done", "1700000000"};
    for (int i = 0; i < 3; ++i) {
        const char* value = nullptr;
        EXPECT_EQ(in.reply_attributes.get_string(names[i], &value), 1) << names[i];
        EXPECT_STREQ(value, values[i]);
    }
    EXPECT_EQ(in.status_text("Server: "), "Server: 200 OK");
}

// Nothing counts as sent or received that the server did not answer with success.
TEST_F(StorableXmlHttpPeer, FailedRequestsFailTheWriteOrRead) {
    // Nothing listens on this port, so the connection fails before there is an answer. The client
    // reports that as status 408.
    const std::string down = "http://127.0.0.1:" + std::to_string(closedPort()) + "/store/node";
    const struct {
        std::string url;
        int status;
    } rows[] = {{url("/status/500"), 500}, {url("/status/404"), 404}, {down, 408}};
    test_node node;
    for (const auto& row : rows) {
        storable_libxml_http out(row.url.c_str());
        testing::internal::CaptureStderr();
        EXPECT_EQ(out.write_object(&node), 0) << row.url;
        EXPECT_EQ(out.status(), row.status);

        http_reader in(row.url);
        EXPECT_EQ(in.read(true), 0) << row.url;
        EXPECT_EQ(in.status(), row.status);
        testing::internal::GetCapturedStderr();
    }
    // Nothing was posted under this name, so the read must fail rather than give an empty list.
    http_reader nothingStored(url("/store/none"));
    EXPECT_EQ(nothingStored.read(true), 0);
}

}  // namespace
