// The main window's rules that need no window: its titles, the session-file
// names and folders, the zoom kept as steps, and where the manual starts.
#include "app/main_window_session_files.h"
#include "app/main_window_title.h"
#include "app/manual_window.h"

#include "log_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every title case starts from these six filled parts and changes only what it tests, so each
// expected title differs from the full one by that single edit.
MainTitleParts fullParts() {
    MainTitleParts p;
    p.login = "admin";
    p.address = "10.0.0.1";
    p.identity = "core";
    p.version = "7.2";
    p.board = "RB5";
    p.architecture = "arm";
    return p;
}

// Table-driven: each case pairs a description, used as the failure message, with an edit applied
// to a fresh copy of the full parts and the title expected. With an empty version, mainTitle must
// return an empty title.
TEST(MainWindowTitle, BuiltFromIdentityAndResources) {
    struct Case {
        char const* what;
        void (*edit)(MainTitleParts&);
        char const* title;
    } const cases[] = {
        {"all parts", [](MainTitleParts&) {}, "admin@10.0.0.1 (core) - Tolvex v7.2 on RB5 (arm)"},
        {"no version yet", [](MainTitleParts& p) { p.version = ""; }, ""},
        {"through an agent",
         [](MainTitleParts& p) {
             // Setting viaAgent together with the agent inserts "via" and the agent's address
             // between the identity and the product part.
             p.viaAgent = true;
             p.agent = "192.168.88.1";
         },
         "admin@10.0.0.1 (core) via 192.168.88.1 - Tolvex v7.2 on RB5 (arm)"},
        {"daughter board", [](MainTitleParts& p) { p.daughter = "R52"; },
         "admin@10.0.0.1 (core) - Tolvex v7.2 on RB5+R52 (arm)"},
        {"daughter without a board",
         [](MainTitleParts& p) {
             // A daughter board is shown only after a board: with the board empty, both it and the
             // word "on" drop out.
             p.board = "";
             p.daughter = "R52";
         },
         "admin@10.0.0.1 (core) - Tolvex v7.2 (arm)"},
        {"no architecture", [](MainTitleParts& p) { p.architecture = ""; },
         "admin@10.0.0.1 (core) - Tolvex v7.2 on RB5"},
        {"empty identity", [](MainTitleParts& p) { p.identity = ""; },
         "admin@10.0.0.1 () - Tolvex v7.2 on RB5 (arm)"},
        {"no rights given", [](MainTitleParts& p) { p.noRights = true; },
         "admin@10.0.0.1 (core) - Tolvex v7.2 on RB5 (arm) - read-only: the device gave no "
         "rights"},
    };
    // Each case edits its own copy, so no edit carries into the next case.
    for (Case const& c : cases) {
        MainTitleParts p = fullParts();
        c.edit(p);
        EXPECT_EQ(std::string(c.title), mainTitle(p).c_str()) << c.what;
    }
}

// The initial title is cut to fit a fixed buffer. Login "admin" with a 120-character address would
// give 126 characters before the suffix, yet the result holds 79.
TEST(MainWindowTitle, InitialTitleFitsItsBuffer) {
    EXPECT_STREQ("admin@10.0.0.1 - Tolvex", initialMainTitle("admin", "10.0.0.1").c_str());
    EXPECT_STREQ("@ - Tolvex", initialMainTitle("", "").c_str());
    std::string longAddress(120, 'a');
    string cut = initialMainTitle("admin", longAddress.c_str());
    EXPECT_EQ(79u, cut.size());
    // A find result of 0 shows the cut keeps the start of the title, not its end.
    EXPECT_EQ(0, std::string(cut.c_str()).find("admin@aaaa"));
}

