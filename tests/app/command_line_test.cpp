// The argument rules: positions, the file check, options, "--", "-" and the
// refusals that end the process.
#include "app/command_line.h"
#include "app/request.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Names in files are existing files, with "C:\\full\\" before them; the
// parent's request is fixed.
class FakeHost : public CommandLineHost {
public:
    // Only an exact match with a listed name counts as a file. Its full name gets the fixed
    // prefix, for example "list.cdb" becomes "C:\full\list.cdb". Every other argument is left to
    // the positional and option rules.
    bool existingFile(string const& a, string& full) override {
        for (auto const& f : files)
            if (a == f.c_str()) {
                full = string("C:\\full\\") + a;
                return true;
            }
        return false;
    }
    // Counts the reads so tests can tell whether "-" pulled the parent's request from standard
    // input.
    kx::message readParentRequest() override {
        ++stdinReads;
        return parent;
    }
    std::vector<std::string> files;
    kx::message parent;
    int stdinReads = 0;
};

vector<string> args(std::initializer_list<char const*> list) {
    vector<string> out;
    for (char const* a : list)
        out.push_back(a);
    return out;
}

// "(none)" marks a key that is absent, which keeps it apart from a key holding an empty string.
// The copy uses the stored size, not a terminator.
std::string str(kx::message const& m, kx::string_id key) {
    if (!m.hasValue(key.key()))
        return "(none)";
    string s = m.getString(key);
    return std::string(s.data(), s.size());
}

// The agent is a nested message, and its connect-to value is the address named with --pelux.
std::string agentOf(kx::message const& m) {
    if (!m.hasValue(req::REQ_PELUX_AGENT.key()))
        return "(none)";
    kx::message agent(m.getMessage(req::REQ_PELUX_AGENT));
    return str(agent, req::REQ_CONNECT_TO);
}

// One expected string per request field, with "(none)" where the field must stay unset.
struct Case {
    char const* name;
    std::initializer_list<char const*> argv;
    char const* connectTo;
    char const* login;
    char const* password;
    char const* session;
    char const* openFile;
    char const* agent;
};

TEST(CommandLine, PositionalsFilesAndAgents) {
    Case const cases[] = {
        {"three positionals",
         {"10.0.0.1", "admin", "pw"},
         "10.0.0.1",
         "admin",
         "pw",
         "(none)",
         "(none)",
         "(none)"},
        {"four", {"a", "b", "c", "d"}, "a", "b", "c", "d", "(none)", "(none)"},
        {"a file takes no position",
         {"list.cdb", "10.0.0.1", "admin", "pw"},
         "10.0.0.1",
         "admin",
         "pw",
         "(none)",
         "C:\\full\\list.cdb",
         "(none)"},
        {"last --pelux wins",
         {"--pelux", "p1", "--pelux", "p2", "x"},
         "x",
         "(none)",
         "(none)",
         "(none)",
         "(none)",
         "p2"},
        {"--pelux skips --nosecure",
         {"--pelux", "--nosecure", "10.0.0.9"},
         "(none)",
         "(none)",
         "(none)",
         "(none)",
         "(none)",
         "10.0.0.9"},
        {"--pelux last stores nothing",
         {"x", "--pelux"},
         "x",
         "(none)",
         "(none)",
         "(none)",
         "(none)",
         "(none)"},
        {"upper-case -H is positional",
         {"-H"},
         "-H",
         "(none)",
         "(none)",
         "(none)",
         "(none)",
         "(none)"},
        {"backslash line is an address",
         {"\\x"},
         "\\x",
         "(none)",
         "(none)",
         "(none)",
         "(none)",
         "(none)"},
    };
    for (Case const& c : cases) {
        FakeHost host;
        // Each case knows "list.cdb" as an existing file. In the third case it goes to
        // REQ_OPEN_FILE, and the three arguments after it still fill connect-to, login and
        // password.
        host.files = {"list.cdb"};
        kx::message request;
        CommandLineResult r = parseCommandLine(args(c.argv), request, host);
        // SCOPED_TRACE adds the case name to every failure that follows in this iteration.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CommandLineParsed, r.outcome);
        EXPECT_EQ(c.connectTo, str(request, req::REQ_CONNECT_TO));
        EXPECT_EQ(c.login, str(request, req::REQ_LOGIN));
        EXPECT_EQ(c.password, str(request, req::REQ_PASSWORD));
        EXPECT_EQ(c.session, str(request, req::REQ_SESSION));
        EXPECT_EQ(c.openFile, str(request, req::REQ_OPEN_FILE));
        EXPECT_EQ(c.agent, agentOf(request));
    }
}

