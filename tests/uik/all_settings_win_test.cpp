// The main window's settings under the platform: storeAllSettings puts its
// IPersistent state and its placement into message 0, a save and a load
// carry them through the settings file, and loadAllSettings puts the window
// back (or centres it for a foreign record) before its IPersistent restores.
#include <windows.h>

#include "uik/app.h"
#include "uik/settings_manager.h"
#include "uik/window.h"
#include "uik/winsize.h"

#include "log_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Checks that the main window's settings go through settings message 0. One main window, made once
// for the suite, is registered with a Recorder that stores and restores a single number under
// "main". storeAllSettings must call store at level 0 and add a winsize record. A save and a load
// through the settings manager followed by loadAllSettings must put the bounds and the number
// back. The window is shown before restore runs. A minimised record comes back as the normal
// window, and a winsize value the decoder does not take, or no winsize at all, leads to a centred
// or placed 400 by 300 window.
class MainWindow : public IWindow {
public:
    void realize(IWindow*) override {
        // The window class is registered only once, however many windows are realized.
        static bool registered = false;
        if (!registered) {
            registered = true;
            createWindowClass("settingstest_main", CS_HREDRAW | CS_VREDRAW,
                              reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), nullptr, 0, 0);
        }
        createWindow(nullptr, "settingstest_main", WS_OVERLAPPEDWINDOW, 0, nullptr);
    }
    bool isTopWindow() override { return true; }
    Point computeSize(int width, int) override {
        // Width 0 asks for the smallest size; any other width gets 400 by 300, the size the
        // centring test expects.
        return width == 0 ? Point(120, 90) : Point(400, 300);
    }
};

// Keeps one value in message 0 and notes what it was given.
class Recorder : public IPersistent {
public:
    void store(IMessage* message, unsigned int level) override {
        calls.push_back("store level " + std::to_string(level));
        message->set("main", packData(value));
        stored = message;
    }
    void restore(IMessage* message) override {
        unpackData(message->get("main"), value);
        // The window's visibility is noted at the time of restore, which is how the tests see that
        // the window was shown before restoring.
        calls.push_back("restore " + std::to_string(value) +
                        (IsWindowVisible(window) ? " shown" : " hidden"));
        restored = message;
    }
    std::vector<std::string> calls;
    unsigned int value = 0;
    IMessage* stored = nullptr;
    IMessage* restored = nullptr;
    HWND window = nullptr;
};

// Drains the queue, so the main window's destruction is handled before its last reference goes.
void pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// One main window serves every case, and it is never hidden again: under
// Wine hiding a top-level window costs two seconds.
class AllSettingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        main = new MainWindow;
        main->addRef();
        main->create(nullptr);
    }
    static void TearDownTestSuite() {
        main->destroy();
        pump();
        main->release();
        main = nullptr;
    }
    void SetUp() override {
        // The manager is released before and after each case, so no settings carry over from one
        // case to the next.
        releaseSettingsManager();
        setMainWindow(main);
        recorder = new Recorder;
        recorder->window = main->getHandle();
        registerPersistent(main, recorder);
    }
    void TearDown() override {
        unregisterPersistent(main, recorder);
        setMainWindow(nullptr);
        releaseSettingsManager();
    }
    // The settings message 0 used by storeAllSettings and loadAllSettings.
    IMessage* settingsZero() { return getSettings(0, nullptr, 0); }

    static IWindow* main;
    Reference<Recorder> recorder;
};

IWindow* AllSettingsTest::main = nullptr;

TEST_F(AllSettingsTest, StoresThePersistentStateAndThePlacementInMessageZero) {
    main->setBounds(nullptr, Rect(50, 60, 450, 360), 0);
    recorder->value = 42;
    LogCapture log;
    storeAllSettings();
    // Only the start and end lines are logged, and nothing else comes between them.
    EXPECT_EQ("App::saveAllSettings\nApp::saveAllSettings done\n", log.text());
    EXPECT_EQ(std::vector<std::string>{"store level 0"}, recorder->calls);
    EXPECT_EQ(settingsZero(), recorder->stored);
    WinsizeRecord record;
    ASSERT_TRUE(decodeWinsize(settingsZero()->get("winsize"), record));
    EXPECT_EQ(Rect(50, 60, 450, 360), record.normal);
}

