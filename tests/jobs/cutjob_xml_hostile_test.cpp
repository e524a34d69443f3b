// Cut jobs also come from a server: documents written to reach outside their bytes or to blow up
// while parsed.
#include "jobs/job.h"
#include "tests/jobs/cutjob_xml_testing.h"
#include "tests/support/control/scoped_prefs.h"
#include "tests/support/temp_dir.h"

#include <arpa/inet.h>
#include <libxml/parser.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace cutjobtest;
using testsupport::ScopedPrefs;
using testsupport::TempDir;
using testsupport::writeFile;

// Documents with external entities, outside DTDs, XInclude links and nested entities are given to
// the cut-job reader, and the tests look at what reached the job or the network, not at whether
// the read succeeded. The marker is planted in local files and must not turn up in the job's
// texts, a loopback socket must see no connection, and expanded text must stay short. The file and
// network cases run twice, under different process-wide libxml2 defaults, so the outcome may not
// depend on those.
const char* const kMarker = "MARKER-7f3a";

// Every text the reader copies out of a document.
std::string textsOf(const Job& job) {
    // The marker and size checks see only what is joined here, so a further text field filled by
    // the reader has to be added to be covered.
    return job.server_message + "|" + job.material_type_name;
}

// Runs f under libxml2's own defaults, then with the process-wide defaults asking for entity
// substitution and DTD loading, as other code of the process may have left them.
template <class F>
void underEitherParserDefaults(F f) {
    f();
    // This call returns the old setting while it makes the new one; the DTD default is a plain
    // variable and has to be read before it is overwritten. Both go back afterwards, since they
    // hold for the whole process.
    const int substitute = xmlSubstituteEntitiesDefault(1);
    const int loadDtd = xmlLoadExtDtdDefaultValue;
    xmlLoadExtDtdDefaultValue = XML_DETECT_IDS | XML_COMPLETE_ATTRS;
    f();
    xmlSubstituteEntitiesDefault(substitute);
    xmlLoadExtDtdDefaultValue = loadDtd;
}

TEST(CutJobXmlHostile, EntitiesNamingAFileNeverBringItIn) {
    ScopedPrefs prefs;
    TempDir folder;
    const std::string secret = folder.file("secret.txt");
    const std::string declarations = folder.file("leak.dtd");
    ASSERT_TRUE(writeFile(secret, kMarker));
    // Here the marker is the value of an entity, so loading the DTD and expanding &leak; is enough
    // to show it. The other file holds the bare marker for entities that name the file itself.
    ASSERT_TRUE(writeFile(declarations, std::string("<!ENTITY leak \"") + kMarker + "\">"));
    const std::string file = "\"file://" + secret + "\"";
    const std::string dtd = "\"file://" + declarations + "\"";
    const std::string documents[] = {
        "<!DOCTYPE cutfile [<!ENTITY xxe SYSTEM " + file + ">]><cutfile type_name='&xxe;'/>",
        "<!DOCTYPE cutfile [<!ENTITY xxe SYSTEM " + file +
            ">]><cutfile>&xxe;<warning msg='w'>&xxe;</warning>"
            "<tool id='1'><polyline>&xxe;<point x='1' y='1'/></polyline></tool></cutfile>",
        "<!DOCTYPE cutfile SYSTEM " + dtd + "><cutfile type_name='&leak;'><warning msg='&leak;'/></cutfile>",
        "<!DOCTYPE cutfile [<!ENTITY % declarations SYSTEM " + dtd +
            "> %declarations;]><cutfile type_name='&leak;'><warning msg='&leak;'/></cutfile>",
    };
    underEitherParserDefaults([&] {
        for (const std::string& document : documents) {
            Job job;
            const bool read = readText(job, document);
            EXPECT_EQ(textsOf(job).find(kMarker), std::string::npos) << document;
            // A refusal is a good outcome too: XML forbids an attribute to refer to an external
            // entity, as the first document does. A document that is accepted must give a ready
            // job.
            EXPECT_TRUE(!read || job.state == kJobReady) << document;
        }
    });
}

// A listening socket on loopback that counts who knocked, without ever accepting.
class Listener {
  public:
    Listener() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        // The port stays 0 from the zeroed address, so the system picks a free one and getsockname
        // reports which.
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(listen(socket_, 8), 0);
        EXPECT_EQ(getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length), 0);
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { close(socket_); }
    // A copy would close the same descriptor a second time.
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    std::string url(const char* name) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + name;
    }
    // A connection that was made is waiting in the queue by now: the parser connects synchronously.
    bool knocked() const {
        // A listening socket becomes readable when a connection waits, and a timeout of 0 makes
        // poll answer at once. Nothing accepts the connection, so after the first knock later
        // documents fail as well; the first failure names the cause.
        pollfd waiting{socket_, POLLIN, 0};
        return poll(&waiting, 1, 0) > 0;
    }

  private:
    int socket_;
    int port_ = 0;
};

TEST(CutJobXmlHostile, NothingIsFetchedFromTheNetwork) {
    ScopedPrefs prefs;
    Listener listener;
    const std::string dtd = "\"" + listener.url("cut.dtd") + "\"";
    const std::string documents[] = {
        "<!DOCTYPE cutfile SYSTEM " + dtd + "><cutfile><warning msg='&leak;'/></cutfile>",
        "<!DOCTYPE cutfile PUBLIC '-//Cut//DTD Job//EN' " + dtd + "><cutfile/>",
        "<!DOCTYPE cutfile [<!ENTITY % remote SYSTEM " + dtd + "> %remote;]><cutfile/>",
        "<!DOCTYPE cutfile [<!ENTITY remote SYSTEM " + dtd + ">]><cutfile>&remote;</cutfile>",
        "<cutfile xmlns:xi='http://www.w3.org/2001/XInclude'><xi:include href=" + dtd + "/></cutfile>",
    };
    underEitherParserDefaults([&] {
        for (const std::string& document : documents) {
            Job job;
            readText(job, document);
            EXPECT_FALSE(listener.knocked()) << document;
        }
    });
}

TEST(CutJobXmlHostile, NestedEntitiesDoNotBlowUp) {
    ScopedPrefs prefs;
    std::string declarations = "<!DOCTYPE cutfile [<!ENTITY lol0 'lollollollollollollollollollol'>";
    // Each level names the one below it ten times, so lol1 stands for 10 copies of lol0 and lol9
    // for a thousand million, out of less than a kilobyte of declarations.
    for (int level = 1; level <= 9; ++level) {
        declarations += "<!ENTITY lol" + std::to_string(level) + " '";
        for (int i = 0; i < 10; ++i) {
            declarations += "&lol" + std::to_string(level - 1) + ";";
        }
        declarations += "'>";
    }
    declarations += "]>";
    const std::string bodies[] = {
        "<cutfile>&lol9;<tool id='1'><polyline><point x='1' y='1'/></polyline></tool></cutfile>",
        "<cutfile><warning msg='&lol9;'/></cutfile>",
        "<cutfile type_name='&lol9;'/>",
    };
    for (const std::string& body : bodies) {
        Job job;
        const bool read = readText(job, declarations + body);
        // Both outcomes pass, refused or read, as long as no expanded text was stored in the job.
        EXPECT_LT(textsOf(job).size(), 4096u) << body << (read ? " read" : " refused");
    }
}

}  // namespace
