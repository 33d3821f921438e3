// The multi-value slot base and its nested-message list binder.
#include "gen/slot_multi.h"

#include "base/stream.h"
#include "data/packer.h"
#include "fields/accessor.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"
#include "gen/slot_factory.h"

#include <new>

namespace {

typedef vector<unsigned char> ElementBytes;

ElementBytes& listIn(Slot* slot, void* record) {
    return *static_cast<ElementBytes*>(slot->valueIn(record));
}

} // namespace

AMulti::AMulti()
    : m_accessor(nullptr), m_element(nullptr), m_min(0), m_max(256), m_hideOnEmpty(false),
      m_showDefault(false), m_layout(nullptr) {}

AMulti::~AMulti() {
    if (m_accessor)
        m_accessor->release();
    delete m_element;
    delete m_layout;
}

member AMulti::elementMember() {
    member m;
    init(m);
    return m;
}

member AMulti::getOptMbr() {
    member m;
    init(m);
    return m;
}

void AMulti::accessor(IAccessor* accessor) {
    if (accessor)
        accessor->addRef();
    if (m_accessor)
        m_accessor->release();
    m_accessor = accessor;
}

void AMulti::element(Slot* slot) {
    if (slot == m_element)
        return;
    delete m_element;
    m_element = slot;
}

void AMulti::realize(SlotMaster* master) {
    master->allocate(this, sizeof(ElementBytes), true, true);
    if (!m_accessor)
        accessor(createAccessor());
    if (!m_accessor && m_element && !m_layout) {
        m_layout = new ElementLayout();
        m_layout->addMember(m_element);
        accessor(recordListAccessor(m_layout));
    }
    master->addKey(this, readOnly(), optional());
}

void AMulti::dropCache() {
    Slot::dropCache();
    if (m_element)
        m_element->dropCache();
    for (Slot* slot : m_subSlots)
        slot->dropCache();
}

void AMulti::ctor(void* record) {
    new (valueIn(record)) ElementBytes();
}

void AMulti::dtor(void* record) {
    ElementBytes& list = listIn(this, record);
    if (m_accessor)
        m_accessor->clear(&list);
    list.~ElementBytes();
}

void AMulti::copy(void* record, void const* from) {
    if (!m_accessor)
        return;
    void* to = valueIn(record);
    void const* source = valueIn(const_cast<void*>(from));
    if (to == source)
        return;
    m_accessor->clear(to);
    ScratchElement scratch(m_accessor);
    unsigned int n = m_accessor->count(source);
    for (unsigned int i = 0; i < n; ++i) {
        m_accessor->get(source, i, scratch.get());
        m_accessor->append(to, scratch.get());
    }
}

Slot* AMulti::lookupSlot(char const* name) {
    return name && name[0] == 0 ? m_element : nullptr;
}

AMulti& AMulti::id(kx::message_array_id key) {
    field(createNestedListBinder(this, key, kx::bool_id(0xFFFFFFFFu), false));
    return *this;
}

AMulti& AMulti::id(kx::message_array_id key, kx::bool_id presence) {
    field(createNestedListBinder(this, key, presence, true));
    return *this;
}

AMulti& AMulti::optID(kx::message_array_id key) {
    field(createNestedListBinder(this, key, kx::bool_id(0xFFFFFFFFu), true));
    return *this;
}

void AMulti::setup(JSNode* node) {
    ATextSlot::setup(node);
    JSNode* list = nullptr;
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        switch (leadWord(key)) {
        case keyWord("min"):
            m_min = child->getU32(0);
            break;
        case keyWord("max"):
            m_max = child->getU32(256);
            break;
        case keyWord("hide"):
            if (keyIs(key, "hideonempty"))
                m_hideOnEmpty = child->getU32(0) != 0;
            break;
        case keyWord("show"):
            if (keyIs(key, "showdef"))
                m_showDefault = child->getU32(0) != 0;
            break;
        case keyWord("c"):
            list = child;
            break;
        default:
            break;
        }
    }
    if (m_element || !list)
        return;
    m_element = readFirstChild(list);
    if (!m_element)
        logStream << "multi <" << (name() ? name() : "") << "> without element" << endl;
}

namespace {

class NestedListBinder : public IField {
public:
    NestedListBinder(AMulti* slot, kx::message_array_id key, kx::bool_id presence, bool optional)
        : m_slot(slot), m_key(key), m_presence(presence), m_optional(optional) {}

    void load(kx::message const& message, void* record) override {
        IAccessor* accessor = m_slot->accessor();
        ElementBytes& list = listIn(m_slot, record);
        if (!message.hasArray(m_key)) {
            if (accessor && clearsWhenAbsent(message))
                accessor->clear(&list);
            return;
        }
        if (!accessor)
            return;
        accessor->clear(&list);
        for (vector<unsigned char> const& bytes : message.getMessageArrayRef(m_key)) {
            kx::message element(bytes);
            ScratchElement scratch(accessor);
            for (Slot* member : keyedMembers())
                if (IField* field = member->getField())
                    field->load(element, scratch.get());
            accessor->append(&list, scratch.get());
        }
    }

    void save(kx::message& message, void const* record) override {
        IAccessor* accessor = m_slot->accessor();
        ElementBytes const& list = listIn(m_slot, const_cast<void*>(record));
        vector<vector<unsigned char>>& array = message.editMessageArray(m_key);
        array.clear();
        unsigned int n = accessor ? accessor->count(&list) : 0;
        for (unsigned int i = 0; i < n; ++i) {
            ScratchElement scratch(accessor);
            accessor->get(&list, i, scratch.get());
            kx::message element;
            for (Slot* member : keyedMembers())
                if (IField* field = member->getField())
                    field->save(element, scratch.get());
            vector<unsigned char> bytes;
            element.flatten(bytes);
            array.push_back(bytes);
        }
        if (!m_optional)
            return;
        if (isNoKey(m_presence)) {
            if (n == 0)
                listUnset(message, m_key);
        } else {
            message.setBool(m_presence, n != 0);
        }
    }

    bool has(kx::message const& message) override { return message.hasArray(m_key); }
    void unset(kx::message& message) override { unsetKey(message, m_key); }
    void set(void*, void const*) override {}
    void get(void const*, void*) override {}

private:
    // An optional list without presence key is cleared by its absence; with
    // one, only by the bool present and false.
    bool clearsWhenAbsent(kx::message const& message) const {
        if (!m_optional)
            return false;
        if (isNoKey(m_presence))
            return true;
        return message.hasBool(m_presence) && !message.getBool(m_presence);
    }

    vector<Slot*> const& keyedMembers() const {
        static vector<Slot*> const none;
        ElementLayout const* layout = m_slot->layout();
        return layout ? layout->keyed() : none;
    }

    AMulti* m_slot;
    unsigned int m_key;
    kx::bool_id m_presence;
    bool m_optional;
};

} // namespace

IField* createNestedListBinder(AMulti* slot, kx::message_array_id key, kx::bool_id presence,
                               bool optional) {
    return new NestedListBinder(slot, key, presence, optional);
}
