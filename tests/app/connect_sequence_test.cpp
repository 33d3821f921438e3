// The connect sequence's portable steps: what a login reply may bring into
// the request, the required-version check, the legacy challenge response
// and the download progress line.
#include "app/connect_request.h"
#include "app/connect_sequence.h"
#include "app/request.h"
#include "base/stream.h"
#include "data/login_info.h"
#include "link/handover.h"

#include <gtest/gtest.h>

namespace {

// mergeLoginReply copies the identity fields and the required version from the reply into the
// request, but drops every request key the reply carries. The request keeps its own address, login
// and window flag, and the keys it lacked (open file, connection, descriptors) stay absent.
TEST(ConnectSequence, LoginReplyAddsOnlyIdentity) {
    kx::message request;
    request.setString(req::REQ_CONNECT_TO, "10.0.0.1");
    request.setString(req::REQ_LOGIN, "admin");
    request.setBool(req::REQ_OPEN_IN_NEW_WINDOW, false);

    // A hostile reply: identity fields, and keys that would steer the
    // program if they reached the request.
    kx::message reply;
    reply.setString(identity::NAME, "QL-1100");
    reply.setString(identity::ARCH, "mipsbe");
    reply.setString(identity::BOARD, "450");
    reply.setString(identity::FAMILY, "fam");
    reply.setString(identity::DAUGHTER, "none");
    reply.setString(identity::MANUAL, "disabled");
    reply.setU32(identity::POLICY, 0x1234);
    reply.setBool(identity::DEFAULT_CONFIGURATION, true);
    reply.setString(login::REQUIRED_VERSION, "3.25");
    // Each of these request keys is already set, or purposely unset, in the request. That lets the
    // checks below tell a kept value from an overwritten one.
    reply.setString(req::REQ_CONNECT_TO, "evil.example");
    reply.setString(req::REQ_LOGIN, "root");
    reply.setString(req::REQ_OPEN_FILE, "C:\\evil.cdb");
    reply.setBool(req::REQ_OPEN_IN_NEW_WINDOW, true);
    reply.setMessage(req::REQ_CONNECTION, kx::message());
    reply.setStringArray(req::REQ_DESCRIPTORS, vector<string>(1, "x.jg"));

    mergeLoginReply(request, reply);

    EXPECT_EQ(string("10.0.0.1"), request.getString(req::REQ_CONNECT_TO));
    EXPECT_EQ(string("admin"), request.getString(req::REQ_LOGIN));
    EXPECT_FALSE(request.getBool(req::REQ_OPEN_IN_NEW_WINDOW));
    EXPECT_FALSE(request.hasValue(req::REQ_OPEN_FILE.key()));
    EXPECT_FALSE(request.hasValue(req::REQ_CONNECTION.key()));
    EXPECT_FALSE(request.hasArray(req::REQ_DESCRIPTORS.key()));

    EXPECT_EQ(string("QL-1100"), request.getString(identity::NAME));
    EXPECT_EQ(string("mipsbe"), request.getString(identity::ARCH));
    EXPECT_EQ(string("450"), request.getString(identity::BOARD));
    EXPECT_EQ(string("fam"), request.getString(identity::FAMILY));
    EXPECT_EQ(string("none"), request.getString(identity::DAUGHTER));
    EXPECT_EQ(string("disabled"), request.getString(identity::MANUAL));
    EXPECT_EQ(0x1234u, request.getU32(identity::POLICY));
    EXPECT_TRUE(request.getBool(identity::DEFAULT_CONFIGURATION));
    EXPECT_EQ(string("3.25"), request.getString(login::REQUIRED_VERSION));
}

// A request handed over after Disconnect carries the earlier session's
// rights and identity; a login whose reply grants none has none.
TEST(ConnectSequence, LoginReplyReplacesAnEarlierLoginsRights) {
    kx::message request;
    request.setString(req::REQ_LOGIN, "admin");
    request.setU32(identity::POLICY, 0xffffffff);
    request.setBool(identity::DEFAULT_CONFIGURATION, true);
    request.setString(identity::NAME, "earlier");
    request.setString(identity::MANUAL, "http://earlier/");
    request.setString(login::REQUIRED_VERSION, "9.0");

    // This reply holds only the architecture. Every identity field and the required version it
    // lacks must be removed from the request rather than left over from the earlier login, while
    // the request's own login stays.
    kx::message bare;
    bare.setString(identity::ARCH, "arm");
    mergeLoginReply(request, bare);

    EXPECT_FALSE(request.hasU32(identity::POLICY));
    EXPECT_FALSE(request.hasBool(identity::DEFAULT_CONFIGURATION));
    EXPECT_FALSE(request.hasValue(identity::NAME.key()));
    EXPECT_FALSE(request.hasValue(identity::MANUAL.key()));
    EXPECT_FALSE(request.hasValue(login::REQUIRED_VERSION.key()));
    EXPECT_EQ(string("arm"), request.getString(identity::ARCH));
    EXPECT_EQ(string("admin"), request.getString(req::REQ_LOGIN));
}

// Each row pairs a required version with whether the reply refuses this program. The rows put the
// boundary just above 3.24: 3.24 and older pass, while 3.24.1, 3.25 and 4.0beta1 are refused. A
// pre-release tag on 3.24 still passes, and an absent, empty or unparsable value never refuses.
TEST(ConnectSequence, RequiredVersion) {
    struct {
        char const* required;
        bool refused;
    } const cases[] = {
        {nullptr, false}, {"", false},      {"3.24", false},    {"3.23", false}, {"3.24rc1", false},
        {"3.25", true},   {"3.24.1", true}, {"4.0beta1", true}, {"junk", false},
    };
    for (auto const& c : cases) {
        kx::message reply;
        if (c.required)
            reply.setString(login::REQUIRED_VERSION, c.required);
        // The streamed text names the failing row, with "absent" for the null entry that leaves
        // the key unset.
        EXPECT_EQ(c.refused, requiresNewerProgram(reply)) << (c.required ? c.required : "absent");
    }
}

TEST(ConnectSequence, LegacyLoginMessage) {
    // MD5 of 00 "pw" 01 02 03, computed apart.
    unsigned char const digest[16] = {0x2e, 0xb2, 0x9c, 0x80, 0x17, 0xbd, 0x93, 0xca,
                                      0xd5, 0xd2, 0x40, 0x31, 0xdb, 0xbb, 0xac, 0xf4};
    vector<unsigned char> challenge{1, 2, 3};
    kx::message direct = legacyLoginMessage("admin", "pw", challenge, false);
    vector<unsigned char> response = direct.getRaw(login::LEGACY_RESPONSE);
    // The response is one leading zero byte followed by the 16-byte digest, 17 bytes in all. The
    // ASSERT stops the test before the indexing below could run past a shorter vector.
    ASSERT_EQ(17u, response.size());
    EXPECT_EQ(0, response[0]);
    EXPECT_EQ(vector<unsigned char>(digest, digest + 16),
              vector<unsigned char>(response.begin() + 1, response.end()));
    EXPECT_EQ(challenge, direct.getRaw(login::LEGACY_CHALLENGE));
    EXPECT_EQ(string("admin"), direct.getString(login::LEGACY_LOGIN_NAME));
    // Without the agent flag the mark key is not set at all; with the flag the mark is 10.
    EXPECT_FALSE(direct.hasU32(login::LEGACY_AGENT_MARK));

    kx::message agent = legacyLoginMessage("admin", "pw", challenge, true);
    EXPECT_EQ(10u, agent.getU32(login::LEGACY_AGENT_MARK));
}

TEST(ConnectSequence, ProgressLine) {
    // 600 ms is six tenths: 3000 bytes in them is 5000 bytes a second.
    EXPECT_EQ(5000u, downloadRate(4000, 1000, 600));
    // 699 ms is still six whole tenths, so the rate matches the 600 ms row. 99 ms gives 0.
    EXPECT_EQ(5000u, downloadRate(4000, 1000, 699));
    EXPECT_EQ(0u, downloadRate(4000, 1000, 99));
    // No rate from a span shorter than half a second, nor from a count that
    // went back: its difference wrapped to "2048.00 Mb" over two seconds.
    EXPECT_EQ(0u, downloadRate(4000, 1000, 499));
    EXPECT_EQ(0u, downloadRate(3, 6000, 2000));
    // A large step does not wrap in the multiplication.
    EXPECT_EQ(1000000000u, downloadRate(1000000000, 0, 10000) * 10);
    // The call reports 1024 of 2048 bytes at 5000 a second. Only the fixed prefix, the two
    // separators and a ceiling of 255 characters are checked, which leaves the size formatting
    // free.
    string line = downloadProgressText(1024, 2048, 5000);
    EXPECT_EQ(0u, line.find("Downloading descriptors "));
    EXPECT_NE(string::npos, line.find(" of "));
    EXPECT_NE(string::npos, line.find(" at "));
    EXPECT_LE(line.length(), 255u);
}

TEST(ConnectSequence, HandedOverKeysStayOutOfTheDump) {
    kx::message state;
    // Sixteen 0xAB bytes in a handed-over state message, together with a password, must not appear
    // in the dump. That covers every hex spelling, lower or upper case, with or without spaces.
    state.setRaw(kx::raw_id(0x30000002), vector<unsigned char>(16, 0xAB));
    kx::message request;
    request.setMessage(handover::SESSION_PROXY_STATE, state);
    request.setString(req::REQ_PASSWORD, "hunter2");
    ostringstream out;
    dumpRequest(out, request);
    string text = out.str();
    EXPECT_EQ(string::npos, text.find("hunter2")) << text.c_str();
    EXPECT_EQ(string::npos, text.find("ab ab")) << text.c_str();
    EXPECT_EQ(string::npos, text.find("AB AB")) << text.c_str();
    EXPECT_EQ(string::npos, text.find("abab")) << text.c_str();
    EXPECT_EQ(string::npos, text.find("ABAB")) << text.c_str();
}

} // namespace
