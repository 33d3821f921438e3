// The test host's descriptor harness (see host_descriptors.h). With --edit,
// containers are built as plain types (the common container keys and their
// slots), which is what the forms and tables of every kind start from; with
// --steps, the file's services are made as the program makes them, each
// container by the container factory, and windows open through their
// producers.
#include "host_descriptors.h"
#include "host_services.h"

#include "base/stream.h"
#include "data/object_map.h"
#include "gen/ctype.h"
#include "gen/service.h"
#include "gen/jsnode.h"
#include "gen/jsparser.h"
#include "objwin/object_window.h"
#include "objwin/table_window.h"
#include "uik/window.h"
#include "widgets/window_manager.h"

#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The --descriptors file and --container name; descriptorOptionsGiven needs both, while --steps
// and --step-shots stay optional.
char const* g_file = nullptr;
char const* g_container = nullptr;
char const* g_steps = nullptr;
char const* g_shots = nullptr;
// The parsed file (--edit); the containers built from it may keep pointers
// into it.
JSParser* g_parser = nullptr;
// Only the first realized container whose name matches --container, since buildContainer checks
// that g_type is still null; later matches are built and logged but ignored.
CType* g_type = nullptr;
Reference<ObjectMap> g_map;
Reference<ITableWindow> g_table;

// The object map's factory ignores the message and creates an instance of the harness type, so
// g_type must be set before the map exists, as loadDescriptors ensures.
void* makeDescriptorObject(kx::message const&) {
    return g_type->create();
}

bool readText(char const* file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    // A space is appended after the file's bytes, so the text fed to the parser is at least one
    // byte long even for an empty file.
    all << in.rdbuf() << ' ';
    text = all.str();
    return true;
}

// Builds one container node; the named one becomes the harness's type.
void buildContainer(JSNode* node) {
    JSNode* name = node->child("name");
    // A node without a string "name" is still built and logged, with an empty name.
    std::string text = name && name->type == JSNode::STRING ? name->value.text : "";
    CType* type = ctype();
    // setupFromNode runs first because its result is what addSlotsFromNode receives.
    type->addSlotsFromNode(node, type->setupFromNode(node));
    // realize is only attempted when the type did not refuse the node.
    bool ok = !type->refused() && type->realize();
    logStream << "container " << text.c_str() << (ok ? " realized" : " refused") << endl;
    if (ok && text == g_container && !g_type)
        g_type = type;
}

} // namespace

// Each option consumes the next argument and moves i past it; an option with no value after it
// returns false with i unchanged, like an unknown option.
bool takeDescriptorOption(int argc, char** argv, int& i) {
    if (!strcmp(argv[i], "--descriptors") && i + 1 < argc)
        g_file = argv[++i];
    else if (!strcmp(argv[i], "--container") && i + 1 < argc)
        g_container = argv[++i];
    else if (!strcmp(argv[i], "--steps") && i + 1 < argc)
        g_steps = argv[++i];
    else if (!strcmp(argv[i], "--step-shots") && i + 1 < argc)
        g_shots = argv[++i];
    else
        return false;
    return true;
}

bool descriptorOptionsGiven() {
    return g_file && g_container;
}

char const* descriptorSteps() {
    return g_steps;
}

char const* descriptorShots() {
    return g_shots;
}

// The file's list of services; null (logged) when it cannot be read.
JSNode* parseDescriptorFile() {
    std::string text;
    if (!readText(g_file, text)) {
        logStream << "cannot read " << g_file << endl;
        return nullptr;
    }
    // The parser is kept after parsing because the containers built from its nodes may point into
    // them.
    g_parser = new JSParser;
    // A failed feed, no result or a top level that is not an array all count as "not a list of
    // services".
    if (g_parser->feed(text.data(), static_cast<unsigned int>(text.size())) <= 0 ||
        !g_parser->result() || g_parser->result()->type != JSNode::ARRAY) {
        logStream << g_file << " is not a list of services" << endl;
        return nullptr;
    }
    return g_parser->result();
}

bool loadDescriptors() {
    JSNode* root = parseDescriptorFile();
    if (!root)
        return false;
    // Each service's containers come from its "c" child; services without one and entries that are
    // not objects are skipped.
    for (JSNode* service = root->firstChild(); service; service = service->next) {
        JSNode* list = service->child("c");
        for (JSNode* node = list ? list->firstChild() : nullptr; node; node = node->next)
            if (node->type == JSNode::OBJECT)
                buildContainer(node);
    }
    // The object map is opened at the type's path, so a matching container without a path fails
    // here too.
    if (!g_type || !g_type->path()) {
        logStream << "no container " << g_container << " with a path" << endl;
        return false;
    }
    g_map = createObjectMap(makeDescriptorObject, g_type->path(), true, 0);
    g_map->open(false);
    return true;
}

CType* descriptorType() {
    return g_type;
}

ObjectMap* descriptorMap() {
    return g_map.get();
}

ITableWindow* openDescriptorTable() {
    // Without a type title, the --container name titles the table.
    char const* title = g_type->getTitle() ? g_type->getTitle() : g_container;
    g_table = createTableWindow(title, false);
    g_type->addColumns(g_table);
    g_table->setContainer(g_map);
    openWindow(g_table.get(), "desc-table");
    return g_table.get();
}

ITableWindow* descriptorTable() {
    return g_table.get();
}

ObjectWindow* openDescriptorForm(IObject* object) {
    ObjectWindow* window = g_type->openObjectWindow(object, false);
    if (window)
        openWindow(window, "desc-form");
    return window;
}

void releaseDescriptors() {
    // The table is released before the map is closed; g_type and g_parser stay.
    g_table = nullptr;
    if (g_map)
        g_map->close();
    g_map = nullptr;
}

bool loadDescriptorServices() {
    if (!startServicesFrom(g_file))
        return false;
    for (unsigned int i = 0; i < serviceCount(); ++i) {
        DescriptorService* service = serviceAt(i);
        for (unsigned int j = 0; j < service->containerCount(); ++j) {
            CType* container = service->containerAt(j);
            logStream << "container " << (container->getTitle() ? container->getTitle() : "")
                      << " in " << (service->name() ? service->name() : "") << endl;
        }
    }
    // A null title means the --container title, so this fails when no service holds that container
    // or its service gives no producer.
    if (!descriptorProducer(nullptr)) {
        logStream << "no container " << g_container << " in the services" << endl;
        return false;
    }
    return true;
}

// Services are searched in order; the first that holds a container of that title decides, and its
// findProducer result is returned even when null, without trying later services.
IWindowProducer* descriptorProducer(char const* title) {
    if (!title)
        title = g_container;
    for (unsigned int i = 0; i < serviceCount(); ++i) {
        DescriptorService* service = serviceAt(i);
        if (service->findContainer(title))
            return service->findProducer(title);
    }
    return nullptr;
}
