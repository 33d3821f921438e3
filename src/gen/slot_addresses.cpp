// The address slots: setup from descriptor nodes, defaults, record values,
// bindings, convertors, filters, views and the port filter of address and
// port columns.
#include "gen/slot_addresses.h"

#include "base/address.h"
#include "base/stream.h"
#include "data/held_bytes.h"
#include "data/field_kinds.h"
#include "data/field_values.h"
#include "data/map_enum.h"
#include "data/map_registry.h"
#include "data/object_map.h"
#include "data/packer.h"
#include "values/address_convertors.h"
#include "values/address_filter.h"
#include "values/convertor.h"
#include "values/enum_convertors.h"
#include "values/filter.h"
#include "values/filter_factories.h"
#include "values/wrapper_convertors.h"
#include "gen/descriptor_error.h"
#include "gen/enum_holder.h"
#include "gen/field_factory.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"
#include "gen/list_binders.h"
#include "gen/slot_field.h"
#include "gen/typedkey.h"
#include "objwin/table_pane.h"
#include "uik/enumeration.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <new>

namespace {

// Handed to the pair binders as their bool key. SAddress binds to it when its node gave no "id".
unsigned int const NO_KEY = 0xFFFFFFFFu;
unsigned int const PORT_RADIX = 10;
// Kept in SMACAddress's m_def, it asks ctor for a random address in place of one byte repeated six
// times.
int const RANDOM_DEFAULT = -1;
unsigned int const MAC_BYTES = 6;
// A locally administered unicast address.
unsigned char const LOCAL_MAC_PREFIX = 0x02;

// The record value of the MAC slots: a byte vector that owns heap storage, so those slots need
// both construction and destruction.
typedef vector<unsigned char> Bytes;

// The field kinds and the convertors read the same address record.
static_assert(sizeof(AddressValue) == sizeof(AddressRecord), "address record layouts differ");
// The MAC-network slot's member type and its convertor view the same record bytes through these
// two types, so their sizes must agree.
static_assert(sizeof(RawPair) == sizeof(MACAndMask), "MAC and mask layouts differ");
static_assert(sizeof(NumberPair) == sizeof(IPv4Network), "network layouts differ");

// Copies the typed value at the slot's offset from one record into another. The address check
// skips assignment when both records are the same one.
template <class T> void copyValue(Slot* slot, void* record, void const* from) {
    T const& source = valueAt<T>(slot, from);
    T& target = valueAt<T>(slot, record);
    if (&source != &target)
        target = source;
}

// The interface and routing-table lists, made once per process on first
// use. The address record and the zoned address keep their own holders of
// the interfaces.
CEnum* tableHolder(unsigned int a, unsigned int b) {
    // The path array is released with free once cenum has made the holder from it.
    unsigned int* where = path(a, b);
    CEnum* holder = cenum(where);
    free(where);
    return holder;
}

// The device's interfaces named by their own name slot ("ether2"): an
// address shows and takes its interface as that name, where the table's
// titles would add the kind ("Interface <ether2>").
class InterfaceNames : public CEnum {
public:
    // Null when no object map answers the path, leaving the address without interface names.
    // Otherwise the map is opened before its own-name enumeration is made over it.
    IEnum* createEnum() override {
        unsigned int const where[] = {20, 0, PATH_END, PATH_END};
        ObjectMap* map = getObjectMap(where);
        if (!map)
            return nullptr;
        map->open(true);
        return createMapOwnNameEnum(map);
    }
};

IEnum* zoneInterfaces() {
    // Each of these functions keeps its own static holder. It is made on the first call, shared by
    // every later call in the process, and never deleted.
    static CEnum* holder = new InterfaceNames;
    return holder->getEnum();
}

IEnum* addressInterfaces() {
    static CEnum* holder = new InterfaceNames;
    return holder->getEnum();
}

IEnum* routingTables() {
    static CEnum* holder = tableHolder(20, 100);
    return holder->getEnum();
}

// The member lies at the slot's offset plus at, e.g. offset 16 and at 4 give 20. The caller must
// destroy it.
member valueMember(Slot* slot, member_type* type, unsigned int at = 0) {
    member m;
    init(m, slot->offset() + at, type);
    return m;
}

// The slot's binding, as the network filters hand their query to the
// device: the value is written where the slot's field finds it.
class SlotBinding : public IMessageBinding {
public:
    // Takes its own reference to the field the slot has now, so a later field() on the slot does
    // not change what this binding writes.
    explicit SlotBinding(Slot* slot) : m_slot(slot), m_field(slot->getField()) {}
    void writeField(kx::message& message, void const* value) override {
        if (!m_field)
            return;
        // The field adds the slot's offset to the record it is given.
        uintptr_t record = reinterpret_cast<uintptr_t>(value) - m_slot->offset();
        // Example: a value at 0x1010 in a slot at offset 0x10 gives record 0x1000, and the field
        // adds the 0x10 back to reach the value.
        m_field->save(message, reinterpret_cast<void const*>(record));
    }

private:
    Slot* m_slot;
    Reference<IField> m_field;
};

// The hard field of the network filters: the slot's binding when the slot
// asks for device-side filtering, else none.
IMessageBinding* hardField(Slot* slot) {
    // Both the hard-filter flag and a bound field are needed. Otherwise the filter gets no binding
    // and filters on its own side.
    if (!slot->hasFlag(SLOT_HARDFILTER) || !slot->getField())
        return nullptr;
    return new SlotBinding(slot);
}

// The typed key of a member when its letter matches.
bool typedKey(JSNode* node, char letter, unsigned int& key) {
    // On a letter mismatch key is left untouched, so callers bind nothing.
    if (!isTypedKey(node, letter))
        return false;
    key = readTypedKey(node);
    return true;
}

// Walks the node's members after the common keys, last ones winning.
template <class F> void eachKey(JSNode* node, F visit) {
    // A null node walks nothing, and members without a key are skipped. With two "def" members the
    // later one's value stays.
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next)
        if (child->key)
            visit(child->key, child);
}

