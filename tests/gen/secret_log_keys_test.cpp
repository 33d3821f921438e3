// A descriptor's secrets stay out of the log's message dumps. The keys of
// every slot that carries a secret (a secret, a password, and each kind
// that holds or stands for one) are registered when its type realizes, so
// that a device record, a commit and an error reply echoing it show the key
// and mask the value, a nested record's within the message it is nested in.
#include "base/keys.h"
#include "base/message.h"
#include "data/object.h"
#include "data/packer.h"
#include "gen/container_factory.h"
#include "gen/ctype.h"
#include "link/log_dump.h"
#include "link/looper.h"
#include "link/session_proxy.h"
#include "log_capture.h"
#include "parse_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string const kSet =
    std::string(TOLVEX_SOURCE_DIR) + "/tests/fixtures/descriptors/secrets/services.jg";

// The containers of the set's one service, realized as a login binds them.
struct SecretSet {
    SecretSet() : text(readFile(kSet) + " ") {
        EXPECT_GT(parser.feed(text.data(), static_cast<unsigned>(text.size())), 0);
        JSNode* root = parser.result();
        JSNode* service = root ? root->firstChild() : nullptr;
        JSNode* list = service ? service->child("c") : nullptr;
        for (JSNode* node = list ? list->firstChild() : nullptr; node; node = node->next)
            if (CType* type = createCType(node))
                types.push_back(type);
        for (CType* type : types)
            EXPECT_TRUE(type->realize()) << type->getTitle();
    }
    ~SecretSet() {
        for (CType* type : types)
            type->release();
        for (auto it = types.rbegin(); it != types.rend(); ++it)
            delete *it;
    }
    CType* named(std::string const& title) const {
        for (CType* type : types)
            if (type->getTitle() && title == type->getTitle())
                return type;
        return nullptr;
    }
    std::string text;
    JSParser parser;
    std::vector<CType*> types;
};

vector<unsigned char> flat(kx::message const& m) {
    vector<unsigned char> bytes;
    m.flatten(bytes);
    return bytes;
}

bool carries(kx::message const& m, char const* text) {
    vector<unsigned char> bytes = flat(m);
    std::string all(reinterpret_cast<char const*>(bytes.data()), bytes.size());
    return all.find(text) != std::string::npos;
}

kx::string_id const NAME(0x5e00);

// A record of one kind: the object's name and its values as the device
// holds them.
struct Case {
    char const* title;
    kx::message record;
    // The texts that must never show, and the keys whose lines show them
    // masked.
    std::vector<char const*> secrets;
    std::vector<unsigned int> keys;
};

kx::message recordOf(char const* name) {
    kx::message m;
    m.setString(NAME, name);
    return m;
}

kx::message with(kx::message m, unsigned int key, char const* text) {
    m.setString(kx::string_id(key), text);
    return m;
}

kx::message withList(kx::message m, unsigned int key, vector<string> const& items) {
    m.setStringArray(kx::string_array_id(key), items);
    return m;
}

kx::message withRecords(kx::message m, unsigned int key, std::vector<kx::message> const& items) {
    vector<vector<unsigned char>> forms;
    for (kx::message const& item : items)
        forms.push_back(flat(item));
    m.setMessageArray(kx::message_array_id(key), forms);
    return m;
}

kx::message withU32(kx::message m, unsigned int key, unsigned int value) {
    m.setU32(kx::u32_id(key), value);
    return m;
}

kx::message withBool(kx::message m, unsigned int key, bool value) {
    m.setBool(kx::bool_id(key), value);
    return m;
}

