// The Pelux connection's messages: what each of the agent's answers leads
// to (with the error lines the window shows), the overlay-session request
// made from a target's MAC text, and a row of the agent's neighbour list
// read through the list's own type and turned into the form's Address and
// Note (a MAC field that is not six bytes gives no address).
#include "app/pelux_messages.h"

#include "app/connect_lists.h"
#include "app/neighbour_choice.h"
#include "base/keys.h"
#include "data/object_map.h"
#include "data/packer.h"
#include "gen/container_map.h"
#include "link/log_dump.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The fields of a row of the agent's neighbour list.
kx::raw_id const kNeighbourAddress(0x30000001);
kx::string_id const kNeighbourIdentity(0x20000006);
kx::bool_id const kNeighbourActive(0x00000008);

std::string text(string const& s) {
    return std::string(s.c_str(), s.size());
}

kx::message errorOf(unsigned int code) {
    kx::message reply;
    reply.setU32(kx::SYS_STATUS, kx::STATUS_ERROR);
    reply.setU32(kx::SYS_ERRNO, code);
    return reply;
}

TEST(PeluxMessages, StatusAndSettingsRepliesDecideWhetherPeluxRuns) {
    kx::message ok;
    kx::message enabled;
    enabled.setBool(pelux::ENABLED, true);
    kx::message disabled;
    disabled.setBool(pelux::ENABLED, false);
    struct Case {
        bool settings; // the CMD_GET reply rather than command 9's
        kx::message reply;
        PeluxCheck check;
        char const* error;
    };
    Case const cases[] = {
        {false, ok, PELUX_READY, ""},
        {false, errorOf(kx::ERROR_NOTALLOWED), PELUX_ASK_SETTINGS, ""},
        {false, errorOf(kx::ERROR_FAILED), PELUX_NOT_ENABLED, "Pelux is not enabled on the router"},
        {false, errorOf(kx::ERROR_NOTIMP), PELUX_UNSUPPORTED, "router does not support Pelux"},
        {false, errorOf(0), PELUX_UNSUPPORTED, "router does not support Pelux"},
        {true, enabled, PELUX_READY, ""},
        {true, disabled, PELUX_NOT_ENABLED, "Pelux is not enabled on the router"},
        {true, ok, PELUX_NOT_ENABLED, "Pelux is not enabled on the router"}, // no flag: off
        {true, errorOf(kx::ERROR_NOTALLOWED), PELUX_UNSUPPORTED, "router does not support Pelux"},
    };
    for (Case const& c : cases) {
        unsigned int at = static_cast<unsigned int>(&c - cases);
        PeluxCheck check = c.settings ? readPeluxSettings(c.reply) : readPeluxStatus(c.reply);
        EXPECT_EQ(c.check, check) << at;
        EXPECT_EQ(c.error, text(peluxCheckError(check))) << at;
    }
}

TEST(PeluxMessages, SessionReplyGivesTheRouteOrTheErrorLine) {
    kx::message secure;
    secure.setU32(kx::STD_ID, 0x101);
    secure.setBool(pelux::SECURE_LOGIN, true);
    PeluxSessionReply open = readPeluxSession(secure);
    EXPECT_EQ("", text(open.error));
    EXPECT_EQ(0x101u, open.route);
    EXPECT_TRUE(open.secureLogin);

    // Neither route nor login kind named: route 0 and the legacy login.
    PeluxSessionReply bare = readPeluxSession(kx::message());
    EXPECT_EQ(0u, bare.route);
    EXPECT_FALSE(bare.secureLogin);

    EXPECT_EQ("wrong username or password",
              text(readPeluxSession(errorOf(kx::ERROR_NOTALLOWED)).error));
    EXPECT_EQ("could not start pelux connection",
              text(readPeluxSession(errorOf(kx::ERROR_FAILED)).error));
    kx::message refusedWithRoute = errorOf(kx::ERROR_NOTIMP);
    refusedWithRoute.setU32(kx::STD_ID, 7);
    EXPECT_EQ(0u, readPeluxSession(refusedWithRoute).route); // an error opens nothing
}