// The first and second key of a pair binder, when both have their letters.
struct KeyPair {
    KeyPair() : first(nullptr), second(nullptr) {}
    // Short-circuits: the second key is only read once the first matched. If either letter is
    // wrong the slot stays unbound.
    bool read(char firstLetter, char secondLetter, unsigned int& a, unsigned int& b) const {
        return typedKey(first, firstLetter, a) && typedKey(second, secondLetter, b);
    }
    JSNode* first;
    JSNode* second;
};

// Walks the node's members like eachKey, taking "id" and the pair's second
// key into the pair and handing every other member to visit.
template <class F> KeyPair pairKeys(JSNode* node, char const* secondKey, F visit) {
    KeyPair keys;
    // "id" and the second key are only remembered here. Binding waits until the whole node is
    // read, so the pair is bound once with both keys.
    eachKey(node, [&keys, secondKey, &visit](char const* key, JSNode* child) {
        if (keyIs(key, "id"))
            keys.first = child;
        else if (keyIs(key, secondKey))
            keys.second = child;
        else
            visit(key, child);
    });
    return keys;
}

// Reserves the slot's value in the record and adds it to the keys.
void allocateKeyed(ASlot* slot, SlotMaster* master, unsigned int size, bool construct,
                   bool destruct) {
    // The value gets its place before its key is listed, and the key carries the slot's read-only
    // and optional flags.
    master->allocate(slot, size, construct, destruct);
    master->addKey(slot, slot->readOnly(), slot->optional());
}

template <class S> void bindElement(S* slot, member_type* type, IField* (*make)(member const&)) {
    ValueMember value(type);
    slot->field(slotField(slot, make(value.m)));
}

} // namespace

// --- SIPAddress ---

SIPAddress::SIPAddress() : m_def(0), m_zeroAllowed(true) {}

void SIPAddress::setup(JSNode* node) {
    ATextSlot::setup(node);
    eachKey(node, [this](char const* key, JSNode* child) {
        unsigned int k;
        if (keyIs(key, "id") && typedKey(child, KEY_U32, k))
            id(kx::be32_id(k));
        else if (keyIs(key, "zeroinvalid"))
            m_zeroAllowed = child->getU32(0) == 0;
        else if (keyIs(key, "def"))
            m_def = child->getU32(0);
    });
}

void SIPAddress::realize(SlotMaster* master) {
    // A constructor is only asked for when the default is nonzero. With def 0 the slot requests no
    // construction of its value.
    allocateKeyed(this, master, sizeof(unsigned int), m_def != 0, false);
}

member SIPAddress::getMbr() {
    return valueMember(this, mbr_type_generic(sizeof(unsigned int)));
}

IConvertor* SIPAddress::createConvertor() {
    return ipAddressConvertor(m_zeroAllowed);
}

IFilterFactory* SIPAddress::createFilterFor(IEnum*) {
    SlotMember value(this);
    return ipAddressFilterFactory(value.m);
}

// Nonpublic slots get no form field. Read-only ones fall back to the text box. Editable ones get
// an address field, and optional ones the variant that also offers the default.
IView* SIPAddress::createView(void* record, bool ro) {
    if (hasFlag(SLOT_NONPUBLIC))
        return nullptr;
    if (readOnly() || ro)
        return ATextSlot::createView(record, ro);
    unsigned int* value = static_cast<unsigned int*>(valueIn(record));
    if (optional())
        return optionalIPAddressView(getTitle(), value, getConvertor());
    return fieldIPAddressView(getTitle(), value, getConvertor());
}

