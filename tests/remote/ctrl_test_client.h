// A client of the command server for tests: a blocking TCP socket on loopback, optionally bound to
// another loopback source address (127.0.0.2 ...), reading reply lines up to their CR LF. Every read
// gives up after 20 s, so a broken server fails a test instead of hanging it.
#pragma once

#include <string>
#include <vector>

namespace ctrltest {

class TestClient {
  public:
    explicit TestClient(int port, const char* sourceAddress = "127.0.0.1");
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    bool send(const std::string& bytes);
    // One line with its CR LF; empty at the end of the stream or on a time-out.
    std::string line();
    std::vector<std::string> lines(int count);
    // The two welcome lines.
    std::vector<std::string> welcome() { return lines(2); }
    // Sends the line with CR LF and returns the reply line without its CR LF.
    std::string ask(const std::string& command);
    // Reads until the server closes the connection; the bytes read, or -1 when it did not close.
    long readUntilClosed();
    // True when nothing has arrived that could be read now.
    bool nothingPending();
    // Ends what it sends (a half close): the replies still come.
    void endStream();
    void close();

  private:
    int fd_ = -1;
    std::string buffered_;
};

}  // namespace ctrltest