TEST(PeluxMessages, ListIdComesOnlyFromASuccessfulStart) {
    kx::message started;
    started.setU32(kx::STD_ID, 12);
    unsigned int id = 0;
    EXPECT_TRUE(readPeluxListId(started, id));
    EXPECT_EQ(12u, id);
    id = 99;
    EXPECT_FALSE(readPeluxListId(errorOf(kx::ERROR_FAILED), id));
    EXPECT_EQ(99u, id);
}

TEST(PeluxMessages, SessionRequestCarriesTheTargetsMacAndLogin) {
    kx::message request;
    ASSERT_TRUE(makePeluxSessionRequest("02:0a:00:00:ff:01", "admin", "p w ", request));
    vector<unsigned char> mac = request.getRaw(pelux::TARGET_MAC);
    unsigned char const expected[] = {0x02, 0x0a, 0x00, 0x00, 0xff, 0x01};
    ASSERT_EQ(6u, mac.size());
    EXPECT_EQ(0, memcmp(expected, &mac[0], 6));
    EXPECT_TRUE(request.getBool(pelux::SECURE_LOGIN));
    EXPECT_EQ("admin", text(request.getString(pelux::TARGET_LOGIN)));
    EXPECT_EQ("p w ", text(request.getString(pelux::TARGET_PASSWORD))); // as typed
    // Dumped as sent, or as the agent echoes it, the password stays hidden.
    request.setString(pelux::TARGET_PASSWORD, "target-s3cret");
    request.setU32(kx::SYS_CMD, pelux::SESSION_COMMAND);
    {
        LogCapture log;
        dumpForLog(logStream, request);
        EXPECT_FALSE(log.contains("target-s3cret")) << log.text();
        EXPECT_TRUE(log.contains("admin"));
    }

    for (char const* bad : {"10.0.0.1", "", "02:0a:00:00:ff", "02:0a:00:00:ff:01:02", "host"}) {
        kx::message untouched;
        EXPECT_FALSE(makePeluxSessionRequest(bad, "admin", "pw", untouched)) << bad;
        EXPECT_FALSE(untouched.hasValue(pelux::TARGET_MAC.key())) << bad;
    }
}

// A row as the agent sends it, read by the Pelux list's own type and saved
// back as the window reads the chosen row.
TEST(PeluxMessages, ChosenNeighbourRowFillsAddressAndNote) {
    std::unique_ptr<CMap> type(createPeluxNeighbourType());
    Reference<ObjectMap> list(type->createContainer());
    struct Case {
        std::vector<unsigned char> mac;
        char const* address;
    };
    Case const cases[] = {
        {{0x02, 0x00, 0x5e, 0x10, 0xab, 0x01}, "02:00:5E:10:AB:01"},
        {{0x02, 0x00, 0x5e, 0x10, 0xab}, ""},
        {{0x02, 0x00, 0x5e, 0x10, 0xab, 0x01, 0x02}, ""},
        {{}, ""},
    };
    for (Case const& c : cases) {
        kx::message row;
        row.setRaw(kNeighbourAddress,
                   vector<unsigned char>(c.mac.data(), c.mac.data() + c.mac.size()));
        row.setString(kNeighbourIdentity, "core-7");
        row.setBool(kNeighbourActive, true);
        Reference<IObject> object(list->createObject(row, 1));
        ASSERT_NE(nullptr, object.get());
        list->getPacker()->load(row, object);
        NeighbourChoice choice = choosePeluxNeighbour(object.get());
        EXPECT_EQ(c.address, text(choice.address)) << c.mac.size();
        EXPECT_EQ("core-7", text(choice.note));
    }
    list->close();
}

} // namespace