void SIPAddress::ctor(void* record) {
    // Writes the descriptor's "def" number as the starting address.
    valueAt<unsigned int>(this, record) = m_def;
}

void SIPAddress::copy(void* record, void const* from) {
    copyValue<unsigned int>(this, record, from);
}

// The be32 key is rebound as a plain u32 key over a value member of four bytes.
SIPAddress& SIPAddress::id(kx::be32_id key) {
    ValueMember value(mbr_type_generic(sizeof(unsigned int)));
    field(slotField(this, createU32Element(value.m, kx::u32_id(key))));
    return *this;
}

// --- SIP6Address ---

SIP6Address::SIP6Address() : m_zeroAllowed(true), m_ipv4Allowed(false) {}

// "allowipv4" nonzero lets the convertor also take an IPv4 address. "id" binds only with an
// addr6-typed key.
void SIP6Address::setup(JSNode* node) {
    ATextSlot::setup(node);
    eachKey(node, [this](char const* key, JSNode* child) {
        unsigned int k;
        if (keyIs(key, "id") && typedKey(child, KEY_ADDR6, k))
            id(kx::addr6_id(k));
        else if (keyIs(key, "zeroinvalid"))
            m_zeroAllowed = child->getU32(0) == 0;
        else if (keyIs(key, "allowipv4"))
            m_ipv4Allowed = child->getU32(0) != 0;
    });
}

void SIP6Address::realize(SlotMaster* master) {
    // Always constructed, since an IP6Address is built in place by ctor. No destructor is asked
    // for.
    allocateKeyed(this, master, sizeof(IP6Address), true, false);
}

member SIP6Address::getMbr() {
    return valueMember(this, mbr_type_generic(sizeof(IP6Address)));
}

IConvertor* SIP6Address::createConvertor() {
    return ipv6AddressConvertor(m_zeroAllowed, m_ipv4Allowed);
}

IFilterFactory* SIP6Address::createFilterFor(IEnum*) {
    SlotMember value(this);
    return ipv6AddressFilterFactory(value.m);
}

void SIP6Address::ctor(void* record) {
    new (valueIn(record)) IP6Address();
}

void SIP6Address::copy(void* record, void const* from) {
    copyValue<IP6Address>(this, record, from);
}

SIP6Address& SIP6Address::id(kx::addr6_id key) {
    ValueMember value(mbr_type_generic(sizeof(IP6Address)));
    field(slotField(this, createAddr6Element(value.m, key)));
    return *this;
}

// --- SIP6ZonedAddress ---

SIP6ZonedAddress::SIP6ZonedAddress() : m_zeroAllowed(true) {}

// The address key comes from "id" and the zone key from "ifaceid". Both must carry their letters
// or the slot stays unbound.
void SIP6ZonedAddress::setup(JSNode* node) {
    ATextSlot::setup(node);
    KeyPair keys = pairKeys(node, "ifaceid", [this](char const* key, JSNode* child) {
        if (keyIs(key, "zeroinvalid"))
            m_zeroAllowed = child->getU32(0) == 0;
    });
    unsigned int address, zone;
    if (keys.read(KEY_ADDR6, KEY_U32, address, zone))
        id(kx::addr6_id(address), kx::u32_id(zone));
}

void SIP6ZonedAddress::realize(SlotMaster* master) {
    allocateKeyed(this, master, sizeof(ZonedAddress), true, false);
}

member SIP6ZonedAddress::getMbr() {
    return valueMember(this, mbr_type_generic(sizeof(ZonedAddress)));
}

// Both members are relative to the value's start, not the record. The address is at 0 and the zone
// at its field offset, and their texts are joined by "%", e.g. an address and zone shown as
// "fe80::1%ether2". Both members are destroyed once the convertor is made.
IConvertor* SIP6ZonedAddress::createConvertor() {
    member address, zone;
    init(address, 0, mbr_type_generic(sizeof(IP6Address)));
    init(zone, offsetof(ZonedAddress, zone), mbr_type_generic(sizeof(unsigned int)));
    IConvertor* made =
        doubleFieldConvertor(address, ipv6AddressConvertor(m_zeroAllowed, false), zone,
                             noneBlankConvertor(enumConvertor(zoneInterfaces(), 0, false)), "%");
    destroy(address);
    destroy(zone);
    return made;
}

void SIP6ZonedAddress::ctor(void* record) {
    new (valueIn(record)) ZonedAddress();
}

