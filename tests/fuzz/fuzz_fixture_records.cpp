// Fuzz target of descriptor records: arbitrary bytes, unflattened into a
// message, are loaded into an object of every container type of the
// project's descriptor set, packed back, copied and destroyed; a map's
// object factory (a query's results' too) also makes the object of the
// subtype the message names. Whatever keys
// the message has, missing, of the wrong type or huge, nothing may crash,
// leak or read out of bounds.
//
// Input: the byte form of one message.
#include "base/message.h"
#include "data/object.h"
#include "data/packer.h"
#include "gen/container_map.h"
#include "gen/container_query.h"
#include "gen/ctype.h"
#include "gen/jsparser.h"
#include "log_capture.h"
#include "native_font.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The maps among the types.
std::vector<CMap*>& maps() {
    static std::vector<CMap*>* all = new std::vector<CMap*>;
    return *all;
}

// Every container node of the set: the elements of each service's "c".
std::vector<CType*> loadTypes() {
    static std::string text;
    static JSParser parser;
    std::ifstream in(TOLVEX_SOURCE_DIR "/tests/fixtures/descriptors/model/services.jg");
    std::stringstream all;
    all << in.rdbuf();
    text = all.str() + " ";
    std::vector<CType*> types;
    if (parser.feed(text.data(), static_cast<unsigned>(text.size())) <= 0 || !parser.result())
        abort();
    for (JSNode* service = parser.result()->firstChild(); service; service = service->next) {
        JSNode* list = service->child("c");
        for (JSNode* node = list ? list->firstChild() : nullptr; node; node = node->next) {
            // Maps and queries are kept whole: an inheriting map needs its
            // generic one, which may be a query's results.
            JSNode* kind = node->getType();
            bool isMap = kind && kind->is("map");
            if (kind && kind->is("query")) {
                CQuery* query = static_cast<CQuery*>(queryContainerFromNode(node));
                if (query->realize() && query->packer()) {
                    types.push_back(query);
                    types.push_back(query->results());
                    maps().push_back(query->results());
                } else
                    delete query;
                continue;
            }
            CType* type = isMap ? mapContainerFromNode(node) : ctype();
            if (!isMap)
                type->addSlotsFromNode(node, type->setupFromNode(node));
            if (type->realize() && type->packer()) {
                types.push_back(type);
                if (isMap)
                    maps().push_back(static_cast<CMap*>(type));
            } else
                delete type;
        }
    }
    if (types.empty())
        abort();
    return types;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LogCapture quiet;
    // Kept for the whole run, reachable to the end so that the leak check
    // at exit does not count them.
    static std::vector<CType*> const* const types = new std::vector<CType*>(loadTypes());
    kx::message reply(data, static_cast<unsigned int>(size));
    for (CType* type : *types) {
        IObject* a = type->create();
        IObject* b = type->create();

        a->addRef();
        b->addRef();
        a->getPacker()->load(reply, a);
        kx::message request;
        a->getPacker()->save(request, a);
        b->getPacker()->load(request, b);
        for (unsigned int i = 0; i < type->slotCount(); ++i)
            if (Slot* slot = type->slotAt(i)) {
                slot->copy(CType::recordOf(b), CType::recordOf(a));
                (void)slot->toString(CType::recordOf(a));
            }
        (void)a->toString();
        (void)a->getName();
        a->release();
        b->release();
    }
    for (CMap* map : maps()) {
        IObject* typed = map->getObjectFactory()->create(reply);
        typed->addRef();
        typed->getPacker()->load(reply, typed);
        (void)typed->getSubtype();
        typed->release();
    }
    return 0;
}
