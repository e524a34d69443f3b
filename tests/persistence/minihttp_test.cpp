/*
 * Checks the HTTP client in two layers: escaping, query building, Base64 and refused requests need
 * no server, while the MiniHttpPeer tests send real requests to a loopback python peer. The peer's
 * /echo path answers with the request as it arrived, which echoed() turns into a map, so a test
 * can compare what was sent with what was meant. Expected Base64 comes from a python process
 * rather than from the code under test. User agent and credentials are set on the class, not on
 * one client, so they carry over from one client to the next.
 */
#include "persistence/minihttp.h"

#include <libxml/nanohttp.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "tests/persistence/http_peer_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::closedPort;

// Frees a reply buffer of minihttp.
struct FreeReply {
    // The buffers are released with free, so a plain unique_ptr<char>, which uses delete, would
    // not match them.
    void operator()(char* reply) const { free(reply); }
};
using Reply = std::unique_ptr<char, FreeReply>;

std::string hex(const std::string& bytes) {
    std::string text;
    char digits[3];
    // The bytes must be unsigned: a signed char 0xe9 would widen to ffffffe9, and the three-byte
    // buffer would cut that to "ff".
    for (unsigned char c : bytes) {
        snprintf(digits, sizeof digits, "%02x", c);
        text += digits;
    }
    return text;
}

// The Base64 of every text as python's base64 module computes it.
std::vector<std::string> pythonBase64(const std::vector<std::string>& texts) {
    // The texts travel as hexadecimal arguments, so bytes such as 0xe9 reach python unchanged
    // whatever encoding it assumes for its command line.
    std::vector<std::string> command{
        "/usr/bin/python3", "-c",
        "import base64, sys\n"
        "for arg in sys.argv[1:]: print(base64.b64encode(bytes.fromhex(arg)).decode())"};
    for (const std::string& text : texts) {
        command.push_back(hex(text));
    }
    std::string output;
    int status = -1;
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed run still
    // returns, perhaps with too few lines. Callers therefore check the size before they index the
    // result.
    EXPECT_TRUE(platform::runProgramCapture(command, output, status));
    EXPECT_EQ(status, 0);
    std::vector<std::string> encoded;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        encoded.push_back(line);
    }
    return encoded;
}

size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    // Matches do not overlap, since the search goes on behind the last one: "aaa" holds "aa" once.
    // part must not be empty, or the search would find the same place forever.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// Of the characters that structure a query, "&", "+", "/" and "?" are escaped but "=" is not.
// Control bytes below 0x20 and bytes from 0x80 up are escaped, while 0x7f stays. The last text
// gives its length of 6 because it starts with a NUL, which would otherwise end it at once.
TEST(MiniHttp, UrlEscapeTouchesOnlyUnsafeBytes) {
    const struct {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"a+b/c?d", "a%2Bb%2Fc%3Fd"},
        {"key=val", "key=val"},
        {"Table 1", "Table%201"},
        {"\"%&'<>\\", "%22%25%26%27%3C%3E%5C"},
        {"!#$()*,-.:;=@[]^_{|}~\x7f", "!#$()*,-.:;=@[]^_{|}~\x7f"},
        {std::string("\0\x01\x1f\x80\xe9\xff", 6), "%00%01%1F%80%E9%FF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(minihttp::url_escape(c.text), c.escaped) << c.text;
    }
}

std::string queryOf(const char* const* pairs) {
    minihttp client("http://127.0.0.1/");
    client.set_query_pairs(pairs);
    return client.query.value_or("<none>");
}

// The query that set_query_va builds from the arguments after start (which only marks where they begin).
std::string queryOfVa(int start, ...) {
    minihttp client("http://127.0.0.1/");
    va_list pairs;
    va_start(pairs, start);
    client.set_query_va(pairs);
    va_end(pairs);
    return client.query.value_or("<none>");
}