void SIP6ZonedAddress::copy(void* record, void const* from) {
    copyValue<ZonedAddress>(this, record, from);
}

SIP6ZonedAddress& SIP6ZonedAddress::id(kx::addr6_id key, kx::u32_id zone) {
    ValueMember value(mbr_type_generic(sizeof(ZonedAddress)));
    field(slotField(this, createAddr6ZonedElement(value.m, key, zone)));
    return *this;
}

// --- SNetmask ---

SNetmask::SNetmask() : m_def(0) {}

void SNetmask::setup(JSNode* node) {
    ATextSlot::setup(node);
    eachKey(node, [this](char const* key, JSNode* child) {
        unsigned int k;
        if (keyIs(key, "id") && typedKey(child, KEY_U32, k))
            id(kx::be32_id(k));
        else if (keyIs(key, "def"))
            m_def = child->getU32(0);
    });
}

void SNetmask::realize(SlotMaster* master) {
    // As with the IPv4 address, only a nonzero "def" asks for construction.
    allocateKeyed(this, master, sizeof(unsigned int), m_def != 0, false);
}

member SNetmask::getMbr() {
    return valueMember(this, mbr_type_generic(sizeof(unsigned int)));
}

IConvertor* SNetmask::createConvertor() {
    // Fixed argument: every netmask slot gets the same convertor. No descriptor key changes it.
    return netmaskConvertor(true);
}

void SNetmask::ctor(void* record) {
    valueAt<unsigned int>(this, record) = m_def;
}

void SNetmask::copy(void* record, void const* from) {
    copyValue<unsigned int>(this, record, from);
}

SNetmask& SNetmask::id(kx::be32_id key) {
    ValueMember value(mbr_type_generic(sizeof(unsigned int)));
    field(slotField(this, createU32Element(value.m, kx::u32_id(key))));
    return *this;
}

// --- SIPAddressAndPort ---

SIPAddressAndPort::SIPAddressAndPort() : m_def(0), m_defPort(0) {}

// Pairs "id" for the address with "portid" for the port, both 32-bit typed. "def" and "defport"
// set the starting address and port.
void SIPAddressAndPort::setup(JSNode* node) {
    ATextSlot::setup(node);
    KeyPair keys = pairKeys(node, "portid", [this](char const* key, JSNode* child) {
        if (keyIs(key, "def"))
            m_def = child->getU32(0);
        else if (keyIs(key, "defport"))
            m_defPort = child->getU32(0);
    });
    unsigned int address, port;
    if (keys.read(KEY_U32, KEY_U32, address, port))
        id(kx::be32_id(address), kx::u32_id(port));
}

void SIPAddressAndPort::realize(SlotMaster* master) {
    // Constructed when either default is nonzero, so a default port alone still reaches ctor.
    allocateKeyed(this, master, sizeof(NetworkFlow), m_def != 0 || m_defPort != 0, false);
}

member SIPAddressAndPort::getMbr() {
    return valueMember(this, mbr_type_NumberPair());
}

IConvertor* SIPAddressAndPort::createConvertor() {
    return networkFlowConvertor();
}

// Filters on the 32-bit number at the value's start, the address. The port gets its own filter in
// addColumn.
IFilterFactory* SIPAddressAndPort::createFilterFor(IEnum*) {
    member address = valueMember(this, mbr_type_generic(sizeof(unsigned int)));
    IFilterFactory* made = ipAddressFilterFactory(address);
    destroy(address);
    return made;
}

IView* SIPAddressAndPort::createView(void* record, bool) {
    // The address-and-port convertor only shows values: an editor over it
    // could never be valid and would hold up every commit of the form.
    return ATextSlot::createView(record, true);
}

void SIPAddressAndPort::addColumn(ITablePane* pane) {
    Slot::addColumn(pane);
    member port =
        valueMember(this, mbr_type_generic(sizeof(unsigned int)), offsetof(NetworkFlow, port));
    // Adds a decimal number filter on the port beside the column, titled after the slot, e.g.
    // title "Src" gives "Src/Port".
    pane->addFilter(getTitle() + "/Port", numberFilterFactory(port, PORT_RADIX, nullptr));
    destroy(port);
}

// Fills both parts from the descriptor's defaults.
void SIPAddressAndPort::ctor(void* record) {
    NetworkFlow& value = valueAt<NetworkFlow>(this, record);
    value.address = m_def;
    value.port = m_defPort;
}

void SIPAddressAndPort::copy(void* record, void const* from) {
    copyValue<NetworkFlow>(this, record, from);
}

