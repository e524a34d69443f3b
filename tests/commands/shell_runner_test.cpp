// The shell runner with the real /bin/sh: exit statuses, a command line handed on unchanged, the
// order of our buffered output and the child's, and our descriptors kept from the child.
#include <gtest/gtest.h>

#include "commands/shell_runner.h"
#include "tests/support/temp_dir.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

TEST(ShellCommandRunnerPeer, TheStatusIsTheInterpretersOrMinusOneForASignal) {
    testsupport::TempDir folder;
    const std::string written = folder.file("f");
    struct Case {
        std::string line;
        int status;
    } cases[] = {
        {"exit 3", 3},
        {"", 0},
        {"printf '%s' \"a b\" > " + written, 0},
        {"kill -9 $$", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(runShellCommand(c.line.c_str()), c.status);
    }
    EXPECT_EQ(testsupport::readFile(written), "a b");
}

// A log line still in our buffer goes out before the child writes to the same file.
TEST(ShellCommandRunnerPeer, WhatWasWrittenBeforeComesBeforeTheChildsOutput) {
    testsupport::TempDir folder;
    const std::string log = folder.file("log");
    FILE* file = std::fopen(log.c_str(), "a");
    ASSERT_NE(file, nullptr);
    std::fprintf(file, "before\n");

    EXPECT_EQ(runShellCommand(("echo child >> " + log).c_str()), 0);

    std::fclose(file);
    EXPECT_EQ(testsupport::readFile(log), "before\nchild\n");
}

TEST(ShellCommandRunnerPeer, AListeningSocketOfOursIsNotTheChilds) {
    testsupport::TempDir folder;
    const int listener = socket(AF_INET, SOCK_STREAM, 0);  // inheritable, as a server's may be
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    struct stat socketStat {};
    ASSERT_EQ(fstat(listener, &socketStat), 0);
    const std::string listing = folder.file("fds");

    EXPECT_EQ(runShellCommand(("ls -l /proc/$$/fd > " + listing).c_str()), 0);

    close(listener);
    const std::string links = testsupport::readFile(listing);
    EXPECT_NE(links.find(listing), std::string::npos) << links;  // the listing itself was read
    EXPECT_EQ(links.find("socket:[" + std::to_string(socketStat.st_ino) + "]"), std::string::npos) << links;
}

}  // namespace
