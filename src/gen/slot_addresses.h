// Address slots: the network identities of an object's record. IPv4 and
// IPv6 addresses (the IPv6 one with or without an interface zone),
// netmasks, address-and-port pairs, IPv4 and IPv6 networks (the IPv4 one
// also as an address range), AS numbers, communities, MAC addresses with
// and without a mask, and the general address record with its optional
// prefix length, interface, routing table and host text. Each is built
// from a descriptor node or by a builder and bound to its key or keys; the
// interface and routing-table names come from the device's tables.
#pragma once

#include "base/keys.h"
#include "gen/slot.h"
#include "gen/slot_numbers.h"
#include "gen/slot_ranges.h"

class SIPAddress : public ATextSlot {
public:
    SIPAddress();
    // The text-slot keys, then "id" (u), "zeroinvalid" and "def".
    void setup(JSNode* node);
    void realize(SlotMaster* master) override;
    member getMbr() override;
    IConvertor* createConvertor() override;
    IFilterFactory* createFilterFor(IEnum* names) override;
    using ATextSlot::createView;
    // Editable: the address editor (inside the optional view when "opt").
    IView* createView(void* record, bool readOnly) override;
    unsigned int getFieldWidth() override { return 8; }
    void ctor(void* record) override;
    void copy(void* record, void const* from) override;
    SIPAddress& id(kx::be32_id key);
    unsigned int def() const { return m_def; }
    bool zeroAllowed() const { return m_zeroAllowed; }

private:
    unsigned int m_def;
    bool m_zeroAllowed;
};

class SIP6Address : public ATextSlot {
public:
    SIP6Address();
    // The text-slot keys, then "id" (a), "zeroinvalid" and "allowipv4".
    void setup(JSNode* node);
    void realize(SlotMaster* master) override;
    member getMbr() override;
    IConvertor* createConvertor() override;
    IFilterFactory* createFilterFor(IEnum* names) override;
    unsigned int getFieldWidth() override { return 12; }
    void ctor(void* record) override;
    void copy(void* record, void const* from) override;
    SIP6Address& id(kx::addr6_id key);

private:
    bool m_zeroAllowed;
    bool m_ipv4Allowed;
};

// An IPv6 address with the interface it is reached through, shown as the
// address, "%" and the interface's name.
class SIP6ZonedAddress : public ATextSlot {
public:
    SIP6ZonedAddress();
    // The text-slot keys, then "id" (a) with "ifaceid" (u), "zeroinvalid".
    void setup(JSNode* node);
    void realize(SlotMaster* master) override;
    member getMbr() override;
    IConvertor* createConvertor() override;
    unsigned int getFieldWidth() override { return 15; }
    void ctor(void* record) override;
    void copy(void* record, void const* from) override;
    SIP6ZonedAddress& id(kx::addr6_id key, kx::u32_id zone);

private:
    bool m_zeroAllowed;
};

class SNetmask : public ATextSlot {
public:
    SNetmask();
    // The text-slot keys, then "id" (u) and "def".
    void setup(JSNode* node);
    void realize(SlotMaster* master) override;
    member getMbr() override;
    IConvertor* createConvertor() override;
    unsigned int getFieldWidth() override { return 5; }
    void ctor(void* record) override;
    void copy(void* record, void const* from) override;
    SNetmask& id(kx::be32_id key);

private:
    unsigned int m_def;
};

// An address and a port in one column; the table also filters the port on
// its own ("/Port").
class SIPAddressAndPort : public ATextSlot {
public:
    SIPAddressAndPort();
    // The text-slot keys, then "id" with "portid" (u), "def" and "defport".
    void setup(JSNode* node);
    void realize(SlotMaster* master) override;
    member getMbr() override;
    IConvertor* createConvertor() override;
    IFilterFactory* createFilterFor(IEnum* names) override;
    using ATextSlot::createView;
    // Always the read-only box: the pair's text reads back into nothing.
    IView* createView(void* record, bool readOnly) override;
    void addColumn(ITablePane* pane) override;
    unsigned int getFieldWidth() override { return 11; }
    void ctor(void* record) override;
    void copy(void* record, void const* from) override;
    SIPAddressAndPort& id(kx::be32_id address, kx::u32_id port);

private:
    unsigned int m_def;
    unsigned int m_defPort;
};

// An IPv4 network (address and mask), or in range mode an address range
// (first and last address).
class SNetwork : public ATextSlot {
public:
    SNetwork();
    // The text-slot keys, then "id" with "maskid" (u), "zeroinvalid",
    // "hostnonzero", "range", "def" and "defmask".
    void setup(JSNode* node);
    void realize(SlotMaster* master) override;
    member getMbr() override;
    IConvertor* createConvertor() override;
    IFilterFactory* createFilterFor(IEnum* names) override;
    using ATextSlot::createView;
    // In range mode, editable and not optional: the address editor.
    IView* createView(void* record, bool readOnly) override;
    unsigned int getFieldWidth() override { return m_range ? 10 : 5; }
    void ctor(void* record) override;
    void copy(void* record, void const* from) override;
    SNetwork& id(kx::be32_id address, kx::be32_id mask);
    bool rangeMode() const { return m_range; }

private:
    bool m_zeroAllowed;
    bool m_hostBitsZero;
    bool m_range;
    unsigned int m_def;
    unsigned int m_defMask;
};

