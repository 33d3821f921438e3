// The connect window's five lists as records over their handlers: the saved
// devices (path 0, 1), groups (0, 2), sessions (0, 5), neighbours (0, 3) and
// a Pelux agent's neighbours (0x7F, 4), with the fields, keys and columns
// the window shows. Each list is an object map like a device table's, so the
// tables sort, filter and keep their column layouts the same way.
#pragma once

#include "base/address.h"
#include "base/member.h"
#include "base/string.h"
#include "base/vector.h"
#include "data/object.h"

class IGenericMap;
class ITablePane;
class ObjectMap;
class Predicate;

// The member of a record's field, by its offset from the object's start.
template <class R, class T> member memberOf(T R::*field, member_type* type) {
    R probe;
    char* base = reinterpret_cast<char*>(static_cast<IObject*>(&probe));
    member m;
    init(m, static_cast<unsigned int>(reinterpret_cast<char*>(&(probe.*field)) - base), type);
    return m;
}

// One saved device.
class ManagedRecord : public IObject {
public:
    IPacker* getPacker() override;
    // Named by its address.
    string toString() override { return address; }

    string address;
    string user;
    string session;
    string group;
    unsigned int groupId = 0;
    string agent;
    string note;
    string password;
    unsigned char keepPassword = 0;
    unsigned char noSaveSession = 0;
};

// One group or one session: a name.
class NameRecord : public IObject {
public:
    IPacker* getPacker() override;
    string toString() override { return name; }

    string name;
};

// One device heard by neighbour discovery.
class NeighbourRecord : public IObject {
public:
    IPacker* getPacker() override;
    string toString() override { return identity; }

    vector<unsigned char> mac;
    IP6Address address;
    unsigned int interfaceIndex = 0;
    string identity;
    string version;
    string board;
    unsigned int uptime = 0;
    unsigned char ovik = 0;
    // 0 heard over IPv4, 1 over IPv6.
    unsigned int type = 0;
};

// One device a Pelux agent reaches.
class PeluxNeighbourRecord : public IObject {
public:
    IPacker* getPacker() override;
    string toString() override { return identity; }

    vector<unsigned char> address;
    unsigned int cost = 0;
    unsigned int hops = 0;
    unsigned int l2mtu = 0;
    // The MAC addresses on the way to it.
    vector<vector<unsigned char>> path;
    string identity;
    string version;
    string board;
    unsigned char active = 0;
};

// The column indexes of the managed table, in the order they are added.
enum ManagedColumn {
    ManagedAddress = 0,
    ManagedUser = 1,
    ManagedSession = 2,
    ManagedGroup = 3,
    ManagedAgent = 4,
    ManagedNote = 5,
};

// New maps (count 0) over the lists' handlers; not opened.
ObjectMap* createManagedList();
ObjectMap* createGroupList();
ObjectMap* createSessionList();
ObjectMap* createNeighbourList();
ObjectMap* createPeluxNeighbourList();

// The Pelux list as the table shows it: only the active neighbours. The
// predicate is kept by the caller as long as the view lives.
Predicate* createActiveNeighbourTest();
IGenericMap* createActiveNeighbourView(ObjectMap* peluxList, Predicate* active);

// The columns of each table (widths in the table's units).
void addManagedColumns(ITablePane* pane);
void addNeighbourColumns(ITablePane* pane);
void addPeluxNeighbourColumns(ITablePane* pane);
