// Speed of the descriptor model against what it stands on:
// - unpack and pack of 1,000,000 messages into a 12-slot descriptor type
//   (8 numbers, 4 texts; one record block per object), against the object
//   data layer's packer with the same 12 elements over a plain object;
// - building and realizing every container type of a generated 5 MB
//   descriptor file, against parsing that file;
// - loading a map family as a service does (containers built and realized,
//   then initialized and started, each level sharing its generic map's
//   model), against parsing its text: a family of 20,000 maps, and a chain
//   of 20,000 levels on one kind slot (refused past the family depth
//   limit). --levels N sets both sizes; --family runs only these, --runs N
//   takes the best of N runs (5).
// The two figures of a goal take turns, so that a busy moment of the machine
// weighs on both alike: the messages go in batches of a few milliseconds, the
// type's and the plain packer's in turn, and each figure is the median batch
// for all the messages; the file's figures are the best of several runs. A
// run of all the messages at once, the one after the other, had measured the
// same code at 0.6 to 2 times its reference on a busy machine.
// --once runs both on small inputs once, so CI keeps the program working
// without timing anything.
#include "base/stream.h"
#include "data/field_kinds.h"
#include "data/object.h"
#include "data/packer.h"
#include "gen/ctype.h"
#include "gen/descriptorfile.h"
#include "gen/enum_holder.h"
#include "gen/jsparser.h"
#include "gen/service.h"
#include "uik/gdi.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
// The slots' columns hand out the interface font; the native build has no
// fonts, and the benchmark draws nothing.
#include "../tests/fuzz/native_font.h"
#endif

