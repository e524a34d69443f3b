#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "persistence/storable_libxml_file.h"
#include "persistence/storable_libxml_http.h"
#include "tests/persistence/storable_test_classes.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::ScopedEnv;
using testsupport::test_node;

// An HTTP back end that deletes whatever its read made.
struct http_reader : storable_libxml_http {
    explicit http_reader(const std::string& url) : storable_libxml_http(url.c_str()) {}
    ~http_reader() override { delete_objects(); }
};

// The python peer of tests/persistence/http_peer.py on 127.0.0.1; its /store/NAME keeps what is
// posted there and serves it back. Ended when the test ends (and by itself after a minute).
class StorableXmlHttpPeer : public testing::Test {
  protected:
    void SetUp() override {
        std::string script = std::string(getenv("QOR_SOURCE_DIR")) + "/tests/persistence/http_peer.py";
        int output[2];
        ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        const char* argv[] = {"/usr/bin/python3", script.c_str(), "60", nullptr};
        int spawned = posix_spawn(&peer_, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(output[1]);
        ASSERT_EQ(spawned, 0);
        std::string port = readLine(output[0]);
        close(output[0]);
        ASSERT_FALSE(port.empty()) << "the peer did not start";
        base_ = "http://127.0.0.1:" + port;
    }

    void TearDown() override {
        if (peer_ > 0) {
            kill(peer_, SIGTERM);
            waitpid(peer_, nullptr, 0);
        }
    }

    std::string url(const std::string& path) const { return base_ + path; }

    // Posts text to path as it stands.
    void post(const std::string& path, const std::string& text) {
        minihttp client(url(path).c_str());
        free(client.post(text.c_str(), minihttp::method_post, 0));
        ASSERT_EQ(client.status, 200);
    }

    std::string base_;

  private:
    static std::string readLine(int fd) {
        std::string line;
        char c = 0;
        pollfd ready{fd, POLLIN, 0};
        while (poll(&ready, 1, 10000) == 1 && ::read(fd, &c, 1) == 1 && c != '\n') {
            line += c;
        }
        return line;
    }

    // The nano-HTTP layer reads the proxy settings once; the peer is reached directly.
    ScopedEnv noLowerProxy_{"http_proxy", std::nullopt};
    ScopedEnv noUpperProxy_{"HTTP_PROXY", std::nullopt};
    ScopedEnv noProxyList_{"no_proxy", std::nullopt};
    pid_t peer_ = -1;
};

// A port on 127.0.0.1 that nobody listens on (it was free a moment ago).
int closedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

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
    echo.read_reply(&reply, &length, minihttp::method_get);
    ASSERT_NE(reply, nullptr);
    EXPECT_NE(std::string(reply).find("user-agent: storable-no-name\n"), std::string::npos);
    free(reply);

    const char* query[] = {"action", "load", nullptr};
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
    http_reader nothingStored(url("/store/none"));
    EXPECT_EQ(nothingStored.read(true), 0);
}

}  // namespace
