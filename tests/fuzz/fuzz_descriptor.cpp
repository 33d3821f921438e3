// Fuzz target of the descriptor parser: arbitrary text, fed in arbitrary
// pieces (each in a heap block of its exact size, so any read past a piece is
// caught), must never crash and must give the same outcome as one whole feed;
// the element reader and the list reader get the same text. Every node of
// the whole parse is also built into a predicate, which is tested with null
// and with a record of the kind it says it reads (an object predicate finds
// a small shared map at {0, 12}).
//
// Input: byte 0 chooses the stop depth and a seed for the piece sizes; the
// rest is the text.
#include "base/stream.h"
#include "data/login_info.h"
#include "data/object_map.h"
#include "gen/addons.h"
#include "gen/ctype.h"
#include "gen/descriptorfile.h"
#include "gen/jsparser.h"
#include "gen/predicate.h"
#include "gen/service.h"
#include "gen/typedkey.h"
#include "jsdump/node_text.h"
#include "log_capture.h"
#include "native_font.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok)
        __builtin_trap();
}

// Piece sizes from a small generator, 1 to 64 bytes.
struct Pieces {
    uint32_t state;
    size_t next() {
        state = state * 1103515245u + 12345u;
        return 1 + (state >> 16) % 64;
    }
};

struct Outcome {
    std::string tree;
    long long used = 0;
    bool operator==(Outcome const& o) const { return tree == o.tree && used == o.used; }
};

// Touches every accessor of every node, walking the tree without recursion.
void walk(JSNode* top) {
    std::vector<JSNode*> todo{top};
    while (!todo.empty()) {
        JSNode* n = todo.back();
        todo.pop_back();
        (void)n->getU32(1);
        (void)n->getU64(1);
        (void)n->equals("type");
        (void)n->getType();
        (void)n->child("c");
        (void)readTypedKey(n);
        (void)isTypedKey(n, 'u');
        free(n->dupString());
        unsigned int* path = pathFromNode(n);
        check(path[n->childCount()] == PATH_END);
        free(copyPath(path));
        free(path);
        for (JSNode* c = n->firstChild(); c; c = c->next)
            todo.push_back(c);
    }
}

// A record of the fuzz map: one byte the tests may read at its start.
class Record : public IObject {
public:
    IPacker* getPacker() override { return nullptr; }
};

void* makeRecord(kx::message const&) {
    return static_cast<IObject*>(new Record);
}

unsigned int const MAP_PATH[] = {0, 12, PATH_END};

// The shared map and device facts the predicates meet, made once and kept
// to the end: the map must not outlive the registry it leaves at exit.
IObject* setUpDevice() {
    static IObject* loose = nullptr;
    if (!loose) {
        ObjectMap* map = createObjectMap(makeRecord, MAP_PATH, false, 0);
        map->addRef();
        for (unsigned int id = 0; id < 4; ++id) {
            Record* record = new Record;
            record->setID(id);
            map->insert(id, record);
        }
        loose = new Record;
        loose->addRef();
        boardName = "b";
        boardFamily = "f";
        boardArch = "a";
        daughter = "d";
        blCaps = 0x5;
        setAddonNames({"x", "wireless"});
    }
    return loose;
}

// Builds the predicate of every node and tests it with null and with a
// record of what it reads.
void testPredicates(JSNode* top) {
    IObject* object = setUpDevice();
    LogCapture quiet;
    unsigned char byte = 1;
    unsigned int number = 1;
    string text("x");
    vector<unsigned int> numbers{0, 1, 2};
    std::vector<JSNode*> todo{top};
    while (!todo.empty()) {
        JSNode* n = todo.back();
        todo.pop_back();
        std::unique_ptr<Predicate> predicate(createPredicate(n));
        check(predicate != nullptr);
        (void)predicate->test(nullptr);
        switch (predicate->reads()) {
        case PRED_BYTE:
            (void)predicate->test(&byte);
            break;
        case PRED_U32:
        case PRED_ANY:
            (void)predicate->test(&number);
            break;
        case PRED_U32_LIST:
            (void)predicate->test(&numbers);
            break;
        case PRED_STRING:
            (void)predicate->test(&text);
            break;
        case PRED_OBJECT:
            (void)predicate->test(object);
            break;
        }
        for (JSNode* c = n->firstChild(); c; c = c->next)
            todo.push_back(c);
    }
}

