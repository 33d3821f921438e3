// Multi-value slots: a value that is a list of elements, one element
// described by an element slot (a number, an address, a text, a tuple of
// slots). The list shows as one text in tables ("a, b, c"), is edited in a
// form as a column of element editors with "Add new value" and "Remove
// value", filters tables by element, and is stored in typed array keys or,
// for the generic kind, as an array of nested messages whose fields the
// element's own slots write.
//
// AMulti is the base and the generic kind ("multi"): its elements are
// records that the element slot lays out, kept one after another in a byte
// vector. The other kinds keep the vectors their array keys carry and give
// the accessor that walks them.
#pragma once

#include "base/address.h"
#include "base/keys.h"
#include "data/field_values.h"
#include "gen/element_layout.h"
#include "gen/slot.h"

class STuple;

class AMulti : public ATextSlot {
public:
    AMulti();
    // Deletes the element slot and the layout, releases the accessor.
    ~AMulti() override;

    IAccessor* accessor() override { return m_accessor; }
    // The accessor the kind makes; null for lists of records.
    virtual IAccessor* createAccessor() { return nullptr; }
    // The member of a value inside one element; empty unless a kind has one.
    virtual member elementMember();
    // The member of the default-shown byte after the list; empty unless a
    // kind has one.
    virtual member getOptMbr();
    AMulti* asMulti() override { return this; }
    // How far into a record the list's value reaches (the list editor's
    // buffer covers that much).
    virtual unsigned int recordExtent() { return offset() + valueSize(); }

    // Allocates the list of element records, lays the element out and makes
    // the accessor over its layout.
    void realize(SlotMaster* master) override;
    void dropCache() override;
    member getMbr() override;
    // The elements' texts joined by ", ".
    IConvertor* createConvertor() override;
    // A row matches when one element matches the element's filter.
    IFilterFactory* createFilterFor(IEnum* names) override;
    using ATextSlot::createView;
    // The list editor: element views made by the element slot; read-only
    // without limits or buttons.
    IView* createView(void* record, bool readOnly) override;
    // The list is a vector of element bytes.
    void ctor(void* record) override;
    void dtor(void* record) override;
    unsigned long long heldBytes(void* record) override;
    // Element by element through the accessor.
    void copy(void* record, void const* from) override;
    // The element slot for the empty name; null for any other.
    Slot* lookupSlot(char const* name) override;
    // The element's answer.
    bool kindSecretWithin(unsigned int depth) override;
    // A list of records: the element's secrets, within the list's key; a
    // list of values whose element carries a secret: the list's own key.
    void registerKindSecrets(unsigned int container, unsigned int depth) override;

    // Sets the element accessor (one reference; the old one is released).
    void accessor(IAccessor* accessor);
    // Takes over the element slot (replacing one given before).
    void element(Slot* slot);
    Slot* element() const { return m_element; }
    // A slot whose cache goes with this one's (not owned).
    void addSubSlot(Slot* slot) { m_subSlots.push_back(slot); }
    // The elements are a 32-bit value followed by a negation byte (the
    // tristate lists): an element slot whose own value ends before that
    // byte is shown with "!" in front when negated, and edited behind a
    // "Not" toggle.
    void marksNegation(bool on) { m_marksNegation = on; }
    // Whether the list, not the element slot, shows the negation byte.
    bool showsNegation() const;

    // The nested-message list: plain; with a presence key (optional); optional.
    AMulti& id(kx::message_array_id key);
    AMulti& id(kx::message_array_id key, kx::bool_id presence);
    AMulti& optID(kx::message_array_id key);

    // The text-slot keys, then "min", "max", "hideonempty", "showdef" and
    // the element slot from the first entry of "c".
    void setup(JSNode* node);