SIPAddressAndPort& SIPAddressAndPort::id(kx::be32_id address, kx::u32_id port) {
    ValueMember value(mbr_type_NumberPair());
    // The address key is rebound as u32. The port key is used as given, and the bool key is
    // NO_KEY.
    field(slotField(this,
                    createU32PairElement(value.m, kx::u32_id(address), port, kx::bool_id(NO_KEY))));
    return *this;
}

// --- SNetwork ---

SNetwork::SNetwork()
    : m_zeroAllowed(true), m_hostBitsZero(true), m_range(false), m_def(0), m_defMask(0) {}

// "hostnonzero" nonzero lets the address keep host bits under its mask. "range" switches the value
// from address-and-mask to a first-to-last range.
void SNetwork::setup(JSNode* node) {
    ATextSlot::setup(node);
    KeyPair keys = pairKeys(node, "maskid", [this](char const* key, JSNode* child) {
        if (keyIs(key, "zeroinvalid"))
            m_zeroAllowed = child->getU32(0) == 0;
        else if (keyIs(key, "hostnonzero"))
            m_hostBitsZero = child->getU32(0) == 0;
        else if (keyIs(key, "range"))
            m_range = child->getU32(0) != 0;
        else if (keyIs(key, "def"))
            m_def = child->getU32(0);
        else if (keyIs(key, "defmask"))
            m_defMask = child->getU32(0);
    });
    unsigned int address, mask;
    if (keys.read(KEY_U32, KEY_U32, address, mask))
        id(kx::be32_id(address), kx::be32_id(mask));
}

void SNetwork::realize(SlotMaster* master) {
    // As with the address and port, either nonzero default asks for construction.
    allocateKeyed(this, master, sizeof(IPv4Network), m_def != 0 || m_defMask != 0, false);
}

member SNetwork::getMbr() {
    return valueMember(this, mbr_type_NumberPair());
}

IConvertor* SNetwork::createConvertor() {
    // The range form reads the pair as a first and last address. The network form reads it as
    // address and mask and checks host bits.
    if (m_range)
        return ipAddressRangeConvertor(m_zeroAllowed);
    return networkAddressConvertor(m_zeroAllowed, m_hostBitsZero);
}

IFilterFactory* SNetwork::createFilterFor(IEnum*) {
    SlotMember value(this);
    if (m_range)
        return ipRangeFilterFactory(value.m);
    // Range values get a plain range filter. Networks get one that can hand the query to the
    // device through hardField.
    return networkFilterFactory(value.m, hardField(this));
}

IView* SNetwork::createView(void* record, bool ro) {
    if (hasFlag(SLOT_NONPUBLIC))
        return nullptr;
    // Only an editable, required range gets the address field over the first number. Every other
    // case takes the text field or text box.
    if (m_range && !readOnly() && !ro && !optional())
        return fieldIPAddressView(getTitle(), static_cast<unsigned int*>(valueIn(record)),
                                  getConvertor());
    return ATextSlot::createView(record, ro);
}

void SNetwork::ctor(void* record) {
    IPv4Network& value = valueAt<IPv4Network>(this, record);
    value.address = m_def;
    value.mask = m_defMask;
}

void SNetwork::copy(void* record, void const* from) {
    copyValue<IPv4Network>(this, record, from);
}

// Both be32 keys are rebound as u32 keys of one pair element.
SNetwork& SNetwork::id(kx::be32_id address, kx::be32_id mask) {
    ValueMember value(mbr_type_NumberPair());
    field(slotField(this, createU32PairElement(value.m, kx::u32_id(address), kx::u32_id(mask),
                                               kx::bool_id(NO_KEY))));
    return *this;
}

// --- SNetwork6 ---

SNetwork6::SNetwork6() : m_zeroAllowed(true), m_hostBitsZero(true), m_defLength(0) {}

// Pairs "id" as an addr6 key with "maskid" as a 32-bit prefix-length key. "deflen" gives the
// starting length.
void SNetwork6::setup(JSNode* node) {
    ATextSlot::setup(node);
    KeyPair keys = pairKeys(node, "maskid", [this](char const* key, JSNode* child) {
        if (keyIs(key, "zeroinvalid"))
            m_zeroAllowed = child->getU32(0) == 0;
        else if (keyIs(key, "hostnonzero"))
            m_hostBitsZero = child->getU32(0) == 0;
        else if (keyIs(key, "deflen"))
            m_defLength = child->getU32(0);
    });
    unsigned int address, length;
    if (keys.read(KEY_ADDR6, KEY_U32, address, length))
        id(kx::addr6_id(address), kx::u32_id(length));
}

void SNetwork6::realize(SlotMaster* master) {
    allocateKeyed(this, master, sizeof(Network6), true, false);
}

member SNetwork6::getMbr() {
    return valueMember(this, mbr_type_generic(sizeof(Network6)));
}

