// The connect window's list records and maps (see connect_lists.h); their
// table columns are in connect_list_columns_win.cpp.
#include "app/connect_lists.h"

#include "base/keys.h"
#include "data/field_kinds.h"
#include "data/filtered_map.h"
#include "data/object_map.h"
#include "gen/predicate.h"

namespace {

unsigned int const END = 0xFFFFFFFFu;
unsigned int const MANAGED_PATH[] = {0, 1, END};
unsigned int const GROUPS_PATH[] = {0, 2, END};
unsigned int const NEIGHBOURS_PATH[] = {0, 3, END};
unsigned int const SESSIONS_PATH[] = {0, 5, END};
unsigned int const PELUX_PATH[] = {0x7F, 4, END};

// The packer tags of each record's fields: one per field, in field order.
enum { TAG_FIRST = 10 };

// Adds fields to a packer under consecutive tags, releasing each member.
class PackerBuilder {
public:
    PackerBuilder() : m_packer(createPacker()), m_tag(TAG_FIRST) {}
    template <class F> PackerBuilder& add(member m, F make) {
        m_packer->add(m_tag++, make(m));
        destroy(m);
        return *this;
    }
    IPacker* get() { return m_packer; }

private:
    Reference<IPacker> m_packer;
    unsigned int m_tag;
};

#define TEXT_FIELD(R, f, key)                                                                      \
    memberOf(&R::f, mbr_type_string()),                                                            \
        [](member const& m) { return createStringElement(m, kx::string_id(key)); }
#define FLAG_FIELD(R, f, key)                                                                      \
    memberOf(&R::f, mbr_type_generic(1)),                                                          \
        [](member const& m) { return createBoolElement(m, kx::bool_id(key)); }
#define NUMBER_FIELD(R, f, key)                                                                    \
    memberOf(&R::f, mbr_type_generic(4)),                                                          \
        [](member const& m) { return createU32Element(m, kx::u32_id(key)); }
#define MAC_FIELD(R, f, key)                                                                       \
    memberOf(&R::f, mbr_type_Raw()),                                                               \
        [](member const& m) { return createMacElement(m, kx::raw_id(key)); }

template <class R> void* makeRecord(kx::message const&) {
    return static_cast<IObject*>(new R);
}

// Only the neighbours whose "Active" field is set. Every object of the
// Pelux list is made by its maker, so the record's type is known.
class ActiveNeighbourTest : public Predicate {
public:
    ActiveNeighbourTest() : Predicate(PRED_OBJECT) {}
    bool test(void const* value) override {
        IObject const* object = static_cast<IObject const*>(value);
        return object && static_cast<PeluxNeighbourRecord const*>(object)->active != 0;
    }
};

} // namespace

IPacker* ManagedRecord::getPacker() {
    static Reference<IPacker> packer;
    if (!packer) {
        typedef ManagedRecord R;
        packer = PackerBuilder()
                     .add(TEXT_FIELD(R, address, 0x20000001))
                     .add(TEXT_FIELD(R, user, 0x20000002))
                     .add(TEXT_FIELD(R, session, 0x20000006))
                     .add(TEXT_FIELD(R, group, 0x20000008))
                     .add(NUMBER_FIELD(R, groupId, 0x08000009))
                     .add(TEXT_FIELD(R, agent, 0x2000000b))
                     .add(TEXT_FIELD(R, note, 0x20000004))
                     .add(TEXT_FIELD(R, password, 0x20000003))
                     .add(FLAG_FIELD(R, keepPassword, 0x00000007))
                     .add(FLAG_FIELD(R, noSaveSession, 0x0000000a))
                     .get();
    }
    return packer;
}

IPacker* NameRecord::getPacker() {
    static Reference<IPacker> packer;
    if (!packer)
        packer = PackerBuilder().add(TEXT_FIELD(NameRecord, name, 0x20fe0010)).get();
    return packer;
}

IPacker* NeighbourRecord::getPacker() {
    static Reference<IPacker> packer;
    if (!packer) {
        typedef NeighbourRecord R;
        packer = PackerBuilder()
                     .add(MAC_FIELD(R, mac, 0x30000001))
                     .add(memberOf(&R::address, mbr_type_generic(sizeof(IP6Address))),
                          [](member const& m) {
                              return createAddr6Element(m, kx::addr6_id(0x18000002));
                          })
                     .add(NUMBER_FIELD(R, interfaceIndex, 0x08000007))
                     .add(TEXT_FIELD(R, identity, 0x20000003))
                     .add(TEXT_FIELD(R, version, 0x20000004))
                     .add(TEXT_FIELD(R, board, 0x20000005))
                     .add(NUMBER_FIELD(R, uptime, 0x08000009))
                     .add(FLAG_FIELD(R, ovik, 0x00000006))
                     .add(NUMBER_FIELD(R, type, 0x08000008))
                     .get();
    }
    return packer;
}

IPacker* PeluxNeighbourRecord::getPacker() {
    static Reference<IPacker> packer;
    if (!packer) {
        typedef PeluxNeighbourRecord R;
        packer =
            PackerBuilder()
                .add(MAC_FIELD(R, address, 0x30000001))
                .add(NUMBER_FIELD(R, cost, 0x08000002))
                .add(NUMBER_FIELD(R, hops, 0x08000003))
                .add(NUMBER_FIELD(R, l2mtu, 0x08000004))
                .add(memberOf(&R::path, mbr_type_generic(sizeof(vector<vector<unsigned char>>))),
                     [](member const& m) {
                         return createRawArrayElement(m, kx::raw_array_id(0xb0000005));
                     })
                .add(TEXT_FIELD(R, identity, 0x20000006))
                .add(TEXT_FIELD(R, version, 0x20000007))
                .add(TEXT_FIELD(R, board, 0x20000009))
                .add(FLAG_FIELD(R, active, 0x00000008))
                .get();
    }
    return packer;
}

// Saved devices are removable but not addable: they are added through the
// form's Add/Set, not the list's Add.
ObjectMap* createManagedList() {
    ObjectMap* list = createObjectMap(makeRecord<ManagedRecord>, MANAGED_PATH, true, 0);
    list->setAddCommand(kx::CMD_ADDOBJ, false);
    return list;
}

ObjectMap* createGroupList() {
    return createObjectMap(makeRecord<NameRecord>, GROUPS_PATH, false, 0);
}

ObjectMap* createSessionList() {
    return createObjectMap(makeRecord<NameRecord>, SESSIONS_PATH, false, 0);
}

ObjectMap* createNeighbourList() {
    return createObjectMap(makeRecord<NeighbourRecord>, NEIGHBOURS_PATH, false, 0);
}

ObjectMap* createPeluxNeighbourList() {
    return createObjectMap(makeRecord<PeluxNeighbourRecord>, PELUX_PATH, false, 0);
}

Predicate* createActiveNeighbourTest() {
    return new ActiveNeighbourTest();
}

IGenericMap* createActiveNeighbourView(ObjectMap* peluxList, Predicate* active) {
    return createFilteredMap(peluxList, active, peluxList->getFactory(), false);
}