std::vector<Case> cases() {
    kx::message tunnel = with(with(kx::message(), 0x5e1a, "peer-17"), 0x5e1b, "object-secret-17");
    kx::message deep =
        withRecords(kx::message(), 0x5e1d, {with(kx::message(), 0x5e1e, "deep-secret-18")});
    kx::message tunnelItem;
    tunnelItem.setMessage(kx::message_id(0x5e20), with(kx::message(), 0x5e21, "item-secret-19"));
    kx::message nested = recordOf("row-15");
    nested.setMessage(kx::message_id(0x5e19), tunnel);
    return {
        {"Plain Secret",
         with(recordOf("row-1"), 0x5e01, "plain-secret-1"),
         {"plain-secret-1"},
         {kx::string_id(0x5e01).key()}},
        {"Private Secret",
         with(recordOf("row-2"), 0x5e02, "private-secret-2"),
         {"private-secret-2"},
         {kx::string_id(0x5e02).key()}},
        {"Optional Secret",
         with(recordOf("row-3"), 0x5e03, "optional-secret-3"),
         {"optional-secret-3"},
         {kx::string_id(0x5e03).key()}},
        {"Password",
         with(recordOf("row-4"), 0x5e04, "password-secret-4"),
         {"password-secret-4"},
         {kx::string_id(0x5e04).key()}},
        {"Opt Secret",
         with(withBool(recordOf("row-5"), 0x5e05, true), 0x5e06, "opt-secret-5"),
         {"opt-secret-5"},
         {kx::string_id(0x5e06).key()}},
        {"Not Password",
         with(withBool(recordOf("row-6"), 0x5e07, true), 0x5e08, "not-secret-6"),
         {"not-secret-6"},
         {kx::string_id(0x5e08).key()}},
        {"Mapped Union",
         with(withU32(recordOf("row-7"), 0x5e09, 0), 0x5e0a, "union-secret-7"),
         {"union-secret-7"},
         {kx::string_id(0x5e0a).key()}},
        {"Single Union",
         with(recordOf("row-8"), 0x5e0d, "union-secret-8"),
         {"union-secret-8"},
         {kx::string_id(0x5e0d).key()}},
        {"Tuple",
         with(withU32(recordOf("row-9"), 0x5e0e, 5), 0x5e0f, "tuple-secret-9"),
         {"tuple-secret-9"},
         {kx::string_id(0x5e0f).key()}},
        {"Group",
         with(with(withBool(recordOf("row-10"), 0x5e10, true), 0x5e11, "admin-10"), 0x5e12,
              "group-secret-10"),
         {"group-secret-10"},
         {kx::string_id(0x5e12).key()}},
        {"Record List",
         withRecords(recordOf("row-11"), 0x5e13,
                     {with(kx::message(), 0x5e14, "list-secret-11a"),
                      with(kx::message(), 0x5e14, "list-secret-11b")}),
         {"list-secret-11a", "list-secret-11b"},
         {kx::string_id(0x5e14).key()}},
        {"Text List",
         withList(recordOf("row-12"), 0x5e15, {"text-secret-12a", "text-secret-12b"}),
         {"text-secret-12a", "text-secret-12b"},
         {kx::string_array_id(0x5e15).key()}},
        {"List Pairs",
         withList(withList(recordOf("row-13"), 0x5e16, {"alice-13"}), 0x5e17, {"pair-secret-13"}),
         {"pair-secret-13"},
         {kx::string_array_id(0x5e17).key()}},
        {"Alias",
         with(recordOf("row-14"), 0x5e18, "alias-secret-14"),
         {"alias-secret-14"},
         {kx::string_id(0x5e18).key()}},
        {"Nested Object", nested, {"object-secret-17"}, {kx::string_id(0x5e1b).key()}},
        {"Nested Lists",
         withRecords(recordOf("row-16"), 0x5e1c, {deep}),
         {"deep-secret-18"},
         {kx::string_id(0x5e1e).key()}},
        {"Object List",
         withRecords(recordOf("row-19"), 0x5e1f, {tunnelItem}),
         {"item-secret-19"},
         {kx::string_id(0x5e21).key()}},
    };
}

// The commit of the object the device record loaded: what a form's Apply
// sends.
kx::message commitOf(CType* type, kx::message const& record) {
    Reference<IObject> object(type->create());
    object->setID(1);
    IPacker* packer = object->getPacker();
    kx::message request;
    if (!packer)
        return request;
    packer->load(record, object.get());
    request.setU32(kx::SYS_CMD, kx::CMD_SETOBJ);
    request.setU32Array(kx::SYS_TO, {0x5e, 0x1});
    request.setU32(kx::STD_ID, 1);
    packer->save(request, object.get());
    return request;
}

// The messages in which a record's values reach the log: a notice and a
// read reply from the device, the commit, and error replies echoing it
// with and without its command.
std::vector<kx::message> messagesOf(kx::message const& record, kx::message const& commit) {
    kx::message notice;
    notice.setU32(kx::SYS_CMD, kx::CMD_NOTIFY);
    notice.setU32Array(kx::SYS_TO, {0, 4000});
    notice.setMessageArray(kx::STD_OBJS, {flat(record)});
    kx::message read = record;
    read.setU32(kx::SYS_TYPE, kx::TYPE_REPLY);
    kx::message echo = commit;
    echo.setU32(kx::SYS_TYPE, kx::TYPE_REPLY);
    echo.setU32(kx::SYS_STATUS, kx::STATUS_ERROR);
    echo.setU32(kx::SYS_ERRNO, kx::ERROR_FAILED);
    kx::message bare = echo;
    bare.removeU32(kx::SYS_CMD);
    bare.removeU32(kx::SYS_TYPE);
    return {notice, read, commit, echo, bare};
}