    unsigned int minCount() const { return m_min; }
    unsigned int maxCount() const { return m_max; }
    bool hideOnEmpty() const { return m_hideOnEmpty; }
    bool showDefault() const { return m_showDefault; }
    void setLimits(unsigned int min, unsigned int max) {
        m_min = min;
        m_max = max;
    }
    // The element layout, once realized with an element slot.
    ElementLayout const* layout() const { return m_layout; }
    // The element slot's value does not fit the elements the accessor
    // walks: the list is packed but neither shown nor filtered.
    bool broken() const { return m_broken; }

protected:
    // The member type an element that needs construction must have to be
    // one element of the kind's list; null: only plain elements fit.
    virtual member_type* managedElementType() { return nullptr; }
    // After the kind allocated its value: registers the key, lays the
    // element out and makes the accessor (the kind's, else the record list
    // over the layout). False when the list cannot work (logged).
    bool layOut(SlotMaster* master, bool withKey = true);

private:
    IAccessor* m_accessor;
    Slot* m_element;
    unsigned int m_min;
    unsigned int m_max;
    bool m_hideOnEmpty;
    bool m_showDefault;
    // Whether the element is one value that marks its negation in the
    // byte where this list keeps it (a tristate in a tristate list).
    bool marksWithList();
    bool elementFits();
    vector<Slot*> m_subSlots;
    ElementLayout* m_layout;
    bool m_recordList;
    bool m_broken;
    bool m_marksNegation;
};

// The binder of a list of records as an array of nested messages: each
// element's member fields are packed into one message. Without a presence
// key an optional empty list lists its key for clearing; with one, the bool
// says whether the list is set.
IField* createNestedListBinder(AMulti* slot, kx::message_array_id key, kx::bool_id presence,
                               bool optional);

// A list of u32 numbers; with "showdef" a byte after the list says whether
// the list is the object's own (1) or the device's default (2).
class SMultiNumber : public AMulti {
public:
    SMultiNumber();
    // Allocates the list (and the byte), sets the element's default as the
    // accessor's when none is set, lays the element out.
    void realize(SlotMaster* master) override;
    IAccessor* createAccessor() override;
    // The number family's element member: one generic byte at position 8.
    member elementMember() override;
    member getMbr() override;
    member getOptMbr() override;
    // The default count of copies of the element's default value.
    void ctor(void* record) override;
    void dtor(void* record) override;
    unsigned long long heldBytes(void* record) override;
    void copy(void* record, void const* from) override;

    SMultiNumber& id(kx::u32_array_id key);
    SMultiNumber& optID(kx::u32_array_id key);
    SMultiNumber& optID(kx::bool_id presence, kx::u32_array_id key);
    SMultiNumber& id(kx::bool_array_id key);
    void setDefaultCount(unsigned int count) { m_defaultCount = count; }

    // The multi keys, then "id" (U or B), "optid", "opt" and "defsize";
    // false when no id was bound.
    bool setupNumbers(JSNode* node);

protected:
    // The element's default: its record constructor on a zeroed scratch.
    unsigned int elementDefault();

private:
    void bindNumbers(unsigned int key, unsigned int presence, bool optional);
    unsigned int m_defaultCount;
};

// IPv4 addresses in network order, under one u32 array key.
class SMultiIPAddress : public SMultiNumber {
public:
    SMultiIPAddress& id(kx::be32_array_id key);
};

// The kinds that keep two u32 lists side by side (lows and highs,
// addresses and masks), walked as pairs.
class SMultiNumberRange : public AMulti {
public:
    SMultiNumberRange() {}
    void realize(SlotMaster* master) override;
    member getMbr() override;
    void ctor(void* record) override;
    void dtor(void* record) override;
    unsigned long long heldBytes(void* record) override;
    void copy(void* record, void const* from) override;
    SMultiNumberRange& id(kx::u32_array_id key);
    SMultiNumberRange& id(kx::u32_array_id low, kx::u32_array_id high);
    SMultiNumberRange& optID(kx::bool_id presence, kx::u32_array_id low, kx::u32_array_id high);
};