namespace {

unsigned int messages = 1000000;
unsigned int familySize = 20000;
bool familyOnly = false;
size_t targetBytes = 5 * 1000 * 1000;
int runs = 5;

unsigned int const NUMBERS = 8;
unsigned int const TEXTS = 4;

// --- the 12-slot type and its plain twin ---

class NumberSlot : public ASlot {
public:
    NumberSlot(char const* name, unsigned int key) : m_key(key) { setName(name); }
    void realize(SlotMaster* master) override {
        master->allocate(this, 4, false, false);
        member m = getMbr();
        field(createU32Element(m, kx::u32_id(m_key)));
        destroy(m);
        master->addKey(this, false, false);
    }
    member getMbr() override {
        member m;
        init(m, offset(), mbr_type_generic(4));
        return m;
    }

private:
    unsigned int m_key;
};

class TextSlot : public ASlot {
public:
    TextSlot(char const* name, unsigned int key) : m_key(key) { setName(name); }
    void realize(SlotMaster* master) override {
        master->allocate(this, sizeof(string), true, true);
        member m = getMbr();
        field(createStringElement(m, kx::string_id(m_key)));
        destroy(m);
        master->addKey(this, false, false);
    }
    member getMbr() override {
        member m;
        init(m, offset(), mbr_type_string());
        return m;
    }
    void ctor(void* r) override { new (valueIn(r)) string(); }
    void dtor(void* r) override { static_cast<string*>(valueIn(r))->~string(); }

private:
    unsigned int m_key;
};

unsigned int numberKey(unsigned int i) {
    return 0x10 + i;
}
unsigned int textKey(unsigned int i) {
    return 0x20 + i;
}

CType* fixtureType() {
    static char const* const names[] = {"n0", "n1", "n2", "n3", "n4", "n5",
                                        "n6", "n7", "t0", "t1", "t2", "t3"};
    CType* type = ctype();
    // Types with a device path pack their objects.
    type->setPath(path(24, 1));
    for (unsigned int i = 0; i < NUMBERS; ++i)
        type->add(*new NumberSlot(names[i], numberKey(i)));
    for (unsigned int i = 0; i < TEXTS; ++i)
        type->add(*new TextSlot(names[NUMBERS + i], textKey(i)));
    if (!type->realize())
        std::abort();
    return type;
}

class PlainRecord : public IObject {
public:
    IPacker* getPacker() override { return packer; }
    unsigned int numbers[NUMBERS] = {};
    string texts[TEXTS];
    static IPacker* packer;
};
IPacker* PlainRecord::packer = nullptr;

IPacker* plainPacker() {
    PlainRecord probe;
    char* base = reinterpret_cast<char*>(static_cast<IObject*>(&probe));
    IPacker* packer = createPacker();
    packer->addRef();
    for (unsigned int i = 0; i < NUMBERS; ++i) {
        member m;
        init(m, static_cast<unsigned int>(reinterpret_cast<char*>(&probe.numbers[i]) - base),
             mbr_type_generic(4));
        packer->add(numberKey(i), createU32Element(m, kx::u32_id(numberKey(i))));
        destroy(m);
    }
    for (unsigned int i = 0; i < TEXTS; ++i) {
        member m;
        init(m, static_cast<unsigned int>(reinterpret_cast<char*>(&probe.texts[i]) - base),
             mbr_type_string());
        packer->add(textKey(i), createStringElement(m, kx::string_id(textKey(i))));
        destroy(m);
    }
    return packer;
}

kx::message sampleMessage() {
    kx::message m;
    for (unsigned int i = 0; i < NUMBERS; ++i)
        m.setU32(kx::u32_id(numberKey(i)), 1000 + i);
    static char const* const texts[] = {"ether1", "a comment of some length", "10.0.0.1/24",
                                        "main"};
    for (unsigned int i = 0; i < TEXTS; ++i)
        m.setString(kx::string_id(textKey(i)), texts[i]);
    return m;
}

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

template <typename Run> double timed(Run run) {
    auto start = std::chrono::steady_clock::now();
    run();
    return seconds(std::chrono::steady_clock::now() - start);
}

struct Figures {
    double ours;
    double reference;
};

// The best time of each, the two running in turn.
template <typename Ours, typename Reference> Figures fastestInTurn(Ours ours, Reference reference) {
    Figures best{1e30, 1e30};
    for (int i = 0; i < runs; ++i) {
        best.ours = std::min(best.ours, timed(ours));
        best.reference = std::min(best.reference, timed(reference));
    }
    return best;
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The batches a run of all the messages is cut into.
unsigned int const BATCHES = 100;

// The median batch of each, times the batches: a batch runs its share of the
// messages, the two in turn, the runs over.
template <typename Ours, typename Reference>
Figures medianBatchesInTurn(Ours ours, Reference reference) {
    std::vector<double> oursTimes, referenceTimes;
    for (int i = 0; i < runs; ++i)
        for (unsigned int b = 0; b < BATCHES; ++b) {
            oursTimes.push_back(timed(ours));
            referenceTimes.push_back(timed(reference));
        }
    return Figures{median(oursTimes) * BATCHES, median(referenceTimes) * BATCHES};
}

// Unpacks each of count messages into a new object and packs it into a new
// message.
template <typename Make> void roundTrips(kx::message const& in, unsigned int count, Make make) {
    unsigned int check = 0;
    for (unsigned int i = 0; i < count; ++i) {
        IObject* object = make();
        object->addRef();
        IPacker* packer = object->getPacker();
        packer->load(in, object);
        kx::message out;
        packer->save(out, object);
        check += out.getU32(kx::u32_id(numberKey(7)), 0);
        object->release();
    }
    if (check != count * 1007u)
        std::abort();
}

void summary(char const* name, char const* unit, double ours, double reference, double goal) {
    double ratio = ours / reference;
    std::printf("SUMMARY\t%s\t%.3f %s\t%.3f %s\t%.2fx\t<= %.2fx\t%s\n", name, ours, unit, reference,
                unit, ratio, goal, ratio <= goal ? "met" : "missed");
}

void packerBenchmark() {
    std::unique_ptr<CType> type(fixtureType());
    PlainRecord::packer = plainPacker();
    kx::message in = sampleMessage();
    unsigned int const batch = messages / BATCHES;
    Figures figures =
        medianBatchesInTurn([&] { roundTrips(in, batch, [&] { return type->create(); }); },
                            [&] { roundTrips(in, batch, [] { return new PlainRecord; }); });
    std::printf("unpack and pack of %u messages, 12 slots: descriptor type %.3f s, data layer "
                "packer %.3f s\n",
                messages, figures.ours, figures.reference);
    summary("descriptor packer, 1M messages in and out", "s", figures.ours, figures.reference,
            1.25);
    PlainRecord::packer->release();
}

// --- building and realizing the types of a descriptor file ---

// Services with containers whose slot lists use the slot keywords the
// generator has (about, concat with named and inline parts, the value kinds
// from numbers to unions and tuples) and conditions.
std::string generateFile() {
    std::mt19937 random(7);
    auto pick = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
    std::string out = "[\n";
    char buf[512];
    for (unsigned service = 0; out.size() < targetBytes; ++service) {
        std::snprintf(buf, sizeof buf, "%s{name:'Service %u',title:'Service %u',c:[\n",
                      service ? ",\n" : "", service, service);
        out += buf;
        unsigned containers = 1 + pick(3);
        for (unsigned c = 0; c < containers; ++c) {
            std::snprintf(buf, sizeof buf,
                          " {type:'map',title:'Entry %u',name:'Entry',prefix:'e',path:[0x%x,%u],"
                          "c:[\n  {type:'about',name:'About'}",
                          c, 0x10 + pick(40), pick(8));
            out += buf;
            unsigned slots = 3 + pick(10);
            for (unsigned s = 0; s < slots; ++s) {
                unsigned key = 0x100 + 8 * s;
                if (s % 4 == 1 || s % 4 == 2) {
                    static char const* const kinds[] = {
                        "{type:'number',name:'N%u',id:'u%x',min:1,max:100,def:5}",
                        "{type:'string',name:'S%u',id:'s%x',big:1,max:64}",
                        "{type:'enm',name:'E%u',id:'u%x',values:{type:'static',map:['a','b']}}",
                        "{type:'interval',name:'I%u',id:'u%x',max:86400}",
                        "{type:'numberrange',name:'R%u',id:'u%x',highid:'u%x'}",
                        "{type:'set',name:'B%u',id:'u%x',maskid:'u%x',values:{type:'static',"
                        "map:['x','y','z']}}",
                        "{type:'bignumber',name:'Q%u',id:'q%x'}",
                        "{type:'dateandtime',name:'D%u',id:'u%x',timeid:'u%x'}",
                        "{type:'union',name:'U%u',id:'u%x',c:[{type:'number',name:'UN',id:'u%x'},"
                        "{type:'string',name:'US',id:'s%x'}]}",
                        "{type:'tuple',name:'T%u',c:[{type:'number',name:'TA',id:'u%x'},"
                        "{type:'number',name:'TB',id:'u%x'}]}",
                        "{type:'numberlist',name:'L%u',id:'U%x',def:[1,2]}",
                    };
                    std::snprintf(buf, sizeof buf, ",\n  ");
                    out += buf;
                    std::snprintf(buf, sizeof buf, kinds[pick(sizeof kinds / sizeof kinds[0])], s,
                                  key, key + 1, key + 2);
                } else if (s % 4 == 3) {
                    std::snprintf(buf, sizeof buf,
                                  ",\n  {type:'cond',name:'c%u',hide:1,c:[{on:'About',"
                                  "pred:{type:'number',value:[%u,%u]}}]}",
                                  s, pick(100), pick(100));
                } else {
                    std::snprintf(buf, sizeof buf,
                                  ",\n  {type:'concat',name:'Joined %u',title:'Joined %u',"
                                  "first:'About',second:{type:'about',name:'Part %u'},sep:' / '}",
                                  s, s, s);
                }
                out += buf;
            }
            out += c + 1 < containers ? "]},\n" : "]}\n";
        }
        out += "]}";
    }
    out += "\n]\n";
    return out;
}

JSNode* parseAll(JSParser& parser, std::string const& text) {
    for (size_t pos = 0; pos < text.size() && !parser.result();) {
        size_t n = std::min<size_t>(DescriptorFileReader::PIECE_SIZE, text.size() - pos);
        if (parser.feed(text.data() + pos, static_cast<unsigned>(n)) < 0)
            std::abort();
        pos += n;
    }
    if (!parser.result())
        std::abort();
    return parser.result();
}

unsigned int buildAll(JSNode* root) {
    unsigned int types = 0;
    for (JSNode* service = root->firstChild(); service; service = service->next) {
        JSNode* containers = service->child("c");
        for (JSNode* node = containers ? containers->firstChild() : nullptr; node;
             node = node->next) {
            std::unique_ptr<CType> type(ctype());
            JSNode* list = type->setupFromNode(node);
            type->addSlotsFromNode(node, list);
            if (!type->realize())
                std::abort();
            type->release();
            ++types;
        }
    }
    return types;
}

void buildBenchmark() {
    std::string text = generateFile();
    JSParser parser;
    JSNode* root = parseAll(parser, text);
    unsigned int types = 0;
    Figures best = fastestInTurn([&] { types = buildAll(root); },
                                 [&] {
                                     JSParser again;
                                     parseAll(again, text);
                                 });
    std::printf("descriptor file %.2f MB: parsed in %.3f s; its %u container types built and "
                "realized in %.3f s\n",
                text.size() / 1e6, best.reference, types, best.ours);
    summary("build and realize all types of a 5 MB descriptor file / parse it", "s", best.ours,
            best.reference, 2.0);
}

// --- loading a map family ---

// A generic map over "Kind" and maps inheriting it: each map's generic map
// is the one parentOf names, every level generic itself over the same slot.
template <typename ParentOf> std::string familyText(unsigned int maps, ParentOf parentOf) {
    std::string out = "[{name:'Family',title:'Family',c:[\n"
                      "{type:'map',title:'L0',path:[0x30,1],generic:'f0',typeon:'Kind',"
                      "c:[{type:'number',name:'Kind',id:'u2'}]}";
    char buf[160];
    for (unsigned int i = 1; i < maps; ++i) {
        std::snprintf(buf, sizeof buf,
                      ",\n{type:'map',title:'L%u',inherit:'f%u',typevalue:%u,generic:'f%u',"
                      "typeon:'Kind',c:[]}",
                      i, parentOf(i), i, i);
        out += buf;
    }
    return out + "]}]\n";
}

// Builds the service of the text as descriptor loading does, initializes
// and starts it, then lets it go.
void loadService(JSNode* root) {
    unsigned int before = serviceCount();
    CService service(root->firstChild());
    service.service()->init();
    service.service()->start();
    dropServicesAfter(before);
}

void familyFigure(char const* what, std::string const& text) {
    JSParser parser;
    JSNode* root = parseAll(parser, text);
    Figures best = fastestInTurn([&] { loadService(root); },
                                 [&] {
                                     JSParser again;
                                     parseAll(again, text);
                                 });
    std::printf("%s, %.2f MB: loaded in %.3f s, parsed in %.3f s\n", what, text.size() / 1e6,
                best.ours, best.reference);
    char name[160];
    std::snprintf(name, sizeof name, "load %s / parse it", what);
    summary(name, "s", best.ours, best.reference, 20.0);
}

void familyBenchmark() {
    char what[96];
    // Eight levels deep, the width at the bottom.
    std::snprintf(what, sizeof what, "a family of %u maps", familySize);
    familyFigure(what, familyText(familySize, [](unsigned int i) { return i < 8 ? i - 1 : 7; }));
    std::snprintf(what, sizeof what, "a chain of %u levels", familySize);
    familyFigure(what, familyText(familySize, [](unsigned int i) { return i - 1; }));
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--once") {
            messages = 1000;
            targetBytes = 20000;
            familySize = 200;
            runs = 1;
        } else if (std::string(argv[i]) == "--levels" && i + 1 < argc) {
            familySize = static_cast<unsigned int>(std::atoi(argv[++i]));
        } else if (std::string(argv[i]) == "--runs" && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else if (std::string(argv[i]) == "--family") {
            familyOnly = true;
        }
    }
    // Nothing here should log; what would is kept out of the figures.
    stringbuf quiet(string(), ios::out);
    logStream.init(&quiet);
    if (!familyOnly) {
        packerBenchmark();
        buildBenchmark();
    }
    familyBenchmark();
    return 0;
}
