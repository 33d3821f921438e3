// The holder base and the kinds whose list does not depend on an object:
// fixed names, value maps, device tables (whole or filtered), a default
// entry before another holder's list, and two holders joined. Also the
// device-path builders and ObjectMapRef.
#include "gen/enum_holder.h"

#include "data/map_enum.h"
#include "data/map_registry.h"
#include "data/object_map.h"
#include "values/enum_convertors.h"
#include "gen/enum_kinds.h"
#include "gen/jsnode.h"
#include "gen/predicate.h"
#include "gen/predicate_kinds.h"

#include <stdlib.h>
#include <string.h>

CEnum::~CEnum() {}

// A null result from createEnum leaves m_enum empty, so a holder whose source is not there yet (a
// device table whose map is missing) tries again on the next call.
IEnum* CEnum::getEnum() {
    if (!m_enum)
        m_enum = createEnum();
    return m_enum.get();
}

// The fixed kinds ignore object and pane and answer the cached enumeration.
IEnum* CEnum::getEnum(void*, IObjectPane*) {
    return getEnum();
}

// A null enumeration becomes one with no entries, built from a list holding only the end entry.
// addEnumEntry and joinEnums are never handed null.
IEnum* enumOrEmpty(IEnum* made) {
    static MapEntry const none[] = {{0, nullptr}};
    return made ? made : createEnum(none);
}

// Copies at most maxWords words before PATH_END and always appends PATH_END. A longer path is cut
// (5 words with maxWords 4 keeps the first 4), and a null source gives only the end mark.
unsigned int* copyEnumPath(unsigned int const* source, unsigned int maxWords) {
    unsigned int count = 0;
    while (source && source[count] != PATH_END && count < maxWords)
        ++count;
    unsigned int* copy = static_cast<unsigned int*>(malloc((count + 1) * sizeof(unsigned int)));
    for (unsigned int i = 0; i < count; ++i)
        copy[i] = source[i];
    copy[count] = PATH_END;
    return copy;
}

namespace {

class CStaticEnum : public CEnum {
public:
    // Each name is copied and a null end is appended, so the vector's buffer is the null-ended
    // list createEnum reads. Freeing the null end does nothing.
    explicit CStaticEnum(char const* const* names) {
        for (unsigned int i = 0; names && names[i]; ++i)
            m_names.push_back(strdup(names[i]));
        m_names.push_back(nullptr);
    }
    ~CStaticEnum() override {
        for (char* name : m_names)
            free(name);
    }
    IEnum* createEnum() override { return ::createEnum(const_cast<char const**>(m_names.begin())); }

private:
    vector<char*> m_names;
};

class CMapEnum : public CEnum {
public:
    // Entries are copied until the first null name. The closing entry {0, nullptr} ends the list
    // createEnum reads.
    explicit CMapEnum(MapEntry const* entries) {
        for (unsigned int i = 0; entries && entries[i].name; ++i)
            m_entries.push_back(MapEntry{entries[i].value, strdup(entries[i].name)});
        m_entries.push_back(MapEntry{0, nullptr});
    }
    ~CMapEnum() override {
        for (MapEntry& entry : m_entries)
            free(const_cast<char*>(entry.name));
    }
    IEnum* createEnum() override { return ::createEnum(m_entries.begin()); }

private:
    vector<MapEntry> m_entries;
};

// A device table: the shared map of the path, told to load on first use.
class CDynamicEnum : public CEnum {
public:
    explicit CDynamicEnum(unsigned int const* path) : m_path(copyEnumPath(path, ENUM_PATH_WORDS)) {}
    ~CDynamicEnum() override { free(m_path); }
    IEnum* createEnum() override {
        ObjectMap* map = loadedMap();
        return map ? createMapEnum(map) : nullptr;
    }

protected:
    // The map is looked up on every call and open(true) is called on it when found. A missing map
    // gives null, which getEnum leaves uncached.
    ObjectMap* loadedMap() {
        ObjectMap* map = getObjectMap(m_path);
        if (map)
            map->open(true);
        return map;
    }

private:
    unsigned int* m_path;
};

class CFilteredMapEnum : public CDynamicEnum {
public:
    CFilteredMapEnum(unsigned int const* path, Predicate* pred)
        : CDynamicEnum(path), m_pred(pred) {}
    ~CFilteredMapEnum() override {
        // The cached enumeration reads the predicate: it goes first.
        dropEnum();
        delete m_pred;
    }
    IEnum* createEnum() override {
        ObjectMap* map = loadedMap();
        return map ? createFilteredMapEnum(map, m_pred) : nullptr;
    }

private:
    Predicate* m_pred;
};

class CDefEnum : public CEnum {
public:
    explicit CDefEnum(defenum const& spec)
        : m_values(spec.values), m_defid(spec.defid), m_defname(copyText(spec.defname)) {}
    ~CDefEnum() override {
        // The cached enumeration is dropped before the inner holder it was built from is deleted,
        // as in CFilteredMapEnum.
        dropEnum();
        delete m_values;
        free(m_defname);
    }
    IEnum* createEnum() override {
        return addEnumEntry(enumOrEmpty(m_values ? m_values->getEnum() : nullptr), m_defid,
                            m_defname);
    }
    // Not cached: each call makes a new enumeration from the inner holder's list for this object,
    // with the default entry added.
    IEnum* getEnum(void* object, IObjectPane* pane) override {
        return addEnumEntry(enumOrEmpty(m_values ? m_values->getEnum(object, pane) : nullptr),
                            m_defid, m_defname);
    }

private:
    CEnum* m_values;
    unsigned int m_defid;
    char* m_defname;
};

class CPairEnum : public CEnum {
public:
    CPairEnum(CEnum* first, CEnum* second) : m_first(first), m_second(second) {}
    ~CPairEnum() override {
        // The cache goes first, then both holders; either side may be null.
        dropEnum();
        delete m_first;
        delete m_second;
    }
    IEnum* createEnum() override {
        // A missing or failed side joins as an empty list, so one side alone still yields its
        // entries.
        return joinEnums(enumOrEmpty(m_first ? m_first->getEnum() : nullptr),
                         enumOrEmpty(m_second ? m_second->getEnum() : nullptr));
    }

private:
    CEnum* m_first;
    CEnum* m_second;
};

} // namespace