class SMultiNetwork : public SMultiNumberRange {
public:
    SMultiNetwork& id(kx::be32_array_id key);
    SMultiNetwork& id(kx::be32_array_id address, kx::be32_array_id mask);
    SMultiNetwork& optID(kx::bool_id presence, kx::be32_array_id address, kx::be32_array_id mask);
};

// A list of a value type kept as one vector (IPv6 addresses, IPv6
// networks, 64-bit numbers, texts, raw byte strings) or as a pair of
// vectors (MAC addresses and masks, plain and negated numbers).
template <class V> class SListOf : public AMulti {
public:
    void realize(SlotMaster* master) override;
    member getMbr() override;
    void ctor(void* record) override;
    void dtor(void* record) override;
    unsigned long long heldBytes(void* record) override;
    void copy(void* record, void const* from) override;

protected:
    // The kind's own accessor, set when realized without one; null: none.
    virtual IAccessor* ownAccessor() { return nullptr; }
};

class SMultiIP6Address : public SListOf<vector<IP6Address>> {
public:
    SMultiIP6Address& id(kx::addr6_array_id key);

protected:
    IAccessor* ownAccessor() override;
};

class SMultiNetwork6 : public SListOf<vector<Network6>> {
public:
    SMultiNetwork6& id(kx::addr6_array_id address, kx::u32_array_id length);
    SMultiNetwork6& optID(kx::bool_id presence, kx::addr6_array_id address,
                          kx::u32_array_id length);

protected:
    IAccessor* ownAccessor() override;
};

class SMultiMACNetwork : public SListOf<RawListPair> {
public:
    SMultiMACNetwork& id(kx::raw_array_id address, kx::raw_array_id mask);
    SMultiMACNetwork& optID(kx::bool_id presence, kx::raw_array_id address, kx::raw_array_id mask);

protected:
    IAccessor* ownAccessor() override;
    member_type* managedElementType() override;
};

class SMultiBigNumber : public SListOf<vector<unsigned long long>> {
public:
    SMultiBigNumber& id(kx::u64_array_id key);

protected:
    IAccessor* ownAccessor() override;
};

// Numbers in two lists, the plain ("id") and the negated ("oid"); the
// elements are first all plain, then all negated.
class SMultiTristateArray : public SListOf<NumberRangeList> {
public:
    SMultiTristateArray() { marksNegation(true); }
    SMultiTristateArray& id(kx::u32_array_id plain, kx::u32_array_id negated);

protected:
    IAccessor* ownAccessor() override;
};

class SMultiString : public SListOf<vector<string>> {
public:
    bool holdsTextList() override { return true; }
    SMultiString& id(kx::string_array_id key);
    SMultiString& optID(kx::bool_id presence, kx::string_array_id key);
    SMultiString& optID(kx::string_array_id key);

protected:
    IAccessor* ownAccessor() override;
    member_type* managedElementType() override;
};

class SMultiRaw : public SListOf<vector<vector<unsigned char>>> {
public:
    SMultiRaw& id(kx::raw_array_id key);

protected:
    IAccessor* ownAccessor() override;
    member_type* managedElementType() override;
};

// Bits of a value word (and a mask word): "multibits" lists the bits set
// in the value; "multitristate" every bit set in either, negated where only
// the mask has it.
class SMultiTristate : public AMulti {
public:
    SMultiTristate();
    void realize(SlotMaster* master) override;
    member getMbr() override;
    void ctor(void*) override {}
    void dtor(void*) override {}
    // Both words, so that no bit is lost.
    void copy(void* record, void const* from) override;
    SMultiTristate& id(kx::u32_id value);
    SMultiTristate& id(kx::u32_id value, kx::u32_id mask);
    SMultiTristate& optID(kx::bool_id presence, kx::u32_id value, kx::u32_id mask);
};