IConvertor* SNetwork6::createConvertor() {
    return ipv6NetworkConvertor(m_zeroAllowed, m_hostBitsZero);
}

IFilterFactory* SNetwork6::createFilterFor(IEnum*) {
    SlotMember value(this);
    return ipv6NetworkFilterFactory(value.m, hardField(this));
}

void SNetwork6::ctor(void* record) {
    // A zero address with the descriptor's default prefix length, e.g. deflen 64 gives a value
    // with length 64.
    new (valueIn(record)) Network6(IP6Address(), m_defLength);
}

void SNetwork6::copy(void* record, void const* from) {
    copyValue<Network6>(this, record, from);
}

SNetwork6& SNetwork6::id(kx::addr6_id address, kx::u32_id length) {
    ValueMember value(mbr_type_generic(sizeof(Network6)));
    field(slotField(this, createNetwork6Binder(value.m, address, length)));
    return *this;
}

// --- SAS ---

SAS::SAS() {}

void SAS::realize(SlotMaster* master) {
    // A four-byte number allocated with neither construction nor destruction asked of the master.
    allocateKeyed(this, master, sizeof(unsigned int), false, false);
}

IConvertor* SAS::createConvertor() {
    return asNumberConvertor();
}

void SAS::ctor(void* record) {
    valueAt<unsigned int>(this, record) = 0;
}

// --- SCommunity ---

namespace {

// The named values shown by the community convertor. The entry with a null name ends the list.
MapEntry const WELL_KNOWN_COMMUNITIES[] = {
    {0xFFFFFF01u, "no export"},
    {0xFFFFFF02u, "no advertise"},
    {0xFFFFFF03u, "local as"},
    {0, nullptr},
};

} // namespace

SCommunity::SCommunity() {
    // setValues takes the holder over. A "values" key read by setup would replace it.
    setValues(cenum(WELL_KNOWN_COMMUNITIES));
}

IConvertor* SCommunity::createConvertor() {
    // Without a holder the convertor gets no names and shows every value in number form.
    return asColonNumberConvertor(values() ? values()->getEnum() : nullptr);
}

// --- SMACAddress ---

SMACAddress::SMACAddress() : m_def(0), m_zeroInvalid(false) {}

// "randomdef" and "def" both write m_def, so the later one in the node wins. For example randomdef
// 1 followed by def 5 gives six bytes of 5.
void SMACAddress::setup(JSNode* node) {
    ATextSlot::setup(node);
    eachKey(node, [this](char const* key, JSNode* child) {
        unsigned int k;
        if (keyIs(key, "id") && typedKey(child, KEY_RAW, k))
            id(kx::raw_id(k));
        else if (keyIs(key, "zeroinvalid"))
            m_zeroInvalid = child->getU32(0) != 0;
        else if (keyIs(key, "randomdef")) {
            if (child->getU32(0) != 0)
                randomDefault();
        } else if (keyIs(key, "def"))
            def(static_cast<unsigned char>(child->getU32(0)));
    });
}

void SMACAddress::realize(SlotMaster* master) {
    // Constructed and destroyed because the Bytes vector owns heap storage.
    allocateKeyed(this, master, sizeof(Bytes), true, true);
}

member SMACAddress::getMbr() {
    return valueMember(this, mbr_type_Raw());
}

IConvertor* SMACAddress::createConvertor() {
    return macAddressConvertor(!m_zeroInvalid);
}

IFilterFactory* SMACAddress::createFilterFor(IEnum*) {
    SlotMember value(this);
    return macAddressFilterFactory(value.m);
}

void SMACAddress::ctor(void* record) {
    Bytes* value = new (valueIn(record)) Bytes();
    // A fixed default repeats its byte six times, e.g. def 0xAA gives AA:AA:AA:AA:AA:AA.
    if (m_def != RANDOM_DEFAULT) {
        value->assign(MAC_BYTES, static_cast<unsigned char>(m_def));
        return;
    }
    // Random default: the first byte marks a locally administered unicast address. Each other byte
    // is rand() scaled from [0, 1) to 0..255, e.g. half of RAND_MAX gives about 128.
    value->assign(MAC_BYTES, 0);
    (*value)[0] = LOCAL_MAC_PREFIX;
    // rand() scaled to a byte over the library's whole range.
    for (unsigned int i = 1; i < MAC_BYTES; ++i)
        (*value)[i] = static_cast<unsigned char>(rand() / (RAND_MAX + 1.0) * 256.0);
}

void SMACAddress::dtor(void* record) {
    valueAt<Bytes>(this, record).~Bytes();
}

unsigned long long SMACAddress::heldBytes(void* record) {
    return ::heldBytes(valueAt<Bytes>(this, record));
}

