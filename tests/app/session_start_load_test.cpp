// The session start's descriptor loading: the files the command line named
// are all tried, the device's set is used otherwise, and a failed load takes
// back every service it made so that the next attempt starts clean.
#include "app/session_start_load.h"

#include "app/descriptor_cache.h"
#include "app/request.h"
#include "gen/service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_tried;

// Stands for a descriptor file: "bad" names fail after making a service,
// as a parse error in a file's second element would.
bool fakeLoad(string const& path) {
    std::string name(path.c_str(), path.size());
    g_tried.push_back(name);
    CService made("fake", "made by a file", 0);
    (void)made;
    return name.rfind("bad", 0) != 0;
}

class FakeSource : public DescriptorSource {
public:
    explicit FakeSource(bool ok) : m_ok(ok) {}
    string loadList(char const*, unsigned int) override { return string(); }
    string listName() override { return "list"; }
    bool load() override {
        ++loads;
        CService made("cached", "made by the cache", 0);
        (void)made;
        return m_ok;
    }
    int loads = 0;

private:
    bool m_ok;
};

TEST(SessionStartLoad, NamedFilesOrTheDevicesSet) {
    struct {
        std::vector<char const*> named;
        bool sourceOk;
        bool loaded;
        std::vector<std::string> tried;
        int sourceLoads;
        unsigned int servicesAdded;
    } const cases[] = {
        // Each named file is tried even after one failed; nothing stays.
        {{"bad-missing", "good"}, true, false, {"bad-missing", "good"}, 0, 0},
        {{"good", "bad-last"}, true, false, {"good", "bad-last"}, 0, 0},
        {{"one", "two"}, false, true, {"one", "two"}, 0, 2},
        // No named files: the cache's own set.
        {{}, true, true, {}, 1, 1},
        {{}, false, false, {}, 1, 0},
    };
    for (auto const& c : cases) {
        g_tried.clear();
        kx::message request;
        vector<string> named;
        for (char const* n : c.named)
            named.push_back(n);
        if (!named.empty())
            request.setStringArray(req::REQ_DESCRIPTORS, named);
        Reference<FakeSource> source(new FakeSource(c.sourceOk));
        unsigned int before = serviceCount();
        EXPECT_EQ(c.loaded, loadSessionDescriptors(request, source.get(), fakeLoad));
        EXPECT_EQ(c.tried, g_tried);
        EXPECT_EQ(c.sourceLoads, source->loads);
        EXPECT_EQ(before + c.servicesAdded, serviceCount());
        dropServicesAfter(before);
    }
}

TEST(SessionStartLoad, NoSourceAndNoNamedFilesFails) {
    kx::message request;
    EXPECT_FALSE(loadSessionDescriptors(request, nullptr, fakeLoad));
}

} // namespace