// The pairs are read two at a time, and a null in either place ends them: in cut, the null value
// drops "workplace" and also the complete pair "tool1", "1" behind it. A list that ends at once
// gives an empty query, not an unset one. noValue has no second null, so reading on after the
// missing value would leave the array.
TEST(MiniHttp, QueryPairsEndAtTheFirstMissingNameOrValue) {
    const char* job[] = {"action", "nextJob", "workplace", "Table 1", nullptr};
    const char* cut[] = {"action", "x", "workplace", nullptr, "tool1", "1", nullptr};
    const char* noName[] = {nullptr, "x", nullptr};
    const char* noValue[] = {"action", nullptr};
    EXPECT_EQ(queryOf(job), "action=nextJob&workplace=Table%201");
    EXPECT_EQ(queryOf(cut), "action=x");
    EXPECT_EQ(queryOf(noName), "");
    EXPECT_EQ(queryOf(noValue), "");
    EXPECT_EQ(queryOfVa(0, "action", "x", "workplace", nullptr, "tool1", "1", nullptr), "action=x");

    minihttp client("http://127.0.0.1/");
    client.set_query("value", "a+b/c?d", "k", "key=val", nullptr);
    EXPECT_EQ(client.query.value_or("<none>"), "value=a%2Bb%2Fc%3Fd&k=key=val");
}

TEST(MiniHttp, Base64MatchesPython) {
    const std::vector<std::string> texts = {
        "user:pass",
        "ab:",                  // no padding
        "abcd:",                // one byte over: "=="
        "abcdef:",              // two bytes over: "="
        "op\xe9rateur:m\xf6t",  // Latin-1 bytes are octets above 127
        std::string(300, 'u') + ":" + std::string(200, 'p'),
    };
    // Python writes one unwrapped line for each text, so lines and texts pair up by index. Even
    // the longest text, 300 + 1 + 200 = 501 bytes, must come out as a single run of 668
    // characters.
    std::vector<std::string> expected = pythonBase64(texts);
    ASSERT_EQ(expected.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(minihttp::base64_encode(texts[i]), expected[i]) << texts[i];
    }
}