// After "--", even "--help" and "-" become descriptors in order, so no help outcome occurs and
// standard input is never read. The default of true in getBool means a missing REQ_SECURE would
// fail the check.
TEST(CommandLine, NoSecureAndDescriptorsAfterDoubleDash) {
    FakeHost host;
    kx::message request;
    parseCommandLine(args({"--nosecure", "r1", "--", "--help", "-"}), request, host);
    EXPECT_FALSE(request.getBool(req::REQ_SECURE, true));
    EXPECT_EQ("r1", str(request, req::REQ_CONNECT_TO));
    vector<string> d = request.getStringArray(req::REQ_DESCRIPTORS);
    ASSERT_EQ(2u, d.size());
    EXPECT_EQ(string("--help"), d[0]);
    EXPECT_EQ(string("-"), d[1]);
    EXPECT_EQ(0, host.stdinReads);
}

TEST(CommandLine, StandardInputReplacesTheRequestAndLogsItMasked) {
    FakeHost host;
    host.parent.setString(req::REQ_LOGIN, "handed");
    host.parent.setString(req::REQ_PASSWORD, "s3cret");
    kx::message agent;
    agent.setString(req::REQ_PASSWORD, "agent-s3cret");
    host.parent.setMessage(req::REQ_PELUX_AGENT, agent);
    kx::message request;
    LogCapture log;
    CommandLineResult r = parseCommandLine(args({"lost.example", "-", "sess"}), request, host);
    EXPECT_EQ(CommandLineParsed, r.outcome);
    EXPECT_EQ(1, host.stdinReads);
    // The address before "-" is gone; positions keep counting, so the next
    // one changes the handed-over login.
    EXPECT_EQ("(none)", str(request, req::REQ_CONNECT_TO));
    EXPECT_EQ("sess", str(request, req::REQ_LOGIN));
    // The log starts with "recvd:" and then shows the received request. It shows the login, while
    // neither password appears: "s3cret" is also a substring of the agent's password, so this one
    // check covers both.
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ("recvd:", log.lines()[0]);
    EXPECT_TRUE(log.contains("handed"));
    EXPECT_FALSE(log.contains("s3cret")) << log.text();
}

// A help option ends parsing before the positionals are counted, so "-h" followed by five more
// arguments is still help. Without it, the fifth positional "e" is refused as unknown. An argument
// of 1024 bytes is too long even after "--".
TEST(CommandLine, RefusalsStopParsing) {
    std::string const longArg(1024, 'a');
    struct {
        std::vector<std::string> argv;
        CommandLineOutcome outcome;
        char const* refused;
        char const* errorLine;
    } const cases[] = {
        {{"--help"}, CommandLineHelp, "", nullptr},
        {{"x", "-?"}, CommandLineHelp, "", nullptr},
        {{"-h", "a", "b", "c", "d", "e"}, CommandLineHelp, "", nullptr},
        {{"a", "b", "c", "d", "e", "f"}, CommandLineUnknown, "e", "unknown argument - e\n"},
        {{longArg}, CommandLineTooLong, nullptr, nullptr},
        {{"a", "--", longArg}, CommandLineTooLong, nullptr, nullptr},
    };
    for (auto const& c : cases) {
        FakeHost host;
        kx::message request;
        vector<string> argv;
        for (auto const& a : c.argv)
            argv.push_back(string(a.data(), a.size()));
        CommandLineResult r = parseCommandLine(argv, request, host);
        EXPECT_EQ(c.outcome, r.outcome) << c.argv[0];
        // Null means the refused argument is not checked. Help cases expect it to be empty.
        if (c.refused) {
            EXPECT_EQ(string(c.refused), r.argument);
        }
        if (c.errorLine) {
            // Only the unknown-argument case has a refusal line to compare.
            ostringstream err;
            writeRefusal(err, r);
            EXPECT_EQ(string(c.errorLine), err.str());
        }
    }
    // 1023 bytes is still an argument.
    FakeHost host;
    kx::message request;
    vector<string> argv;
    // 1023 bytes is the longest accepted argument, one below the refused 1024.
    argv.push_back(string(std::string(1023, 'a').c_str()));
    EXPECT_EQ(CommandLineParsed, parseCommandLine(argv, request, host).outcome);
}

// The usage text must stay a single line ending in a newline.
TEST(CommandLine, UsageIsOneLine) {
    ostringstream out;
    writeUsage(out);
    EXPECT_EQ(string("usage: tolvex [--pelux <pelux>] "
                     "[<connect-to> [<login> [<password> [<session>]]]]\n"),
              out.str());
}

} // namespace
