// The connect window's five list types, built with the descriptor builders
// as a device table's type is: the saved devices (path 0, 1), groups (0, 2),
// sessions (0, 5), neighbours (0, 3) and a Pelux agent's neighbours (0x7F,
// 4). Each is a nameless map type with its slots, keys and column widths;
// its container (CMap::createContainer) is the list the window shows, so
// the tables sort, filter and keep their column layouts as device tables do.
#pragma once

class CMap;
class IEnum;
class IGenericMap;
class ObjectMap;
class Predicate;

// The column indexes of the managed table, in the order they are added.
enum ManagedColumn {
    ManagedAddress = 0,
    ManagedUser = 1,
    ManagedSession = 2,
    ManagedGroup = 3,
    ManagedAgent = 4,
    ManagedNote = 5,
};

// New realized types; the caller deletes each after every container made
// from it (and every object of those) is gone.
CMap* createManagedType();
// The saved-device slots the Managed list's operations address by name, in
// the order the connect window holds its references to them.
enum SavedDeviceSlot {
    SavedAddress,
    SavedUser,
    SavedPassword,
    SavedNote,
    SavedGroup,
    SavedAgent,
    SavedKeepPassword,
    SavedSession,
    SavedNoSaveSession,
    SavedDeviceSlotCount
};
extern char const* const kSavedDeviceSlots[SavedDeviceSlotCount];
CMap* createGroupType();
CMap* createSessionType();
CMap* createNeighbourType();
CMap* createPeluxNeighbourType();

// The Pelux list as the table shows it: only the neighbours whose "Active"
// field is set. The predicate is kept by the caller as long as the view
// lives.
Predicate* createActiveNeighbourTest();
IGenericMap* createActiveNeighbourView(CMap* type, ObjectMap* peluxList, Predicate* active);

// A list's records as an enumeration for a combo box: ids as values, each
// record's own name (its name slot's text) as the name.
IEnum* createRecordNames(ObjectMap* list);