// Two lists joined element by element into a list of pairs: each list is
// a list slot of the record with its own key; the tuple shows element i as
// both lists' element i side by side.
class SMultiTuple : public AMulti {
public:
    SMultiTuple();
    ~SMultiTuple() override;
    // Hands both lists to the type and joins their elements; allocates
    // nothing itself.
    void realize(SlotMaster* master) override;
    void dropCache() override;
    IAccessor* createAccessor() override;
    bool needsId() override { return false; }
    // The type never constructs the tuple (it allocates nothing): these
    // make and free both lists in a buffer of the list editor.
    void ctor(void* record) override;
    void dtor(void* record) override;
    unsigned long long heldBytes(void* record) override;
    unsigned int recordExtent() override;
    // The member lists copy their own values.
    void copy(void*, void const*) override {}
    // Appends a member list (taken over).
    using AMulti::add;
    SMultiTuple& add(AMulti& list);
    SMultiTuple& sep(char const* text);
    vector<AMulti*> const& lists() const { return m_lists; }
    // Either list's answer.
    bool kindSecretWithin(unsigned int depth) override;
    // Each list's keys, in the record that holds them both.
    void registerKindSecrets(unsigned int container, unsigned int depth) override;

    // The multi keys, then the lists of "c" and "sep"; false unless there
    // are two lists.
    bool setupTuple(JSNode* node);

private:
    STuple* m_tuple;
    vector<AMulti*> m_lists;
    bool m_handedOver;
};

// The builders: a new slot, named when the name is not null, with the
// accessor the kind walks its list with where it sets one at once.
AMulti* smulti(char const* name);
SMultiNumber* smultiNumber(char const* name);
SMultiIPAddress* smultiIPAddress(char const* name);
SMultiNumberRange* smultiNumberRange(char const* name);
SMultiNetwork* smultiNetwork(char const* name);
SMultiIP6Address* smultiIP6Address(char const* name);
SMultiNetwork6* smultiNetwork6(char const* name);
SMultiMACNetwork* smultiMACNetwork(char const* name);
SMultiBigNumber* smultiBigNumber(char const* name);
SMultiTristate* smultiBits(char const* name);
SMultiTristate* smultiTristate(char const* name);
SMultiTristateArray* smultiTristateArray(char const* name);
SMultiString* smultiString(char const* name);
SMultiRaw* smultiRaw(char const* name);
SMultiTuple* smultiTuple(char const* name);

// The keywords' descriptor constructors. A list that cannot work as built
// (no element, no key its kind needs, a tuple of other than two lists) is
// left out with an "ASSERT in " line: null.
Slot* multiFromNode(JSNode* node);
Slot* multiNumberFromNode(JSNode* node);
Slot* multiIPAddressFromNode(JSNode* node);
Slot* multiNumberRangeFromNode(JSNode* node);
Slot* multiNetworkFromNode(JSNode* node);
Slot* multiIP6AddressFromNode(JSNode* node);
Slot* multiNetwork6FromNode(JSNode* node);
Slot* multiMACNetworkFromNode(JSNode* node);
Slot* multiBigNumberFromNode(JSNode* node);
Slot* multiBitsFromNode(JSNode* node);
Slot* multiTristateFromNode(JSNode* node);
Slot* multiTristateArrayFromNode(JSNode* node);
Slot* multiStringFromNode(JSNode* node);
Slot* multiRawFromNode(JSNode* node);
Slot* multiTupleFromNode(JSNode* node);

// The most elements a descriptor may ask new records to start with.
unsigned int const MAX_DEFAULT_COUNT = 4096;

// A list that cannot work as built: the "ASSERT in " line, the slot is
// deleted and left out (null).
Slot* refused(Slot* slot, char const* why);

// The number-list keys over a slot of the number family: the slot, or null
// when refused (no element, "defsize" above MAX_DEFAULT_COUNT, no U or B
// "id"). An address list stores its numbers plainly.
Slot* numberListFromNode(SMultiNumber* slot, JSNode* node, bool plainAddresses);
