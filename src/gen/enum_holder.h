// Enumeration holders: where a field's list of named values comes from. A
// slot does not keep an IEnum itself but a holder (CEnum), a small
// description of the list's source that makes the enumeration on first use
// and keeps it: fixed names, the objects of a device table (all of them, or
// those a predicate accepts), another holder's list with a default entry,
// two holders joined, and five kinds whose list depends on the object shown
// in a form (a device query over other fields, predicates over another
// field, an offset, lists kept in the object, another object). Holders are
// built in code with the cenum(...) builders or from descriptor nodes with
// enumFromNode.
#pragma once

#include "base/reference.h"
#include "base/vector.h"
#include "data/object_map.h"
#include "uik/enumeration.h"

class IObjectPane;
class Predicate;
struct JSNode;

class CEnum {
public:
    CEnum() {}
    // Releases the cached enumeration; the kinds free what they own.
    virtual ~CEnum();

    // A new enumeration (count 0), or null for kinds that need an object.
    virtual IEnum* createEnum() = 0;
    // The cached enumeration, made by createEnum() on first call and kept
    // with one reference; a null result is not kept and is asked again.
    virtual IEnum* getEnum();
    // The enumeration for one object (an IObject) shown in a form pane. The
    // object-dependent kinds make a new one (count 0: the view or filter
    // that asked holds it); the fixed kinds answer getEnum().
    virtual IEnum* getEnum(void* object, IObjectPane* pane);

    // The owner dropped its caches: the enumeration is made again when next
    // asked.
    void dropEnum() { m_enum = nullptr; }

    CEnum(CEnum const&) = delete;
    CEnum& operator=(CEnum const&) = delete;

private:
    Reference<IEnum> m_enum;
};

// The holder kinds whose list depends on the object in a form.
class CObjectEnum : public CEnum {
public:
    // An extension point with one pointer argument; no kind uses it.
    virtual void hook(void*) {}
};

// --- builder records; their fields are the holders' data in order ---

struct defenum {
    CEnum* values;
    unsigned int defid;
    char const* defname;
};

struct mapfilter {
    unsigned int const* path;
    Predicate* pred;
};

struct enumfilter {
    struct filter {
        unsigned int id;
        Predicate* pred;
    };
    CEnum* values;
    vector<filter> filters;
    char const* on;
};

struct remapenum {
    CEnum* values;
    char const* master;
    unsigned int const* path;
};

struct queryenum {
    struct param {
        char const* name;
        unsigned int id;
    };
    vector<param> params;
    unsigned int const* path;
    unsigned int cmd;
    unsigned int valuesid;
    unsigned int bvaluesid;
};

struct offsetenum {
    CEnum* values;
    char const* slot;
};

struct slotenum {
    char const* values;
    char const* names;
};

// The flags key of a query holder that has none.
unsigned int const NO_FLAGS_KEY = 0xFFFFFFFFu;
// How many words of a device path a device-table holder keeps.
unsigned int const ENUM_PATH_WORDS = 4;

// Each returns a new holder. Texts, lists and paths are copied; the holders
// and predicates named are taken over.
CEnum* cenum(char const* const* names);
CEnum* cenum(MapEntry const* entries);
CEnum* cenum(unsigned int const* path);
CEnum* cenum(mapfilter const& spec);
CEnum* cenum(defenum const& spec);
CEnum* cenum(CEnum* first, CEnum* second);
CEnum* cenum(enumfilter const& spec);
CEnum* cenum(remapenum const& spec);
CEnum* cenum(queryenum const& spec);
CEnum* cenum(offsetenum const& spec);
CEnum* cenum(slotenum const& spec);

// New heap device paths of those words and the end mark (free with free()).
unsigned int* path(unsigned int a);
unsigned int* path(unsigned int a, unsigned int b);
unsigned int* path(unsigned int a, unsigned int b, unsigned int c);
unsigned int* path(unsigned int a, unsigned int b, unsigned int c, unsigned int d);

// A two-word device path and the shared object map found for it.
class ObjectMapRef {
public:
    ObjectMapRef(unsigned int a, unsigned int b);
    ObjectMapRef(ObjectMapRef const&) = delete;
    ObjectMapRef& operator=(ObjectMapRef const&) = delete;

    // The registry's map for the path, looked up until found and then kept
    // with a reference, so it cannot go while the reference holds it (null
    // while there is none).
    ObjectMap* getObjectMap();
    unsigned int const* path() const { return m_path; }

private:
    unsigned int m_path[4];
    Reference<ObjectMap> m_map;
};

// A new holder from a descriptor value node, or null when the node is
// faulty (logged: "node without type", "unknown enum <type>", "bad static
// map", or nesting deeper than DESCRIPTOR_MAX_DEPTH).
CEnum* enumFromNode(JSNode* node);