class SNetwork6 : public ATextSlot {
public:
    SNetwork6();
    // The text-slot keys, then "id" (a) with "maskid" (u), "zeroinvalid",
    // "hostnonzero" and "deflen".
    void setup(JSNode* node);
    void realize(SlotMaster* master) override;
    member getMbr() override;
    IConvertor* createConvertor() override;
    IFilterFactory* createFilterFor(IEnum* names) override;
    unsigned int getFieldWidth() override { return 16; }
    void ctor(void* record) override;
    void copy(void* record, void const* from) override;
    SNetwork6& id(kx::addr6_id address, kx::u32_id length);

private:
    bool m_zeroAllowed;
    bool m_hostBitsZero;
    unsigned int m_defLength;
};

// An AS number: a number typed plain or as "high.low"; a new value is 0
// whatever the number default, also as a list element.
class SAS : public SNumber {
public:
    SAS();
    void realize(SlotMaster* master) override;
    IConvertor* createConvertor() override;
    void ctor(void* record) override;
};

// A community ("AS:number"), the well-known ones by name.
class SCommunity : public SNumberRange {
public:
    SCommunity();
    IConvertor* createConvertor() override;
};

class SMACAddress : public ATextSlot {
public:
    SMACAddress();
    // The text-slot keys, then "id" (r), "zeroinvalid", "randomdef" and
    // "def", in node order.
    void setup(JSNode* node);
    void realize(SlotMaster* master) override;
    member getMbr() override;
    IConvertor* createConvertor() override;
    IFilterFactory* createFilterFor(IEnum* names) override;
    unsigned int getFieldWidth() override { return 9; }
    // Six copies of the default byte, or a random locally administered
    // unicast address.
    void ctor(void* record) override;
    void dtor(void* record) override;
    unsigned long long heldBytes(void* record) override;
    void copy(void* record, void const* from) override;
    SMACAddress& id(kx::raw_id key);
    SMACAddress& def(unsigned char byte);
    SMACAddress& randomDefault();
    int defaultByte() const { return m_def; }

private:
    int m_def; // -1: random
    bool m_zeroInvalid;
};

class SMACNetwork : public ATextSlot {
public:
    SMACNetwork() {}
    // The text-slot keys, then "id" with "maskid" (r).
    void setup(JSNode* node);
    void realize(SlotMaster* master) override;
    member getMbr() override;
    IConvertor* createConvertor() override;
    IFilterFactory* createFilterFor(IEnum* names) override;
    unsigned int getFieldWidth() override { return 15; }
    void ctor(void* record) override;
    void dtor(void* record) override;
    unsigned long long heldBytes(void* record) override;
    void copy(void* record, void const* from) override;
    SMACNetwork& id(kx::raw_id address, kx::raw_id mask);
};

// The letters of the address record's allowed forms.
enum AddressForm : unsigned int {
    FORM_IPV4 = 0x01,     // '4'
    FORM_IPV6 = 0x02,     // '6'
    FORM_TABLE = 0x04,    // 'v': "@table"
    FORM_TEXT = 0x08,     // 't': a host text
    FORM_PREFIX = 0x10,   // '/': "/length"
    FORM_IFACE = 0x20,    // 'i': "%interface"
    FORM_RESOLVED = 0x40, // 'R': a host text that is resolved
};

// An IPv4 or IPv6 address with the optional parts the allowed forms name.
// Without a key of its own the record's fields go straight into the
// object's message.
class SAddress : public ATextSlot {
public:
    SAddress();
    // The text-slot keys, then "id" (m), "allow" and "resolvaddr".
    void setup(JSNode* node);
    // Binds the object's own message when no key was given.
    void realize(SlotMaster* master) override;
    member getMbr() override;
    IConvertor* createConvertor() override;
    IFilterFactory* createFilterFor(IEnum* names) override;
    using ATextSlot::createView;
    // Editable and resolving host names: the address editor.
    IView* createView(void* record, bool readOnly) override;
    unsigned int getFieldWidth() override { return 15; }
    void ctor(void* record) override;
    void dtor(void* record) override;
    unsigned long long heldBytes(void* record) override;
    void copy(void* record, void const* from) override;
    SAddress& id(kx::message_id key);
    // ORs the letters' forms in; an unknown letter is a descriptor error.
    SAddress& allow(char const* letters);
    unsigned int forms() const { return m_forms; }
    bool resolves() const { return m_resolve; }

private:
    void bind(unsigned int key);
    bool m_resolve;
    unsigned int m_forms;
};

SIPAddress* sipAddress(char const* name);
SIP6Address* sip6Address(char const* name);
SIP6ZonedAddress* sip6ZonedAddress(char const* name);
SNetmask* snetmask(char const* name);
SIPAddressAndPort* sipAddressAndPort(char const* name);
SNetwork* snetwork(char const* name);
SNetwork6* snetwork6(char const* name);
SAS* sas(char const* name);
SCommunity* scommunity(char const* name);
SMACAddress* smacAddress(char const* name);
SMACNetwork* smacNetwork(char const* name);
SAddress* saddress(char const* name);

// The keywords' descriptor constructors.
Slot* ipAddressFromNode(JSNode* node);
// "ip6addr": zoned when the node has "ifaceid".
Slot* ip6AddressFromNode(JSNode* node);
Slot* netmaskFromNode(JSNode* node);
Slot* ipAddressAndPortFromNode(JSNode* node);
Slot* networkFromNode(JSNode* node);
Slot* network6FromNode(JSNode* node);
Slot* asFromNode(JSNode* node);
Slot* communityFromNode(JSNode* node);
Slot* macAddressFromNode(JSNode* node);
Slot* macNetworkFromNode(JSNode* node);
Slot* addressFromNode(JSNode* node);
