// The holder kinds whose list depends on the object shown in a form: query,
// filter, offset, slot and remap. Without an object, the query holder offers
// a list that names every value by its decimal text and the offset holder
// its values holder's list; the other three offer none. Per object each
// makes one of the enumerations of gen/object_enums.h.
//
// A descriptor that names a slot the form has no view for is faulty: the
// assertion line and "unknown view <name>" are logged and the list is empty.
#include "gen/enum_holder.h"

#include "base/keys.h"
#include "base/stream.h"
#include "data/map_registry.h"
#include "data/object_map.h"
#include "gen/descriptor_error.h"
#include "gen/enum_kinds.h"
#include "gen/object_enums.h"
#include "link/handler.h"
#include "gen/predicate.h"
#include "objwin/object_pane.h"

#include <stdlib.h>

namespace {

// Offers nothing and names every value by its decimal text.
class DecimalEnum : public IEnum {
public:
    void getValues(vector<unsigned int>&) override {}
    bool getName(unsigned int value, string* name) override {
        if (name) {
            ostringstream text;
            text << value;
            *name = text.str();
        }
        return true;
    }
};

// The pane's view of the slot for the object; a missing one is logged.
IValue* viewOf(IObjectPane* pane, char const* slotName, void* object) {
    IValue* view = pane ? pane->lookupView(slotName, object) : nullptr;
    if (!view) {
        DESCRIPTOR_ASSERT();
        logStream << "unknown view <" << slotName << ">" << endl;
    }
    return view;
}

IObject* asObject(void* object) {
    return static_cast<IObject*>(object);
}

class COffsetEnum : public CObjectEnum {
public:
    explicit COffsetEnum(offsetenum const& spec)
        : m_values(spec.values), m_slot(copyText(spec.slot)) {}
    ~COffsetEnum() override {
        delete m_values;
        free(m_slot);
    }
    IEnum* createEnum() override { return nullptr; }
    IEnum* getEnum() override { return m_values ? m_values->getEnum() : nullptr; }
    IEnum* getEnum(void* object, IObjectPane* pane) override {
        IEnum* inner = m_values ? m_values->getEnum(object, pane) : nullptr;
        return createOffsetEnum(asObject(object), inner, m_slot);
    }

private:
    CEnum* m_values;
    char* m_slot;
};

class CQueryEnum : public CObjectEnum {
public:
    explicit CQueryEnum(queryenum const& spec) {
        for (queryenum::param const& param : spec.params)
            m_query.params.push_back(QueryDescription::Param{string(param.name ? param.name : ""),
                                                             kx::u32_id(param.id)});
        unsigned int* path = copyEnumPath(spec.path, 0xFFFFFFFFu);
        for (unsigned int i = 0;; ++i) {
            m_query.path.push_back(path[i]);
            if (path[i] == PATH_END)
                break;
        }
        free(path);
        m_query.command = spec.cmd;
        m_query.valuesKey = kx::u32_array_id(spec.valuesid);
        m_query.flagsKey =
            spec.bvaluesid == NO_FLAGS_KEY ? NO_FLAGS_KEY : kx::u32_array_id(spec.bvaluesid).key();
    }
    IEnum* createEnum() override { return new DecimalEnum; }
    IEnum* getEnum(void* object, IObjectPane* pane) override {
        return createQueryResultEnum(asObject(object), pane, m_query);
    }

private:
    QueryDescription m_query;
};

class CEnumFilter : public CObjectEnum {
public:
    explicit CEnumFilter(enumfilter const& spec) : m_values(spec.values), m_on(copyText(spec.on)) {
        for (enumfilter::filter const& filter : spec.filters)
            m_filters.push_back(EnumFilterEntry{filter.id, filter.pred});
    }
    ~CEnumFilter() override {
        delete m_values;
        for (EnumFilterEntry& filter : m_filters)
            delete filter.pred;
        free(m_on);
    }
    IEnum* createEnum() override { return nullptr; }
    IEnum* getEnum(void* object, IObjectPane* pane) override {
        IValue* on = nullptr;
        if (m_on) {
            on = viewOf(pane, m_on, object);
            if (!on)
                return enumOrEmpty(nullptr);
        }
        IEnum* inner = m_values ? m_values->getEnum(object, pane) : nullptr;
        return createFilteredEnum(inner, asObject(object), on, &m_filters);
    }

private:
    CEnum* m_values;
    vector<EnumFilterEntry> m_filters;
    char* m_on;
};

class CSlotEnum : public CObjectEnum {
public:
    explicit CSlotEnum(slotenum const& spec)
        : m_values(copyText(spec.values)), m_names(copyText(spec.names)) {}
    ~CSlotEnum() override {
        free(m_values);
        free(m_names);
    }
    IEnum* createEnum() override { return nullptr; }
    IEnum* getEnum(void* object, IObjectPane*) override {
        return createSlotValuesEnum(asObject(object), m_values, m_names);
    }

private:
    char* m_values;
    char* m_names;
};

class CRemapEnum : public CObjectEnum {
public:
    explicit CRemapEnum(remapenum const& spec)
        : m_values(spec.values), m_master(copyText(spec.master)),
          m_path(copyEnumPath(spec.path, 0xFFFFFFFFu)) {}
    ~CRemapEnum() override {
        delete m_values;
        free(m_master);
        free(m_path);
    }
    IEnum* createEnum() override { return nullptr; }
    IEnum* getEnum(void* object, IObjectPane* pane) override {
        IValue* master = viewOf(pane, m_master ? m_master : "", object);
        if (!master || !m_values)
            return nullptr;
        return createRemapEnum(m_values, getObjectMap(m_path), pane, master);
    }

private:
    CEnum* m_values;
    char* m_master;
    unsigned int* m_path;
};

} // namespace

CEnum* cenum(enumfilter const& spec) {
    return new CEnumFilter(spec);
}

CEnum* cenum(remapenum const& spec) {
    return new CRemapEnum(spec);
}

CEnum* cenum(queryenum const& spec) {
    return new CQueryEnum(spec);
}

CEnum* cenum(offsetenum const& spec) {
    return new COffsetEnum(spec);
}

CEnum* cenum(slotenum const& spec) {
    return new CSlotEnum(spec);
}