std::string maskedLine(unsigned int key) {
    return std::string(kx::isArrayKey(key) ? "string[] [" : "string [") + kx::keyName(key) +
           "]=********";
}

TEST(SecretLogKeys, EveryKindThatCarriesASecretIsMaskedInEveryDump) {
    SecretSet set;
    for (Case const& c : cases()) {
        SCOPED_TRACE(c.title);
        CType* type = set.named(c.title);
        ASSERT_NE(type, nullptr);
        kx::message commit = commitOf(type, c.record);
        // The commit sends what the record holds: the case tests a real one.
        for (char const* secret : c.secrets)
            EXPECT_TRUE(carries(commit, secret)) << secret;
        for (kx::message const& m : messagesOf(c.record, commit)) {
            LogCapture log;
            dumpForLog(logStream, m);
            EXPECT_FALSE(log.contains("secret")) << log.text();
            EXPECT_TRUE(log.contains("=row-")) << log.text();
            for (unsigned int key : c.keys)
                EXPECT_TRUE(log.contains(maskedLine(key).c_str())) << maskedLine(key) << "\n"
                                                                   << log.text();
        }
    }
}

// A nested record's keys are its writer's own numbers: the same number at
// the top of a message is something else and shows.
TEST(SecretLogKeys, ANestedRecordsSecretIsMaskedWithinItsMessageOnly) {
    SecretSet set;
    kx::message elsewhere = recordOf("row-20");
    elsewhere.setString(kx::string_id(0x5e14), "list-key-shown");
    elsewhere.setString(kx::string_id(0x5e1b), "object-key-shown");
    elsewhere.setString(kx::string_id(0x5e1e), "deep-key-shown");
    LogCapture log;
    dumpForLog(logStream, elsewhere);
    EXPECT_TRUE(log.contains("=list-key-shown")) << log.text();
    EXPECT_TRUE(log.contains("=object-key-shown")) << log.text();
    EXPECT_TRUE(log.contains("=deep-key-shown")) << log.text();
}

// The next login binds the same descriptor again: the keys it registers
// are the ones already there.
TEST(SecretLogKeys, ADescriptorBoundAgainAddsNoKeys) {
    { SecretSet first; }
    unsigned int const once = secretLogKeyCount();
    for (int login = 0; login < 3; ++login) {
        SecretSet again;
        EXPECT_EQ(secretLogKeyCount(), once) << login;
    }
}

// The link layer's own dumps: a device record for an endpoint that is gone,
// one whose route leads back, and a commit without a route.
TEST(SecretLogKeys, ARecordRoutedNowhereIsLoggedWithoutItsSecrets) {
    SecretSet set;
    std::vector<Case> const all = cases();
    for (Case const& c : all) {
        SCOPED_TRACE(c.title);
        kx::message commit = commitOf(set.named(c.title), c.record);
        kx::message stray;
        stray.setU32(kx::SYS_CMD, kx::CMD_NOTIFY);
        stray.setU32Array(kx::SYS_TO, {0, 4000});
        stray.setMessageArray(kx::STD_OBJS, {flat(c.record)});
        kx::message back = c.record;
        back.setU32Array(kx::SYS_TO, {1, 7});
        kx::message unrouted = commit;
        unrouted.removeArray(kx::SYS_TO.key());
        LogCapture log;
        getLooper()->fromRemote(stray);
        getLooper()->fromRemote(back);
        EXPECT_FALSE(hasDestination(unrouted));
        EXPECT_TRUE(log.contains("ERROR: no where to route message to=4000")) << log.text();
        EXPECT_TRUE(log.contains("WARNING: routing back message:")) << log.text();
        EXPECT_TRUE(log.contains("message to me")) << log.text();
        EXPECT_FALSE(log.contains("secret")) << log.text();
        for (unsigned int key : c.keys)
            EXPECT_TRUE(log.contains(maskedLine(key).c_str())) << log.text();
    }
    releaseLooper();
}

} // namespace