CEnum* cenum(char const* const* names) {
    return new CStaticEnum(names);
}

CEnum* cenum(MapEntry const* entries) {
    return new CMapEnum(entries);
}

CEnum* cenum(unsigned int const* path) {
    return new CDynamicEnum(path);
}

CEnum* cenum(mapfilter const& spec) {
    // The list tests the table's objects: a predicate that reads another
    // kind of value ("bool", "string" ...) would read an object as that
    // value, so it never holds instead.
    Predicate* pred = spec.pred;
    if (pred && pred->reads() != PRED_ANY && pred->reads() != PRED_OBJECT) {
        delete pred;
        pred = makeNeverPredicate();
    }
    return new CFilteredMapEnum(spec.path, pred);
}

CEnum* cenum(defenum const& spec) {
    return new CDefEnum(spec);
}

CEnum* cenum(CEnum* first, CEnum* second) {
    return new CPairEnum(first, second);
}

unsigned int* path(unsigned int a) {
    // A stack array ending in PATH_END is copied to the heap by copyPath; the caller frees the
    // result.
    unsigned int words[] = {a, PATH_END};
    return copyPath(words);
}

unsigned int* path(unsigned int a, unsigned int b) {
    unsigned int words[] = {a, b, PATH_END};
    return copyPath(words);
}

unsigned int* path(unsigned int a, unsigned int b, unsigned int c) {
    unsigned int words[] = {a, b, c, PATH_END};
    return copyPath(words);
}

unsigned int* path(unsigned int a, unsigned int b, unsigned int c, unsigned int d) {
    unsigned int words[] = {a, b, c, d, PATH_END};
    return copyPath(words);
}

// Two path words followed by two end marks: the path ends after b, and the fourth word is only
// filled.
ObjectMapRef::ObjectMapRef(unsigned int a, unsigned int b) : m_path{a, b, PATH_END, PATH_END} {}

ObjectMap* ObjectMapRef::getObjectMap() {
    // Looked up again while null. Once found, the map is held by the reference and no longer
    // looked up.
    if (!m_map)
        m_map = ::getObjectMap(m_path);
    return m_map.get();
}
