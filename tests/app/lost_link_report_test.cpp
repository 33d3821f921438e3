// The report of what a lost link cut, as the child's request carries it and
// as the reconnect notice and its box show it: it survives the request,
// anything else in the request's place reads as nothing, and long lists and
// names from the pipe are bounded.
#include "app/lost_link_report.h"

#include "app/request.h"
#include "base/stream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

kx::message requestWith(LostLinkReport const& report) {
    kx::message request;
    request.setString(kx::string_id(0x200003e8), "10.0.0.1");
    request.setMessage(req::REQ_LOST_LINK, lostLinkMessage(report));
    return request;
}

std::string text(string const& s) {
    return std::string(s.c_str(), s.size());
}

std::vector<std::string> texts(vector<string> const& list) {
    std::vector<std::string> out;
    for (string const& s : list)
        out.push_back(text(s));
    return out;
}

// A report of one entry in each list.
LostLinkReport reportOf(char const* reason, char const* unapplied, char const* unanswered,
                        char const* transfer) {
    LostLinkReport report;
    report.reason = reason;
    report.unapplied.push_back(unapplied);
    report.unanswered.push_back(unanswered);
    report.transfers.push_back(transfer);
    return report;
}

TEST(LostLinkReport, TravelsInTheChildsRequestAndReadsAsNothingWhenAbsentOrBroken) {
    LostLinkReport sent = reportOf("other end is not responding", "ether1", "10.0.0.1/24",
                                   "Upload of up.bin stopped at 31.4 KiB of 97.7 KiB");
    LostLinkReport got = lostLinkOf(requestWith(sent));
    EXPECT_EQ(text(sent.reason), text(got.reason));
    EXPECT_EQ(texts(sent.unapplied), texts(got.unapplied));
    EXPECT_EQ(texts(sent.unanswered), texts(got.unanswered));
    EXPECT_EQ(texts(sent.transfers), texts(got.transfers));
    EXPECT_EQ(": other end is not responding", text(lostLinkReasonSuffix(got)));

    kx::message broken;
    unsigned char const junk[] = {0xff, 0x00, 0x13};
    broken.setMessage(req::REQ_LOST_LINK, vector<unsigned char>(junk, junk + sizeof junk));
    for (kx::message const& request : {kx::message(), broken}) {
        LostLinkReport none = lostLinkOf(request);
        EXPECT_TRUE(none.reason.empty());
        EXPECT_FALSE(none.holdsWork());
        EXPECT_EQ("", text(lostLinkReasonSuffix(none)));
        EXPECT_EQ("", text(lostLinkDetails(none)));
    }
}

TEST(LostLinkReport, TheBoxListsEachKindUnderItsHeadingAndBoundsWhatItShows) {
    LostLinkReport report;
    report.reason = "peer closed connection";
    EXPECT_EQ("", text(lostLinkDetails(report))) << "nothing in flight: no box";

    report.unanswered.push_back("vlan10");
    report.transfers.push_back("Download of backup.rsc stopped at 12.0 KiB of 40.0 KiB");
    EXPECT_EQ("Applied without an answer (the change may not have reached the device):\r\n"
              "    vlan10\r\n"
              "\r\n"
              "File transfers cut by the lost link:\r\n"
              "    Download of backup.rsc stopped at 12.0 KiB of 40.0 KiB\r\n",
              text(lostLinkDetails(report)));

    LostLinkReport many;
    for (unsigned int i = 0; i < MAX_SHOWN_ITEMS + 5; ++i)
        many.unapplied.push_back("form " + toString(i));
    many.unapplied[0] = string(std::string(300, 'x').c_str());
    std::string details = text(lostLinkDetails(many));
    EXPECT_EQ(0u, details.find("Changes not applied (the device does not have them):\r\n"));
    EXPECT_NE(std::string::npos, details.find("    " + std::string(200, 'x') + "...\r\n"));
    EXPECT_EQ(std::string::npos, details.find(std::string(201, 'x')));
    EXPECT_NE(std::string::npos, details.find("    form 19\r\n"));
    EXPECT_EQ(std::string::npos, details.find("form 20"));
    EXPECT_NE(std::string::npos, details.find("    and 5 more\r\n"));
}

// The child logs the request it was handed. The report's lists of edits
// carry what the user typed into forms: they are masked because of what
// they carry, whatever their key numbers, while the reason and the cut
// transfers stay readable, and the same numbers outside the report mean
// what they mean there.
TEST(LostLinkReport, TheChildsLogMasksTheEditsItCarries) {
    kx::message request = requestWith(reportOf(
        "peer closed connection", "ether1 (Comment: typed-unapplied)",
        "vlan10 (Name: typed-unanswered)", "Upload of up.bin stopped at 1.0 KiB of 2.0 KiB"));
    request.setString(req::REQ_PASSWORD, "login-secret");
    kx::message agent;
    agent.setString(req::REQ_PASSWORD, "agent-secret");
    request.setMessage(req::REQ_PELUX_AGENT, agent);
    // A list of the unapplied list's number in another nested message.
    kx::message other;
    other.setStringArray(kx::string_array_id(0xa0000002), vector<string>(1, "plain-list"));
    request.setMessage(kx::message_id(0x28fd0200), other);

    ostringstream out;
    dumpRequest(out, request);
    std::string log = text(out.str());
    struct Case {
        char const* value;
        bool shown;
    } const cases[] = {
        {"typed-unapplied", false}, {"typed-unanswered", false},      {"login-secret", false},
        {"agent-secret", false},    {"peer closed connection", true}, {"Upload of up.bin", true},
        {"plain-list", true},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.shown, log.find(c.value) != std::string::npos) << c.value << "\n" << log;
}

} // namespace