TEST_F(AllSettingsTest, ASavedFileBringsTheWindowBack) {
    std::filesystem::path folder = std::filesystem::path(TOLVEX_BINARY_DIR) / "test-tmp" / "main";
    std::filesystem::create_directories(folder);
    string file((folder / "settings.cfg.zef").string().c_str());
    main->setBounds(nullptr, Rect(50, 60, 450, 360), 0);
    recorder->value = 7;
    {
        LogCapture log;
        // The capture only quiets whatever the save logs; it is not checked.
        ASSERT_TRUE(getSettingsManager()->saveSettings(file));
    }

    // A fresh manager loads the file, so what comes back is only what the file holds.
    releaseSettingsManager();
    getSettingsManager()->loadSettings(file);
    // The bounds and the value are changed after the load, so the checks below can only pass if
    // the loaded settings put them back.
    main->setBounds(nullptr, Rect(10, 10, 200, 150), 0);
    recorder->value = 0;
    recorder->calls.clear();
    loadAllSettings(Point(0, 0));
    EXPECT_EQ(Rect(50, 60, 450, 360), main->getBounds());
    EXPECT_EQ(std::vector<std::string>{"restore 7 shown"}, recorder->calls);
    EXPECT_EQ(settingsZero(), recorder->restored);

    // A given position moves the stored rectangle, keeping its size.
    loadAllSettings(Point(70, 80));
    // The stored 400 by 300 size is kept at the given point: 70 + 400 = 470 and 80 + 300 = 380.
    EXPECT_EQ(Rect(70, 80, 470, 380), main->getBounds());
}

TEST_F(AllSettingsTest, AMinimisedRecordRestoresTheNormalWindow) {
    WinsizeRecord record;
    record.showCmd = SW_SHOWMINIMIZED;
    record.normal = Rect(30, 40, 330, 240);
    settingsZero()->set("winsize", encodeWinsize(record));
    loadAllSettings(Point(0, 0));
    // The window is shown normal, neither minimised nor hidden, at the record's normal rectangle.
    EXPECT_FALSE(IsIconic(main->getHandle()));
    EXPECT_TRUE(IsWindowVisible(main->getHandle()));
    EXPECT_EQ(Rect(30, 40, 330, 240), main->getBounds());
}

TEST_F(AllSettingsTest, AForeignRecordCentresTheWindow) {
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // Trace: a work area 1024 by 768 gives ((1024 - 400) / 2, (768 - 300) / 2) = (312, 234), which
    // is the top left of the 400 by 300 window.
    Point centred(((work.right - work.left) - 400) / 2, ((work.bottom - work.top) - 300) / 2);
    const struct {
        char const* name;
        std::string value;
    } cases[] = {
        {"short", std::string(43, '\0')},
        {"foreign length", std::string("\x2c\x00\x00\x01", 4) + std::string(40, '\0')},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // The explicit length keeps the embedded zero bytes in the stored value.
        settingsZero()->set("winsize",
                            string(c.value.data(), static_cast<unsigned int>(c.value.size())));
        loadAllSettings(Point(0, 0));
        EXPECT_EQ(Rect(centred, Point(400, 300)), main->getBounds());
        EXPECT_TRUE(IsWindowVisible(main->getHandle()));
    }
    settingsZero()->erase("winsize");
    // With no record at all, the given point places the window at its full 400 by 300 size.
    loadAllSettings(Point(20, 30));
    EXPECT_EQ(Rect(20, 30, 420, 330), main->getBounds());
}

} // namespace
