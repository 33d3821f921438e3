// The test host's service run (see host_services.h). The descriptor file is
// read with the session's element reader, so that each service node is
// built while its element lives, as at session start. Entries are found in
// the launcher's own groups and activated there: the window comes from the
// service through the window manager, as a click makes it.
#include <windows.h>

#include "host_services.h"

#include "app/traffic_monitor.h"
#include "base/stream.h"
#include "gen/descriptorfile.h"
#include "gen/service.h"
#include "objwin/launcher.h"
#include "uik/mdi.h"
#include "uik/tabs.h"
#include "uik/toolbar.h"
#include "uik/window.h"
#include "widgets/table.h"

#include "common/check_runner.h"
#include "objwincheck/window_probe.h"
#include "widget_gui.h"

#include <string.h>

#include <cctype>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// How long a window may take to show the device's rows, and how long a
// form is given to read its object and paint.
DWORD const LOAD_WAIT_MS = 4000;
DWORD const FORM_WAIT_MS = 300;

char const* g_file = nullptr;
char const* g_shots = nullptr;
char const* g_shotPrefix = "service-";
ServicesHost g_host;

struct Opened {
    DescriptorService* service;
    IMenuEntry* entry;
};
std::vector<Opened> g_opened;
DWORD g_openedAt = 0;

class ServiceSink : public IDescriptorElementSink {
public:
    void element(JSNode* node) override { CService made(node); }
};

std::string nameOf(DescriptorService* service) {
    return service->name() ? service->name() : "";
}

// The plain entry of that text among the group's entries.
IMenuEntry* entryIn(IMenuEntry* group, char const* text) {
    for (unsigned int i = 0; group && i < group->count(); ++i) {
        IMenuEntry* entry = group->getEntry(i);
        if (entry->count() == 0 && entry->getText() == text)
            return entry;
    }
    return nullptr;
}

IMenuEntry* groupIn(IMenuEntry* root, char const* name) {
    for (unsigned int i = 0; root && i < root->count(); ++i) {
        IMenuEntry* entry = root->getEntry(i);
        if (entry->count() > 0 && entry->getText() == name)
            return entry;
    }
    return nullptr;
}

// The launcher entry the service added, or null.
IMenuEntry* launcherEntryOf(DescriptorService* service) {
    if (!service->name())
        return nullptr;
    IMenuEntry* root = getLauncherRoot();
    IMenuEntry* group = service->group() ? groupIn(root, service->group()) : root;
    return entryIn(group, service->name());
}

// <prefix><name>.png with the name in lower case, blanks as '-'.
std::string shotPath(std::string const& name) {
    std::string file;
    for (char c : name)
        file +=
            std::isspace(static_cast<unsigned char>(c)) ? '-' : static_cast<char>(std::tolower(c));
    return std::string(g_shots) + "/" + g_shotPrefix + file + ".png";
}

Table* tableIn(IWindow* pane) {
    return pane ? asTable(findChildWith(pane, Table::ID)) : nullptr;
}

bool loaded(IWindow* pane) {
    Table* table = tableIn(pane);
    DWORD waited = GetTickCount() - g_openedAt;
    bool ready = table ? table->getRowCount() > 0 : waited >= FORM_WAIT_MS;
    return ready || waited >= LOAD_WAIT_MS;
}

// What the window shows: its title, its rows and tabs, its first field.
void reportWindow(std::string const& name, IWindow* pane) {
    logStream << "window " << name.c_str() << ": " << pane->getText() << endl;
    Table* table = tableIn(pane);
    if (table)
        logStream << "rows " << name.c_str() << " " << table->getRowCount() << endl;
    if (ITabbedPane* tabs = static_cast<ITabbedPane*>(findChildWith(pane, ITabbedPane::ID)))
        logStream << "tabs " << name.c_str() << " " << tabs->getTabCount() << endl;
    IWindow* edit = table ? nullptr : editAt(pane, 0, true);
    if (edit)
        logStream << "field " << name.c_str() << " " << edit->getText() << endl;
}

void saveShot(std::string const& name) {
    if (!g_shots)
        return;
    if (!wgui::saveClientPNG(g_host.top->getHandle(), shotPath(name)))
        logStream << "screenshot of " << name.c_str() << " not saved" << endl;
}

