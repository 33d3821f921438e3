// Fuzz target of descriptor records: arbitrary bytes, unflattened into a
// message, are loaded into an object of every container type of the
// project's descriptor set, packed back, copied and destroyed. Whatever keys
// the message has, missing, of the wrong type or huge, nothing may crash,
// leak or read out of bounds.
//
// Input: the byte form of one message.
#include "base/message.h"
#include "data/object.h"
#include "data/packer.h"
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
            CType* type = ctype();
            type->addSlotsFromNode(node, type->setupFromNode(node));
            if (type->realize() && type->packer())
                types.push_back(type);
            else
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
    return 0;
}