void SMACAddress::copy(void* record, void const* from) {
    copyValue<Bytes>(this, record, from);
}

SMACAddress& SMACAddress::id(kx::raw_id key) {
    ValueMember value(mbr_type_Raw());
    field(slotField(this, createMacElement(value.m, key)));
    return *this;
}

SMACAddress& SMACAddress::def(unsigned char byte) {
    m_def = byte;
    return *this;
}

SMACAddress& SMACAddress::randomDefault() {
    m_def = RANDOM_DEFAULT;
    return *this;
}

// --- SMACNetwork ---

void SMACNetwork::setup(JSNode* node) {
    ATextSlot::setup(node);
    // Takes no keys of its own besides the pair. Other members are ignored.
    KeyPair keys = pairKeys(node, "maskid", [](char const*, JSNode*) {});
    unsigned int address, mask;
    // Both "id" and "maskid" must be raw-typed for the address and mask to be bound.
    if (keys.read(KEY_RAW, KEY_RAW, address, mask))
        id(kx::raw_id(address), kx::raw_id(mask));
}

void SMACNetwork::realize(SlotMaster* master) {
    allocateKeyed(this, master, sizeof(RawPair), true, true);
}

member SMACNetwork::getMbr() {
    return valueMember(this, mbr_type_of<RawPair>());
}

IConvertor* SMACNetwork::createConvertor() {
    return macAddressMaskConvertor();
}

IFilterFactory* SMACNetwork::createFilterFor(IEnum*) {
    // The filter reads the address, the first member of the pair.
    member address = valueMember(this, mbr_type_Raw());
    IFilterFactory* made = macAddressFilterFactory(address);
    destroy(address);
    return made;
}

void SMACNetwork::ctor(void* record) {
    new (valueIn(record)) RawPair();
}

void SMACNetwork::dtor(void* record) {
    valueAt<RawPair>(this, record).~RawPair();
}

unsigned long long SMACNetwork::heldBytes(void* record) {
    return ::heldBytes(valueAt<RawPair>(this, record));
}

void SMACNetwork::copy(void* record, void const* from) {
    copyValue<RawPair>(this, record, from);
}

SMACNetwork& SMACNetwork::id(kx::raw_id address, kx::raw_id mask) {
    ValueMember value(mbr_type_generic(sizeof(RawPair)));
    field(slotField(this, createMacNetworkElement(value.m, address, mask)));
    return *this;
}

// --- SAddress ---

namespace {

struct FormLetter {
    char letter;
    unsigned int form;
};

// Each letter of "allow" adds its form bit. 'D' adds none but counts as a known letter.
FormLetter const FORM_LETTERS[] = {
    {'4', FORM_IPV4},   {'6', FORM_IPV6},  {'v', FORM_TABLE},    {'t', FORM_TEXT},
    {'/', FORM_PREFIX}, {'i', FORM_IFACE}, {'R', FORM_RESOLVED}, {'D', 0},
};

} // namespace

SAddress::SAddress() : m_resolve(false), m_forms(0) {}

void SAddress::setup(JSNode* node) {
    ATextSlot::setup(node);
    eachKey(node, [this](char const* key, JSNode* child) {
        unsigned int k;
        if (keyIs(key, "id") && typedKey(child, KEY_MESSAGE, k))
            id(kx::message_id(k));
        else if (keyIs(key, "allow") && child->type == JSNode::STRING)
            allow(child->value.text);
        else if (keyIs(key, "resolvaddr"))
            m_resolve = child->getU32(0) != 0;
    });
}

void SAddress::realize(SlotMaster* master) {
    // Without an "id" the slot is bound to NO_KEY, so an address slot always has a field.
    if (!getField())
        bind(NO_KEY);
    // Always destroyed: the device may send a host text whatever the forms.
    allocateKeyed(this, master, sizeof(AddressValue), true, true);
}

member SAddress::getMbr() {
    return valueMember(this, mbr_type_of<AddressValue>());
}

IConvertor* SAddress::createConvertor() {
    // The interface and routing-table names are fetched only when the forms allow them. Otherwise
    // the convertor gets null for each.
    return addressConvertor(m_forms, (m_forms & FORM_IFACE) ? addressInterfaces() : nullptr,
                            (m_forms & FORM_TABLE) ? routingTables() : nullptr);
}

IFilterFactory* SAddress::createFilterFor(IEnum*) {
    IEnum* interfaces = (m_forms & FORM_IFACE) ? addressInterfaces() : nullptr;
    IEnum* tables = (m_forms & FORM_TABLE) ? routingTables() : nullptr;
    SlotMember value(this);
    // The filter's own convertor also accepts prefixes, so a filter text may name a whole network.
    // The slot's editor keeps only its allowed forms.
    return addressFilterFactory(value.m, hardField(this),
                                addressConvertor(m_forms | FORM_PREFIX, interfaces, tables),
                                interfaces, tables);
}