// libxml2 reports through a format and its arguments; the operator must see the real text.
TEST(MiniHttp, XmlErrorHandlerShowsTheMessageItself) {
    testing::internal::CaptureStderr();
    // The handler gets a format and its arguments, as libxml2 passes them. Printing the format
    // alone would show "%s" in place of the reason.
    minihttp::xml_error_handler(nullptr, "%s", "Connection refused\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "XML ERROR\nMSG: Connection refused\n\n");
}

// The client refuses these requests itself, so status stays 0 and no reply is stored. The query is
// dropped all the same, so it cannot slip into the next request made with this client.
TEST(MiniHttp, RefusedRequestLeavesTheCallersBufferAlone) {
    const struct {
        const char* url;
        int method;
        const char* message;
    } cases[] = {
        {"", minihttp::method_get, "Empty URL\n"},
        {"http://127.0.0.1/", minihttp::method_put, "Wrong Method: PUT\n"},
        {"http://127.0.0.1/", minihttp::method_none, "Wrong Method: NONE\n"},
    };
    for (const auto& c : cases) {
        minihttp client(c.url);
        client.set_query("a", "b", nullptr);
        char sentinel[] = "untouched";
        // The pointer starts at a local array rather than at null, so a read that cleared or
        // replaced it on refusal would show.
        char* buffer = sentinel;
        int length = -5;
        testing::internal::CaptureStderr();
        client.read_reply(&buffer, &length, c.method);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(client.status, 0);
        EXPECT_EQ(buffer, sentinel);
        EXPECT_EQ(length, -5);
        EXPECT_FALSE(client.query.has_value());
    }
}

// Talks to the loopback python peer; reply bodies come back as text.
class MiniHttpPeer : public testsupport::HttpPeerFixture {
  protected:
    // The reply body of one GET on path, "" when none came.
    std::string get(minihttp& client, const std::string& path) {
        client.set_url((base_ + path).c_str());
        return read(client, minihttp::method_get);
    }

    static std::string read(minihttp& client, int method) {
        char* buffer = nullptr;
        int length = 0;
        client.read_reply(&buffer, &length, method);
        // Ownership is taken right after the call, so the buffer is freed on both ways out; the
        // body is copied into the string before that happens. The length is passed on because a
        // body may hold NUL bytes.
        Reply reply(buffer);
        return reply ? std::string(buffer, size_t(length)) : "";
    }

    // The request as the peer saw it: "name: value" lines.
    static std::map<std::string, std::string> echoed(const std::string& body) {
        std::map<std::string, std::string> fields;
        std::istringstream lines(body);
        for (std::string line; std::getline(lines, line);) {
            // The line is split at its first ": ", so a value may hold that pair itself. Lines
            // without it are skipped, and a header that was not sent reads as "" through the map's
            // operator[].
            size_t colon = line.find(": ");
            if (colon != std::string::npos) {
                fields[line.substr(0, colon)] = line.substr(colon + 2);
            }
        }
        return fields;
    }
};

// One client serves the cases in this order on purpose: the null case sets no query and follows
// two that did, so a query that was kept would turn up in its path. The last case sets an empty
// query, which still sends the "?".
TEST_F(MiniHttpPeer, QueryArrivesAsSentAndIsUsedOnce) {
    const char* job[] = {"action", "nextJob", "workplace", "Table 1", nullptr};
    const char* escaped[] = {"value", "a+b/c?d", nullptr};
    const char* empty[] = {nullptr};
    const struct {
        const char* const* pairs;  // null: no query set
        const char* path;
    } cases[] = {
        {job, "/echo?action=nextJob&workplace=Table%201"},
        {escaped, "/echo?value=a%2Bb%2Fc%3Fd"},
        {nullptr, "/echo"},  // the query of the request before is gone
        {empty, "/echo?"},
    };
    minihttp client(base_.c_str());
    for (const auto& c : cases) {
        if (c.pairs) {
            client.set_query_pairs(c.pairs);
        }
        EXPECT_EQ(echoed(get(client, "/echo"))["path"], c.path);
        EXPECT_EQ(client.status, 200);
        EXPECT_FALSE(client.query.has_value());
    }
}

// The cases build on each other: the last one passes a null password after two requests with
// credentials and expects the header to be gone. It also leaves the class without credentials for
// later tests.
TEST_F(MiniHttpPeer, HeadersCarryCredentialsUserAgentAndContentType) {
    const std::string longUser(300, 'u');
    const std::string longPassword(200, 'p');
    std::vector<std::string> basic = pythonBase64({"user:pass", longUser + ":" + longPassword});
    ASSERT_EQ(basic.size(), 2u);
    const struct {
        const char* user;
        const char* password;
        std::string authorization;
    } cases[] = {
        {"user", "pass", "Basic " + basic[0]},
        {longUser.c_str(), longPassword.c_str(), "Basic " + basic[1]},
        {"user", nullptr, ""},  // removed from every later request
    };
    minihttp client(base_.c_str());
    minihttp::set_user_agent("qorcontrol");
    for (const auto& c : cases) {
        minihttp::set_credentials(c.user, c.password);
        std::map<std::string, std::string> request = echoed(get(client, "/echo"));
        EXPECT_EQ(request["authorization"], c.authorization);
        EXPECT_EQ(request["user-agent"], "qorcontrol");
        // The reply was text/xml; the next request still sends its own content type.
        EXPECT_EQ(request["content-type"], "text/plain");
    }
    // The agent is shared by the clients of this process, so the test puts back a neutral name
    // when it is done.
    minihttp::set_user_agent("minihttp");
}

TEST_F(MiniHttpPeer, ReadsAMegabyteBodyWhole) {
    const int size = 1 << 20;
    minihttp client(base_.c_str());
    char* buffer = nullptr;
    int length = 0;
    client.set_url((base_ + "/big?bytes=" + std::to_string(size)).c_str());
    client.read_reply(&buffer, &length, minihttp::method_get);
    Reply reply(buffer);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(length, size);
    EXPECT_EQ(buffer[length], '\0');
    int wrong = 0;
    // The peer's bytes repeat every 251 places, a prime, so a lost or doubled block shifts the
    // pattern: dropping 4096 bytes moves it by 4096 - 16 * 251 = 80. Mismatches are counted so
    // that a shifted body gives one failure instead of up to a million.
    for (int i = 0; i < size; ++i) {
        wrong += static_cast<unsigned char>(buffer[i]) != i % 251;
    }
    EXPECT_EQ(wrong, 0);
}

// With length 0 the body is measured up to its first NUL, which would cut the second body to the
// single byte "a"; passing 4 sends it whole. The client allocates the reply and the caller must
// free it.
TEST_F(MiniHttpPeer, PostSendsTheBodyWithItsLength) {
    const struct {
        std::string body;
        int length;  // 0: measured as a text
    } cases[] = {
        {"<storable-file/>", 0},
        {std::string("a\0b\xff", 4), 4},
    };
    minihttp client((base_ + "/echo").c_str());
    for (const auto& c : cases) {
        Reply reply(client.post(c.body.data(), minihttp::method_post, c.length));
        ASSERT_NE(reply, nullptr);
        std::map<std::string, std::string> request = echoed(reply.get());
        EXPECT_EQ(request["body-length"], std::to_string(c.body.size()));
        EXPECT_EQ(request["body-hex"], hex(c.body));
    }
}

// Codes without a text of their own fall back to a general one, where 201 counts as a RESULT but
// 302 and 500 as an ERROR.
TEST_F(MiniHttpPeer, StatusCodesGiveTheOperatorTexts) {
    const struct {
        int status;
        const char* text;
    } cases[] = {
        {200, "200 OK"},
        {201, "201 RESULT 201"},
        {204, "204 OK - EMPTY RESULT"},
        {302, "302 ERROR 302"},
        {400, "400 ERROR - BAD REQUEST"},
        {401, "401 ERROR - INVALID USER/PASSWORD"},
        {404, "404 ERROR - NOT FOUND"},
        {500, "500 ERROR 500"},
    };
    minihttp client(base_.c_str());
    for (const auto& c : cases) {
        get(client, "/status/" + std::to_string(c.status));
        EXPECT_EQ(client.status, c.status);
        EXPECT_EQ(client.status_text(), c.text);
    }
}

TEST_F(MiniHttpPeer, DownloadWritesTheBodyToAFile) {
    testsupport::TempDir dir;
    minihttp client((base_ + "/echo").c_str());
    client.set_query("job", "7", nullptr);
    EXPECT_EQ(client.download(dir.file("reply.txt").c_str(), minihttp::method_get), 1);
    EXPECT_EQ(echoed(testsupport::readFile(dir.file("reply.txt")))["path"], "/echo?job=7");
    // The directory "missing" was never made, so the file cannot be opened and the download
    // reports 0.
    EXPECT_EQ(client.download(dir.file("missing/reply.txt").c_str(), minihttp::method_get), 0);
}

TEST_F(MiniHttpPeer, ClosedPortGives408AfterFourAttempts) {
    std::string url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/echo";
    minihttp client(url.c_str());  // installs the error handler that reports each failed attempt

    testing::internal::CaptureStderr();
    // libxml2 may report more than one error for a single failed connection. One direct call
    // measures how many, and the client's total must then be four times that number.
    EXPECT_EQ(xmlNanoHTTPMethod(url.c_str(), "GET", nullptr, nullptr, nullptr, 0), nullptr);
    size_t perAttempt = countOf(testing::internal::GetCapturedStderr(), "XML ERROR\n");
    // With no reports at all, the comparison below would be 0 against 4 * 0 and prove nothing.
    ASSERT_GT(perAttempt, 0u);

    char* buffer = nullptr;
    int length = 0;
    testing::internal::CaptureStderr();
    client.read_reply(&buffer, &length, minihttp::method_get);
    EXPECT_EQ(countOf(testing::internal::GetCapturedStderr(), "XML ERROR\n"), 4 * perAttempt);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(client.status, 408);
    EXPECT_EQ(client.status_text(), "408 ERROR 408");
}

}  // namespace
