// Fuzz target of the descriptor generator as far as it is built: a container
// node is read into a type, realized, and its objects are filled from a
// message made of the input, packed back, copied, answered and destroyed.
// Nothing the descriptor or the message says may crash, leak or read out of
// bounds.
//
// Input: the descriptor text of one container node, a NUL, then the byte
// form of the message to unpack.
#include "base/message.h"
#include "data/object.h"
#include "gen/ctype.h"
#include "gen/generic_packer.h"
#include "gen/jsparser.h"
#include "log_capture.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

unsigned int* somePath() {
    unsigned int* path = static_cast<unsigned int*>(malloc(2 * sizeof(unsigned int)));
    path[0] = 1;
    path[1] = 0xFFFFFFFFu;
    return path;
}

void exercise(CType& type, kx::message const& reply) {
    IObject* a = type.create();
    IObject* b = type.create();
    a->addRef();
    b->addRef();
    if (IPacker* packer = a->getPacker()) {
        packer->load(reply, a);
        kx::message request;
        packer->save(request, a);
        packer->load(request, b);
        string text;
        packer->get(4, a, &text);
    }
    for (unsigned int i = 0; i < type.slotCount(); ++i)
        if (Slot* slot = type.slotAt(i))
            slot->copy(CType::recordOf(b), CType::recordOf(a));
    a->setID(1);
    (void)a->toString();
    (void)a->getName();
    (void)a->getAlias();
    (void)a->getColor();
    (void)a->getAttrs();
    (void)a->getParentID();
    vector<IFlag*> flags;
    a->getFlags(flags);
    a->setToDefaults();
    a->release();
    b->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LogCapture quiet;
    char const* text = reinterpret_cast<char const*>(data);
    size_t textSize = strnlen(text, size);
    std::string descriptor(text, textSize);
    descriptor += " ";
    JSParser parser;
    if (parser.feed(descriptor.data(), static_cast<unsigned>(descriptor.size())) <= 0 ||
        !parser.result())
        return 0;
    JSNode* node = parser.result();
    size_t rest = textSize < size ? textSize + 1 : size;
    kx::message reply(data + rest, static_cast<unsigned int>(size - rest));

    std::unique_ptr<CType> type(ctype());
    JSNode* list = type->setupFromNode(node);
    if (!type->path())
        type->setPath(somePath());
    type->addSlotsFromNode(node, list);
    type->realize();
    exercise(*type, reply);

    // A type inheriting the first lays out after it and shares its slots.
    std::unique_ptr<CType> child(ctype());
    child->inherit(type.get());
    child->addSlotsFromNode(node, list);
    child->realize();
    exercise(*child, reply);
    child->release();
    type->release();
    return 0;
}