Outcome feedAll(std::string const& text, unsigned stopDepth, Pieces* pieces) {
    JSParser parser;
    parser.stopDepth = stopDepth;
    Outcome out;
    size_t pos = 0;
    bool failed = false;
    while (pos < text.size()) {
        size_t n = pieces ? std::min(pieces->next(), text.size() - pos) : text.size() - pos;
        std::unique_ptr<char[]> piece(new char[n]);
        std::copy(text.data() + pos, text.data() + pos + n, piece.get());
        int used = parser.feed(piece.get(), static_cast<unsigned>(n));
        if (failed) {
            check(used == -1);
            break;
        }
        if (used < 0) {
            check(used == -1 && parser.result() == nullptr);
            check(parser.feed("[", 1) == -1);
            failed = true;
            out.tree = "INVALID";
            out.used = -1;
            break;
        }
        check(static_cast<size_t>(used) <= n);
        out.used += used;
        if (parser.result()) {
            check(parser.feed(" ", 1) == 0);
            walk(parser.result());
            if (!pieces)
                testPredicates(parser.result());
            out.tree = nodeText(parser.result());
            break;
        }
        check(static_cast<size_t>(used) == n);
        pos += n;
    }
    if (!failed && !parser.result())
        out.tree = "INCOMPLETE";
    return out;
}

// The element as a service, run through its lifecycle while the node lives;
// the service is dropped again so that services do not pile up.
void runService(JSNode* node) {
    setUpDevice();
    LogCapture quiet;
    unsigned int mark = serviceCount();
    CService made(node);
    DescriptorService* service = made.service();
    service->init();
    service->start();
    Reference<IBase> window(service->produce());
    (void)service->produce(nullptr);
    (void)service->getProducer(service->getKey());
    for (unsigned int i = 0; i < service->containerCount(); ++i) {
        char const* title = service->containerAt(i)->getTitle();
        if (!title)
            continue;
        check(service->findContainer(title) != nullptr);
        (void)service->findProducer(title);
    }
    (void)getService(service->group(), service->name());
    window = nullptr;
    service->reset();
    dropServicesAfter(mark);
}

std::vector<std::string> readElements(std::string const& text, Pieces* pieces) {
    struct Sink : IDescriptorElementSink {
        std::vector<std::string> items;
        bool services = false;
        void element(JSNode* node) override {
            walk(node);
            items.push_back(nodeText(node));
            if (services)
                runService(node);
        }
    } sink;
    sink.services = pieces == nullptr;
    DescriptorFileReader reader(&sink);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t n = pieces ? std::min(pieces->next(), text.size() - pos) : text.size() - pos;
        std::unique_ptr<char[]> piece(new char[n]);
        std::copy(text.data() + pos, text.data() + pos + n, piece.get());
        if (!reader.feed(piece.get(), static_cast<unsigned>(n)))
            break;
        pos += n;
    }
    if (reader.failed()) {
        check(reader.errorOffset() < text.size());
        sink.items.push_back("ERROR@" + std::to_string(reader.errorOffset()));
    } else {
        sink.items.push_back(reader.finish() ? "END" : "TRUNCATED");
    }
    return sink.items;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    unsigned stopDepth = 1 + (data[0] & 3);
    Pieces pieces{data[0]};
    std::string text(reinterpret_cast<char const*>(data + 1), size - 1);

    check(feedAll(text, stopDepth, &pieces) == feedAll(text, stopDepth, nullptr));
    check(readElements(text, &pieces) == readElements(text, nullptr));

    JSParser listParser;
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::copy(text.begin(), text.end(), copy.get());
    JSNode* rows = parseDescriptorList(listParser, copy.get(), static_cast<unsigned>(text.size()));
    if (rows) {
        check(rows->type == JSNode::ARRAY);
        walk(rows);
    }
    return 0;
}
