// Loading one descriptor file into services as a stream: every object
// element of the outer array becomes one service, whatever the 2048-byte
// reads cut through, and a file that is not a whole array fails with its
// text on the error stream.
#include "app/descriptor_load.h"

#include "gen/service.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// The error stream's output while it lives.
class ErrorCapture {
public:
    ErrorCapture() : m_previous(errorStream.rdbuf()) { errorStream.init(&m_buffer); }
    ~ErrorCapture() { errorStream.init(m_previous); }
    std::string text() const {
        string all = m_buffer.str();
        return std::string(all.data(), all.size());
    }

private:
    stringbuf m_buffer{string(), ios::out};
    streambuf* m_previous;
};

class DescriptorLoad : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tlvxloadXXXXXX";
        int fd = mkstemp(pattern);
        close(fd);
        path = pattern;
        before = serviceCount();
    }
    void TearDown() override {
        dropServicesAfter(before);
        remove(path.c_str());
    }
    void write(std::string const& text) { std::ofstream(path, std::ios::binary) << text; }
    std::vector<std::string> loadedNames() {
        std::vector<std::string> names;
        for (unsigned int i = before; i < serviceCount(); ++i)
            names.push_back(serviceAt(i)->name() ? serviceAt(i)->name() : "<none>");
        dropServicesAfter(before);
        return names;
    }
    std::string path;
    unsigned int before = 0;
};

TEST_F(DescriptorLoad, TwoObjectsSplitAcrossReadsAtEveryOffset) {
    std::string first = "{name:'First', title:'One', prio:5, c:[]}";
    std::string second = "{name:'Second',\n title:'Two', group:'G', c:[]}";
    std::string pair = first + ",\n" + second;
    LogCapture quiet;
    // The read boundary falls at every offset of both objects and between.
    for (size_t pad = DESCRIPTOR_READ_SIZE - pair.size() - 2; pad <= DESCRIPTOR_READ_SIZE; ++pad) {
        write("[" + std::string(pad, ' ') + pair + "]\n");
        ASSERT_TRUE(loadDescriptorFile(path.c_str())) << pad;
        ASSERT_EQ((std::vector<std::string>{"First", "Second"}), loadedNames()) << pad;
    }
}

TEST_F(DescriptorLoad, WholeArraysLoadAndAnythingElseFails) {
    struct Case {
        std::string text;
        bool ok;
        std::vector<std::string> names;
    };
    Case const cases[] = {
        {"[]", true, {}},
        {" [ ] \n", true, {}},
        {"[5, {name:'A'}, 'x', [{name:'Nested'}]]", true, {"A"}},
        {"[{name:'A'},{name:'B'}]", true, {"A", "B"}},
        {"[{name:'A'}", false, {"A"}}, // cut short
        {"", false, {}},               // nothing at all
        {"{name:'A'}", false, {}},     // not an array
        {"[{name:'A'},{name:}]", false, {"A"}},
        {"[{name:'A'}] junk", false, {"A"}},
    };
    LogCapture quiet;
    for (Case const& c : cases) {
        write(c.text);
        ErrorCapture errors;
        EXPECT_EQ(c.ok, loadDescriptorFile(path.c_str())) << c.text;
        EXPECT_EQ(c.ok ? "" : "parse error\n", errors.text()) << c.text;
        EXPECT_EQ(c.names, loadedNames()) << c.text;
    }
}

TEST_F(DescriptorLoad, AMissingFileIsNamedOnTheErrorStream) {
    LogCapture log;
    ErrorCapture errors;
    std::string missing = path + ".missing";
    EXPECT_FALSE(loadDescriptorFile(missing.c_str()));
    EXPECT_EQ("could not open " + missing + "\n", errors.text());
    EXPECT_TRUE(log.contains(("loading " + missing).c_str()));
}

} // namespace
