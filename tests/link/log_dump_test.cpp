// Message dumps for the log never show passwords.
#include "link_test_util.h"

#include "base/keys.h"
#include "link/log_dump.h"

#include <gtest/gtest.h>

using namespace linktest;

namespace {

TEST(LogDump, PasswordsAreMaskedAtTheTopAndInRecords) {
    kx::string_id const password(0x20000003);
    kx::string_id const other(0x20fd0077);
    kx::message record;
    record.setString(password, "record-secret");
    record.setString(kx::STD_DESCR, "router");
    vector<unsigned char> flat;
    record.flatten(flat);
    kx::message m;
    m.setString(password, "top-secret");
    m.setString(other, "also-secret");
    m.setMessageArray(kx::STD_OBJS, {flat});
    addSecretLogKey(other);

    LogCapture log;
    dumpForLog(logStream, m);
    EXPECT_FALSE(log.contains("secret")) << log.text();
    EXPECT_TRUE(log.contains("router"));
    EXPECT_TRUE(log.contains("********"));
    // The message itself keeps its values.
    EXPECT_EQ(string("top-secret"), m.getString(password));
}

} // namespace