// Only a final session extension, in any letter case, is stripped, and only when a name precedes
// it. A bare ".zef", a plain "zef" and a name ending in ".txt" stay whole.
TEST(SessionFiles, ExtensionNameAndFolder) {
    struct {
        char const* path;
        char const* stripped;
    } const strips[] = {
        {"C:\\s\\router.zef", "C:\\s\\router"},
        {"C:\\s\\router.ZEF", "C:\\s\\router"},
        {"a.Zef", "a"},
        {".zef", ".zef"},
        {"zef", "zef"},
        {"C:\\s\\router.zef.txt", "C:\\s\\router.zef.txt"},
        {"", ""},
    };
    for (auto const& c : strips)
        EXPECT_STREQ(c.stripped, stripSessionExtension(c.path).c_str()) << c.path;

    // The display name is the last path part after either slash kind, with each "%" read as ":",
    // so "%%1" becomes "::1". A path ending in a separator gives an empty name.
    struct {
        char const* path;
        char const* name;
    } const names[] = {
        {"C:\\x\\router%8291", "router:8291"},
        {"C:/x/fe80%%1", "fe80::1"},
        {"plain", "plain"},
        {"", ""},
        {"C:\\x\\", ""},
    };
    for (auto const& c : names)
        EXPECT_STREQ(c.name, sessionDisplayName(c.path).c_str()) << c.path;

    // A path with a folder opens the dialog there; a bare name or empty path falls back to the
    // "sessions" folder under the data folder.
    EXPECT_STREQ("D:\\data\\sessions", sessionDialogFolder("router", "D:\\data").c_str());
    EXPECT_STREQ("D:\\data\\sessions", sessionDialogFolder("", "D:\\data").c_str());
    EXPECT_STREQ("C:\\x\\y", sessionDialogFolder("C:\\x\\y\\router", "D:\\data").c_str());
}

// Steps count positions on a DPI ladder: from 96, 120 is one up, 192 three up and 72 one down, so
// 72 to 192 spans four.
TEST(SessionFiles, ZoomStepsBetweenDpis) {
    struct {
        int base, current, steps;
    } const cases[] = {
        {96, 96, 0},   {96, 120, 1}, {96, 192, 3},  {96, 72, -1},
        {120, 96, -1}, {72, 192, 4}, {192, 72, -4},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(c.steps, zoomStepsFrom(c.base, c.current)) << c.base << " " << c.current;
        // Only DPIs on the ladder are checked for a round trip back from their step count.
        if (c.current == 96 || c.current == 120 || c.current == 192 || c.current == 72) {
            EXPECT_EQ(c.current, zoomBySteps(c.base, c.steps)) << c.base << " " << c.steps;
        }
    }
    // A DPI between steps (a monitor's own) ends the count instead of
    // looping for ever.
    EXPECT_EQ(0, zoomStepsFrom(96, 100));
    // 100 lies between 96 and 120, so counting down from 120 stops after one step.
    EXPECT_EQ(-1, zoomStepsFrom(120, 100));
    // Counts from a file saturate at the ends and never spin.
    EXPECT_EQ(192, zoomBySteps(96, 0x7FFFFFFF));
    EXPECT_EQ(72, zoomBySteps(96, -0x7FFFFFFF - 1));
}

// http and https in any letter case pass through as the start address. An empty device address
// falls back silently to the contents page, and any other scheme, UNC path or malformed address
// falls back with a logged warning.
TEST(ManualAddress, OnlyWebAddressesOpen) {
    std::string contents = "https://wiki.quillane.example/wiki/Manual:TOC";
    struct {
        char const* device;
        char const* start;
        bool warns;
    } const cases[] = {
        {"", contents.c_str(), false},
        {"https://docs.example/x", "https://docs.example/x", false},
        {"HTTP://docs.example/y", "HTTP://docs.example/y", false},
        {"file:///C:/Windows/win.ini", contents.c_str(), true},
        {"javascript:alert(1)", contents.c_str(), true},
        {"\\\\server\\share\\page.htm", contents.c_str(), true},
        {"httpx://docs.example", contents.c_str(), true},
        {"http:/", contents.c_str(), true},
    };
    for (auto const& c : cases) {
        // Each case gets a fresh capture, so a warning from one case cannot satisfy the next.
        LogCapture log;
        EXPECT_STREQ(c.start, manualStartAddress(c.device, DEFAULT_MANUAL_SITE).c_str())
            << c.device;
        EXPECT_EQ(c.warns, log.contains("WARNING")) << c.device;
    }
}

TEST(ManualAddress, ContentsPageFollowsTheSiteSetting) {
    EXPECT_STREQ("https://wiki.quillane.example", getManualSite().c_str());
    // The site's trailing slash is not doubled when the contents path is appended.
    EXPECT_STREQ("http://intranet/wiki/Manual:TOC", manualContentsPage("http://intranet/").c_str());
    // A site that is no web address falls back to the default site.
    EXPECT_STREQ("https://wiki.quillane.example/wiki/Manual:TOC",
                 manualContentsPage("C:\\manual").c_str());
    // The site setting is process-wide, so it is set back to the default at the end for code that
    // reads it later.
    setManualSite("https://mirror.example");
    EXPECT_STREQ("https://mirror.example/wiki/Manual:TOC",
                 manualStartAddress("", getManualSite()).c_str());
    setManualSite(DEFAULT_MANUAL_SITE);
}

} // namespace
