// The main window's three launcher entries: New Tolvex, Exit and Manual.
#include <windows.h>

#include "app/builtin_services.h"
#include "app/manual_window.h"
#include "base/stream.h"
#include "data/login_info.h"
#include "gen/service.h"
#include "objwin/launcher.h"
#include "uik/provider.h"
#include "uik/sprite_icons.h"
#include "uik/window.h"

namespace {
// All three entries share this launcher priority.
unsigned int const ENTRY_PRIORITY = 1000;
int const NEW_INSTANCE_ICON = 28;
int const EXIT_ICON = 10;
int const MANUAL_ICON = 12;
// GetModuleFileNameA's buffer.
unsigned int const PATH_BUFFER = 261;
char const MANUAL_PROVIDER[] = "manual";

class NewInstanceService : public BuiltinService {
public:
    explicit NewInstanceService(string const& program) : m_program(program) {}
    string getKey() override { return "tlvx"; }
    string getProviderName() override { return SERVICE_PROVIDER_NAME; }
    void start() override {
        addToLauncher(this, "New Tolvex", getSpriteIcon(NEW_INSTANCE_ICON), ENTRY_PRIORITY);
    }
    // With no program given, uses the running executable's path. A result of PATH_BUFFER or more
    // means the path was cut short and is treated as a failure. Returns null in every case, since
    // starting a process opens no window.
    IBase* produce() override {
        string program = m_program;
        if (program.empty()) {
            char path[PATH_BUFFER];
            DWORD n = GetModuleFileNameA(nullptr, path, PATH_BUFFER);
            if (n == 0 || n >= PATH_BUFFER) {
                logStream << "ERROR: could get path to myself" << endl;
                return nullptr;
            }
            program = path;
        }
        STARTUPINFOA startup;
        GetStartupInfoA(&startup);
        PROCESS_INFORMATION process;
        // A writable array, because CreateProcessA may modify the command-line buffer.
        char commandLine[] = "tolvex";
        if (!CreateProcessA(program.c_str(), commandLine, nullptr, nullptr, FALSE, 0, nullptr,
                            nullptr, &startup, &process)) {
            logStream << "ERROR: could not start " << program
                      << " error=" << static_cast<unsigned int>(GetLastError()) << endl;
            return nullptr;
        }
        logStream << "started new instance" << endl;
        // Both handles are closed at once; the started process keeps running without being
        // tracked.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return nullptr;
    }

private:
    // Empty: the program's own file.
    string m_program;
};

class ExitService : public BuiltinService {
public:
    explicit ExitService(IWindow* window) : m_window(window) {}
    string getKey() override { return "exit"; }
    string getProviderName() override { return SERVICE_PROVIDER_NAME; }
    void start() override {
        addToLauncher(this, "Exit", getSpriteIcon(EXIT_ICON), ENTRY_PRIORITY);
        // Lays the main window out again so that the launcher shows the entry just added.
        m_window->layout();
    }
    IBase* produce() override {
        m_window->sendMessage(WM_CLOSE, 0, 0);
        return nullptr;
    }

private:
    // The main window, which owns this service.
    IWindow* m_window;
};

class ManualService;

// The service's provider side: every lookup gets the service itself.
class ManualProvider : public IObjectProvider {
public:
    explicit ManualProvider(IWindowProducer* service) : m_service(service) {}
    // Ignores the name and id and hands every consumer the same service.
    void provide(string const&, unsigned int, IObjectConsumer* consumer) override {
        consumer->consume(m_service);
    }

private:
    IWindowProducer* m_service;
};

class ManualService : public BuiltinService {
public:
    // The provider holds a plain pointer back to this service. The destructor unregisters it so
    // that no lookup reaches a destroyed service.
    ManualService() : m_provider(new ManualProvider(this)) { loadManualIcons(); }
    ~ManualService() override { unregisterProvider(MANUAL_PROVIDER, m_provider); }
    string getKey() override { return "man"; }
    string getProviderName() override { return MANUAL_PROVIDER; }
    // The provider is registered before the address check, so lookups succeed even when the manual
    // is disabled; only the launcher entry is skipped then.
    void init() override {
        registerProvider(MANUAL_PROVIDER, m_provider);
        string address = getLogin()->getManualAddress();
        if (address == MANUAL_DISABLED)
            return;
        m_address = manualStartAddress(address, getManualSite());
        addToLauncher(this, "Manual", getSpriteIcon(MANUAL_ICON), ENTRY_PRIORITY);
    }
    // Unregisters the provider on reset; the destructor unregisters it once more.
    void reset() override { unregisterProvider(MANUAL_PROVIDER, m_provider); }
    // If init left the address empty (manual disabled or init not run), the manual site's contents
    // page is used and kept for later calls.
    IBase* produce() override {
        if (m_address.empty())
            m_address = manualContentsPage(getManualSite());
        return createManualWindow(m_address);
    }

private:
    Reference<ManualProvider> m_provider;
    // Empty until init.
    string m_address;
};
} // namespace

// Only SERVICE_INTERFACE_ID is answered with this object; every other id goes to the window
// producer.
void* BuiltinService::cast(unsigned int id) {
    return id == SERVICE_INTERFACE_ID ? this : IWindowProducer::cast(id);
}

IWindowProducer* BuiltinService::getProducer(string const& key) {
    return key == getKey() ? this : nullptr;
}

// An empty program means produce looks up the running executable's path.
BuiltinService* createNewInstanceService() {
    return new NewInstanceService(string());
}

BuiltinService* createNewInstanceServiceFor(string const& program) {
    return new NewInstanceService(program);
}

BuiltinService* createExitService(IWindow* mainWindow) {
    return new ExitService(mainWindow);
}

BuiltinService* createManualService() {
    return new ManualService();
}
