// The command client's connection against a scripted peer: the welcome check, error replies, and
// the replies that end the connection (over-long, cut, silent, noise) so the owner reconnects.
#include "tests/remote/ctrl_client_peer.h"

#include <string>
#include <vector>

namespace {

using ctrltest::ClientPtr;
using ctrltest::CtrlClientPeer;

// A row whose steps are the whole welcome, with nothing added by the fixture.
struct WelcomeCase {
    std::vector<std::string> steps;
    bool accepted;
};

// A refused welcome still yields a client object. Only isConnected and hasError tell it from an
// accepted one, so a caller that tests just the pointer would miss the refusal.
TEST_F(CtrlClientPeer, TheWelcomeIsCheckedInOneOrTwoPieces) {
    const WelcomeCase cases[] = {
        // One piece: a second read would wait for ever, and the 5 s limit would refuse the peer.
        {{"send Welcome to qorcontrol version 1\\r\\nVantrel CNC command server\\r\\n"}, true},
        {{"send Welcome to qorcontrol version 1\\r\\n", "sleep 0.3", "send Vantrel CNC command server\\r\\n"},
         true},
        {{"send Welcome to qorcontrol version 1\\r\\n", "sleep 0.3", "send Another maker\\r\\n", "close"},
         false},
        // No program name: refused at once, so the program name that follows is never read.
        {{"send Welcome to something\\r\\n", "sleep 0.3", "send qorcontrol Vantrel\\r\\n"}, false},
    };
    for (const WelcomeCase& c : cases) {
        ClientPtr client = connect(c.steps, {0, 5000}, false);
        ASSERT_TRUE(client) << c.steps[0];
        EXPECT_EQ(CtrlClient::isConnected(client.get()), c.accepted) << c.steps[0];
        EXPECT_EQ(CtrlClient::hasError(client.get()), !c.accepted) << c.steps[0];
        // With no error so far the text is the literal "NULL PTR", the same answer a null client
        // gets.
        EXPECT_STREQ(CtrlClient::errorText(client.get()), c.accepted ? "NULL PTR" : "Invalid server type.");
    }
    // When no connection can be made at all, connect returns null, unlike the refused welcomes
    // above; so there is no client to close here.
    EXPECT_FALSE(CtrlClient::connect("127.0.0.1", testsupport::closedPort()));
    EXPECT_FALSE(CtrlClient::connect(nullptr, 1));
    EXPECT_FALSE(CtrlClient::connect("no-such-host.invalid", 1));
}

TEST_F(CtrlClientPeer, AnErrorReplyKeepsItsTextUntilTheNextError) {
    ClientPtr client = connect({"answer ERROR: Not logged in\\r\\n", "answer OK: Enabled\\r\\n"});
    EXPECT_FALSE(CtrlClient::enable(client.get()));
    EXPECT_TRUE(CtrlClient::hasError(client.get()));
    // The "ERROR: " prefix is stripped, while the CR LF stays in the text.
    EXPECT_STREQ(CtrlClient::errorText(client.get()), "Not logged in\r\n");
    EXPECT_TRUE(CtrlClient::enable(client.get()));
    EXPECT_FALSE(CtrlClient::hasError(client.get()));
    // Success clears the error flag but leaves the old text, so the text means something only
    // while hasError is true.
    EXPECT_STREQ(CtrlClient::errorText(client.get()), "Not logged in\r\n");
    EXPECT_TRUE(CtrlClient::isConnected(client.get()));
    EXPECT_TRUE(CtrlClient::hasError(nullptr));
    EXPECT_STREQ(CtrlClient::errorText(nullptr), "NULL PTR");
}

TEST_F(CtrlClientPeer, LoginKeepsTheUserAndRefusesWordsThatWouldSplitTheLine) {
    ClientPtr client = connect({"answer OK: Welcome\\r\\n"});
    // Each pair holds one word with a space, line break, semicolon or comma, or an empty one.
    const char* unsafe[][2] = {
        {"a b", "p"}, {"a", "p\r\nenable"}, {"a;enable", "p"}, {"a", "p,q"}, {"", "p"}};
    for (const auto& words : unsafe) {
        EXPECT_FALSE(CtrlClient::login(client.get(), words[0], words[1])) << words[0] << words[1];
    }
    EXPECT_FALSE(CtrlClient::openJobFile(client.get(), "job.cnc\r\nstartjob"));
    // The refusals happen before anything is sent, so the single scripted answer is still there
    // for the valid login.
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(CtrlClient::login(client.get(), "user1", "secret1"));
    EXPECT_EQ(client->user_name, "user1");
    EXPECT_EQ(lines(), std::vector<std::string>{"user user1 secret1\\r\\n"});
}

TEST_F(CtrlClientPeer, ALongReplyIsReadWholeAndTheNextStaysInStep) {
    // One reply arrives in three pieces, and the line end comes only with the last.
    ClientPtr client =
        connect({"answer OK: Tool 7", "fill 100000", "send \\r\\n", "answer OK: Tool 3\\r\\n"});
    int tool = 0;
    EXPECT_TRUE(CtrlClient::getLoadedTool(client.get(), tool));
    EXPECT_EQ(tool, 7);
    // 10 + 100000 + 2 = 100012 bytes: the line end is kept in the buffer too.
    EXPECT_EQ(client->buffer.size(), std::string("OK: Tool 7").size() + 100000 + 2);
    // Filler left unread from the first reply would be taken for this one.
    EXPECT_TRUE(CtrlClient::getSelectedTool(client.get(), tool));
    EXPECT_EQ(tool, 3);
}

struct LostCase {
    const char* what;
    std::vector<std::string> steps;
};

TEST_F(CtrlClientPeer, AReplyThatCannotBeReadWholeDropsTheConnection) {
    // The third row sends 4 + 2100000 = 2100004 bytes, just above the 2097152 of 2 MiB.
    const LostCase cases[] = {
        {"closed mid-reply", {"answer OK: Tool", "close"}},
        {"line end without CR", {"answer OK: Tool 3\\n", "sleep 0.3", "close"}},
        {"over 2 MiB without a line end", {"answer OK: ", "fill 2100000", "sleep 30"}},
        {"closed before a reply", {"close"}},
    };
    for (const LostCase& c : cases) {
        ClientPtr client = connect(c.steps);
        // The welcome must have passed first, or the later loss would prove nothing about the
        // reply.
        ASSERT_TRUE(CtrlClient::isConnected(client.get())) << c.what;
        int tool = -1;
        EXPECT_FALSE(CtrlClient::getLoadedTool(client.get(), tool)) << c.what;
        EXPECT_FALSE(CtrlClient::isConnected(client.get())) << c.what;
        // A dropped client does not reconnect by itself; later calls fail until the owner makes a
        // new one, as below.
        EXPECT_FALSE(CtrlClient::enable(client.get())) << c.what;
    }
    ClientPtr again = connect({"answer OK: Tool 4\\r\\n"});
    int tool = -1;
    EXPECT_TRUE(CtrlClient::getLoadedTool(again.get(), tool));
    EXPECT_EQ(tool, 4);
}

TEST_F(CtrlClientPeer, ASilentPeerIsGivenUpAfterTheReplyTime) {
    // The peer sleeps 11 s against a reply time of 10000 ms.
    ClientPtr client = connect({"sleep 11"}, {5000, 10000});
    ASSERT_TRUE(CtrlClient::isConnected(client.get()));
    EXPECT_FALSE(CtrlClient::moveHome(client.get()));
    EXPECT_FALSE(CtrlClient::isConnected(client.get()));
    ClientPtr again = connect({}, {5000, 10000});
    EXPECT_TRUE(CtrlClient::moveHome(again.get()));
}

TEST_F(CtrlClientPeer, NoiseAndImpossibleCountsGiveNoValues) {
    // Four complete but unusable replies: noise, a count of 99999 with one point, a count of -1,
    // and no count.
    ClientPtr client =
        connect({"answer \\x00\\x01\\xff\\x80garbage\\x00\\r\\n",
                 "answer OK: Polyline 1/2 T1 S5.0 N99999 X1 Y2 Z3  D0\\r\\n",
                 "answer OK: Polyline 1/2 T1 S5.0 N-1  D0\\r\\n", "answer OK: Polyline 1/2 T1\\r\\n"});
    int tool = -1;
    EXPECT_FALSE(CtrlClient::getLoadedTool(client.get(), tool));
    // A failed call leaves the caller's variable as it was.
    EXPECT_EQ(tool, -1);
    EXPECT_FALSE(CtrlClient::getJobLine(client.get(), 1));
    EXPECT_FALSE(CtrlClient::getJobLine(client.get(), 1));
    EXPECT_FALSE(CtrlClient::getJobLine(client.get(), 1));
    // Each bad reply ended in CR LF, so the stream is still in step and the connection is kept,
    // unlike a cut reply.
    EXPECT_TRUE(CtrlClient::isConnected(client.get()));
}

}  // namespace
