// The connect window's list types (see connect_lists.h): built slot by
// slot with the descriptor builders, named, resolved, and ready to make
// their containers.
#include "app/connect_lists.h"

#include "base/keys.h"
#include "data/filtered_map.h"
#include "data/map_enum.h"
#include "data/object_map.h"
#include "gen/container_map.h"
#include "gen/enum_holder.h"
#include "gen/jsparser.h"
#include "gen/predicate.h"
#include "gen/predicate_kinds.h"
#include "gen/slot_addresses.h"
#include "gen/slot_command.h"
#include "gen/slot_enums.h"
#include "gen/slot_filter.h"
#include "gen/slot_flags.h"
#include "gen/slot_multi.h"
#include "gen/slot_numbers.h"
#include "gen/slot_texts.h"
#include "gen/slot_times.h"

#include <string.h>

namespace {

unsigned int const END = 0xFFFFFFFFu;
unsigned int const GROUPS_PATH[] = {0, 2, END};
char const* const TYPE_NAMES[] = {"IPv4 only", "IPv6 only", nullptr};
// The discovery handler's refresh.
unsigned int const DISCOVERY_REFRESH = 1;

template <class S> S& wide(S& slot, int width) {
    slot.setWidth(width);
    return slot;
}

template <class S> S& nonPublic(S& slot) {
    slot.setFlag(SLOT_NONPUBLIC, true);
    return slot;
}

// Settings that have no builder call ("iplist", "fullcategory",
// "allowipv4"), read as the descriptor language writes them.
template <class S> S* described(S* slot, char const* settings) {
    JSParser parser;
    parser.feed(settings, static_cast<unsigned int>(strlen(settings)));
    slot->setup(parser.result());
    return slot;
}

SString& text(char const* name, unsigned int key, int width) {
    return wide(sstring(name)->id(kx::string_id(key)), width);
}

SNumber& number(char const* name, unsigned int key, int width) {
    return wide(snumber(name)->id(kx::u32_id(key)), width);
}

SBool& flag(char const* name, unsigned int key) {
    return nonPublic(sbool(name)->id(kx::bool_id(key)));
}

SEnum& choice(char const* name, unsigned int key, CEnum* values) {
    SEnum& slot = senum(name)->id(kx::u32_id(key));
    slot.setValues(values);
    return slot;
}

SMACAddress& mac(char const* name, unsigned int key, int width) {
    return wide(smacAddress(name)->id(kx::raw_id(key)), width);
}

// Realizes the type; a list whose type cannot resolve is a fault of this
// file, caught by its tests.
CMap* resolved(CMap& type) {
    type.realize();
    return &type;
}

// A list of names only: the groups and the sessions.
CMap* nameList(unsigned int id) {
    CMap& type = *cmap(nullptr);
    type.path(0, id);
    type.readOnly(true);
    type.add(sstring("Name")->id(kx::string_id(0x20fe0010)));
    // Named by the "Name" slot: without a name slot the records would
    // have no names to list in the Group and Session boxes.
    type.name("Name", "Name", nullptr);
    return resolved(type);
}

// Names each record by its own name (toString), not by its kind's title.
class RecordNames : public IEnum {
public:
    explicit RecordNames(ObjectMap* list) : m_list(list), m_ids(createMapEnum(list)) {}
    void getValues(vector<unsigned int>& values) override { m_ids->getValues(values); }
    bool getName(unsigned int value, string* name) override {
        IObject* record = m_list->find(value);
        if (!record)
            return false;
        if (name)
            *name = record->toString();
        return true;
    }
    Notifier* getChangeSource() override { return m_ids->getChangeSource(); }

private:
    Reference<ObjectMap> m_list;
    Reference<IEnum> m_ids;
};

} // namespace

char const* const kSavedDeviceSlots[SavedDeviceSlotCount] = {
    "Address",       "User",    "Password",          "Note", "Group", "Pelux Agent",
    "Keep Password", "Session", "Don't Save Session"};

CMap* createManagedType() {
    CMap& type = *cmap(nullptr);
    type.path(0, 1);
    // Added through the form's Add/Set, not the list's Add. The handler is
    // in-process: no device policy gates its writes.
    type.addable(false).removable(true).writePermission(0);
    type.add(wide(described(sstring("Address"), "{iplist:1}")->id(kx::string_id(0x20000001)), 250))
        .add(text("User", 0x20000002, 100))
        .add(text("Session", 0x20000006, 120))
        .add(text("Group", 0x20000008, 80))
        .add(nonPublic(choice("group", 0x08000009, cenum(GROUPS_PATH))))
        .add(text("Pelux Agent", 0x2000000b, 100))
        .add(text("Note", 0x20000004, 200))
        .add(nonPublic(sstring("Password")->id(kx::string_id(0x20000003))))
        .add(flag("Keep Password", 0x00000007))
        .add(flag("Don't Save Session", 0x0000000a))
        .add(*sfilter("group", cenum(GROUPS_PATH)));
    type.name("Address", "Address", nullptr);
    return resolved(type);
}

CMap* createGroupType() {
    return nameList(2);
}

CMap* createSessionType() {
    return nameList(5);
}

CMap* createNeighbourType() {
    CMap& type = *cmap(nullptr);
    type.path(0, 3);
    type.readOnly(true);
    type.add(mac("MAC Address", 0x30000001, 120))
        .add(wide(
            described(sip6Address("IP Address"), "{allowipv4:1}")->id(kx::addr6_id(0x18000002)),
            120))
        .add(nonPublic(snumber("Interface")->id(kx::u32_id(0x08000007))))
        .add(text("Identity", 0x20000003, 100))
        .add(wide(described(sversion("Version"), "{fullcategory:1}")->id(kx::string_id(0x20000004)),
                  60))
        .add(wide(described(sstring("Board"), "{fullcategory:1}")->id(kx::string_id(0x20000005)),
                  100))
        .add(wide(sinterval("Uptime")->id(kx::u32_id(0x08000009)), 80))
        .add(flag("Ovik", 0x00000006))
        .add(choice("Type", 0x08000008, cenum(TYPE_NAMES)))
        .add(*sfilter("Type", cenum(TYPE_NAMES)))
        // A command of the whole table: pressable with no row selected (and
        // with none listed), sent once.
        .add(*sdoit("Refresh")->command(DISCOVERY_REFRESH)->max(0));
    return resolved(type);
}

CMap* createPeluxNeighbourType() {
    CMap& type = *cmap(nullptr);
    type.path(0x7F, 4);
    type.readOnly(true);
    SMultiRaw& path = smultiRaw("Path")->id(kx::raw_array_id(0xb0000005));
    path.element(smacAddress(nullptr));
    type.add(mac("Address", 0x30000001, 120))
        .add(number("Cost", 0x08000002, 50))
        .add(number("Hops", 0x08000003, 50))
        .add(wide(path, 120))
        .add(number("L2MTU", 0x08000004, 60))
        .add(text("Identity", 0x20000006, 80))
        .add(wide(sversion("Version")->id(kx::string_id(0x20000007)), 80))
        .add(text("Board", 0x20000009, 80))
        .add(flag("Active", 0x00000008));
    return resolved(type);
}

Predicate* createActiveNeighbourTest() {
    return pslot("Active", makeBoolPredicate(true));
}

IGenericMap* createActiveNeighbourView(CMap* type, ObjectMap* peluxList, Predicate* active) {
    return createFilteredMap(peluxList, active, type->getObjectFactory(), false);
}

IEnum* createRecordNames(ObjectMap* list) {
    return new RecordNames(list);
}