IView* SAddress::createView(void* record, bool ro) {
    if (hasFlag(SLOT_NONPUBLIC))
        return nullptr;
    // With "resolvaddr" set, an editable field becomes an address field over the value's first
    // four bytes, even when optional.
    if (m_resolve && !readOnly() && !ro)
        return fieldIPAddressView(getTitle(), static_cast<unsigned int*>(valueIn(record)),
                                  getConvertor());
    return ATextSlot::createView(record, ro);
}

void SAddress::ctor(void* record) {
    new (valueIn(record)) AddressValue();
}

void SAddress::dtor(void* record) {
    valueAt<AddressValue>(this, record).~AddressValue();
}

unsigned long long SAddress::heldBytes(void* record) {
    return ::heldBytes(valueAt<AddressValue>(this, record));
}

void SAddress::copy(void* record, void const* from) {
    copyValue<AddressValue>(this, record, from);
}

SAddress& SAddress::id(kx::message_id key) {
    bind(key);
    return *this;
}

void SAddress::bind(unsigned int key) {
    ValueMember value(mbr_type_generic(sizeof(AddressValue)));
    field(slotField(this, createAddressElement(value.m, key)));
}

SAddress& SAddress::allow(char const* letters) {
    // Null or empty letters add nothing. For example "46" gives FORM_IPV4 | FORM_IPV6. An unknown
    // letter is logged and asserted on, and the remaining letters are still read.
    for (char const* c = letters; c && *c; ++c) {
        bool known = false;
        for (FormLetter const& f : FORM_LETTERS)
            if (f.letter == *c) {
                m_forms |= f.form;
                known = true;
            }
        if (!known) {
            logStream << "ERROR: unknown flag in saddress allow" << endl;
            DESCRIPTOR_ASSERT();
        }
    }
    return *this;
}

// --- builders and keywords ---

SIPAddress* sipAddress(char const* name) {
    // Each builder makes a heap slot that its caller owns. A null name leaves the slot unnamed.
    return named(new SIPAddress, name);
}
SIP6Address* sip6Address(char const* name) {
    return named(new SIP6Address, name);
}
SIP6ZonedAddress* sip6ZonedAddress(char const* name) {
    return named(new SIP6ZonedAddress, name);
}
SNetmask* snetmask(char const* name) {
    return named(new SNetmask, name);
}
SIPAddressAndPort* sipAddressAndPort(char const* name) {
    return named(new SIPAddressAndPort, name);
}
SNetwork* snetwork(char const* name) {
    return named(new SNetwork, name);
}
SNetwork6* snetwork6(char const* name) {
    return named(new SNetwork6, name);
}
SAS* sas(char const* name) {
    return named(new SAS, name);
}
SCommunity* scommunity(char const* name) {
    return named(new SCommunity, name);
}
SMACAddress* smacAddress(char const* name) {
    return named(new SMACAddress, name);
}
SMACNetwork* smacNetwork(char const* name) {
    return named(new SMACNetwork, name);
}
SAddress* saddress(char const* name) {
    return named(new SAddress, name);
}

Slot* ipAddressFromNode(JSNode* node) {
    return fromNode(new SIPAddress, node);
}
Slot* ip6AddressFromNode(JSNode* node) {
    // An "ifaceid" member selects the zoned slot. Otherwise the plain IPv6 address slot is made.
    if (node && node->child("ifaceid"))
        return fromNode(new SIP6ZonedAddress, node);
    return fromNode(new SIP6Address, node);
}
Slot* netmaskFromNode(JSNode* node) {
    return fromNode(new SNetmask, node);
}
Slot* ipAddressAndPortFromNode(JSNode* node) {
    return fromNode(new SIPAddressAndPort, node);
}
Slot* networkFromNode(JSNode* node) {
    return fromNode(new SNetwork, node);
}
Slot* network6FromNode(JSNode* node) {
    return fromNode(new SNetwork6, node);
}
Slot* asFromNode(JSNode* node) {
    return fromNode(new SAS, node);
}
Slot* communityFromNode(JSNode* node) {
    return fromNode(new SCommunity, node);
}
Slot* macAddressFromNode(JSNode* node) {
    return fromNode(new SMACAddress, node);
}
Slot* macNetworkFromNode(JSNode* node) {
    return fromNode(new SMACNetwork, node);
}
Slot* addressFromNode(JSNode* node) {
    return fromNode(new SAddress, node);
}