// A form's first container button (the first button added with an
// automatic id), pressed as the user would: the container's own window
// opens through the service's producer. Only for a window that has one.
void addButtonSteps(std::vector<CheckStep>& steps, Opened const& opened) {
    std::shared_ptr<unsigned int> panesBefore(new unsigned int(0));
    std::shared_ptr<bool> pressed(new bool(false));
    steps.push_back(
        {always, [panesBefore, pressed] {
             IWindow* pane = g_host.workspace->getActivePane();
             IToolbar* bar =
                 pane ? static_cast<IToolbar*>(findChildWith(pane, IToolbar::ID)) : nullptr;
             if (!bar || tableIn(pane) || !buttonShown(pane, IToolbar::FirstAutomaticID))
                 return;
             *panesBefore = g_host.workspace->getPaneCount();
             *pressed = true;
             g_openedAt = GetTickCount();
             bar->click(IToolbar::FirstAutomaticID);
         }});
    steps.push_back({[pressed] { return !*pressed || GetTickCount() - g_openedAt >= FORM_WAIT_MS; },
                     [opened, panesBefore, pressed] {
                         if (!*pressed)
                             return;
                         std::string name = nameOf(opened.service);
                         IWindow* pane = g_host.workspace->getActivePane();
                         if (g_host.workspace->getPaneCount() == *panesBefore || !pane)
                             logStream << "button of " << name.c_str() << " opened nothing" << endl;
                         else
                             logStream << "button of " << name.c_str() << " opened "
                                       << pane->getText() << endl;
                     }});
}

// Two steps per entry: the click, then the report once the data is in.
void addOpenSteps(std::vector<CheckStep>& steps, Opened const& opened) {
    std::shared_ptr<unsigned int> panesBefore(new unsigned int(0));
    steps.push_back({always, [opened, panesBefore] {
                         *panesBefore = g_host.workspace->getPaneCount();
                         g_openedAt = GetTickCount();
                         opened.entry->activate();
                     }});
    steps.push_back({[] { return loaded(g_host.workspace->getActivePane()); },
                     [opened, panesBefore] {
                         std::string name = nameOf(opened.service);
                         if (g_host.workspace->getPaneCount() == *panesBefore) {
                             logStream << "no window " << name.c_str() << endl;
                             return;
                         }
                         reportWindow(name, g_host.workspace->getActivePane());
                         saveShot(name);
                     }});
    addButtonSteps(steps, opened);
}

} // namespace

bool takeServicesOption(int argc, char** argv, int& i) {
    if (!strcmp(argv[i], "--services") && i + 1 < argc)
        g_file = argv[++i];
    else if (!strcmp(argv[i], "--shots") && i + 1 < argc)
        g_shots = argv[++i];
    else if (!strcmp(argv[i], "--shot-prefix") && i + 1 < argc)
        g_shotPrefix = argv[++i];
    else
        return false;
    return true;
}

bool servicesOptionGiven() {
    return g_file != nullptr;
}

bool startServicesFrom(char const* file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        logStream << "cannot read " << file << endl;
        return false;
    }
    ServiceSink sink;
    DescriptorFileReader reader(&sink);
    std::vector<char> piece(DescriptorFileReader::PIECE_SIZE);
    while (in) {
        in.read(piece.data(), piece.size());
        unsigned int got = static_cast<unsigned int>(in.gcount());
        if (got > 0 && !reader.feed(piece.data(), got))
            break;
    }
    if (!reader.finish()) {
        logStream << file << " is not a list of services" << endl;
        return false;
    }
    // Saved service windows reopen through the services' provider.
    registerServiceProvider();
    // The program's own addition to the device's services, as at its start.
    registerGlarix();
    initServices();
    startServices();
    return true;
}

bool loadServices() {
    if (!startServicesFrom(g_file))
        return false;
    logStream << "services " << serviceCount() << endl;
    for (unsigned int i = 0; i < serviceCount(); ++i) {
        DescriptorService* service = serviceAt(i);
        logStream << (launcherEntryOf(service) ? "entry " : "no entry ") << nameOf(service).c_str()
                  << endl;
    }
    return true;
}

void runServices(ServicesHost const& host) {
    g_host = host;
    g_opened.clear();
    for (unsigned int i = 0; i < serviceCount(); ++i) {
        DescriptorService* service = serviceAt(i);
        if (IMenuEntry* entry = launcherEntryOf(service))
            g_opened.push_back({service, entry});
    }
    std::vector<CheckStep> steps;
    for (Opened const& opened : g_opened)
        addOpenSteps(steps, opened);
    runSteps(steps, [] {
        logStream << "windows open " << g_host.workspace->getPaneCount() << endl;
        if (g_host.saveSession())
            finishCheck(0, "services saved");
    });
}
