// The table container: the type of one device table, a list of objects at
// one device path shown in a table window. It makes the table's object map
// (ordered or not) with its own object factory, so that the objects read
// from the device are descriptor objects of the right type.
//
// Maps form families over one model: a generic map registers itself under a
// name and names the slot that holds an object's subtype value; an
// inheriting map takes the generic map's slots and path, adds its own, and
// shows only the generic map's objects whose subtype value is its own,
// through a filtered view of the generic map's model. That model holds
// objects of every type of the family: a service releases all its maps
// before it frees any. The generic names are one registry for the process,
// so a family may span descriptor sets: a map freed before its ancestors
// leaves the family.
#pragma once

#include "base/string.h"
#include "base/vector.h"
#include "data/pair.h"
#include "gen/ctype.h"

class IGenericMap;
class ITableWindow;
class IObjectFactory;
class ObjectMap;
namespace kx {
class message;
}

// The value of "no subtype": a map without a type value of its own.
unsigned int const NO_SUBTYPE = 0xFFFFFFFFu;

// How many levels a family may reach below its first generic map. Every
// walk over a family (the type a record names, the Add choices, a type key,
// a type's flags and colours, realization) recurses once a level, so this
// bounds the stack a descriptor can make such a walk take; a map that would
// lie deeper is a descriptor error that refuses it, as a loop does.
unsigned int const FAMILY_MAX_DEPTH = 32;

class CMap : public CType {
public:
    CMap();
    // Leaves the generic registry and its family, then frees the models,
    // the factory and the subtype filter.
    ~CMap() override;

    using CType::getObject;
    using CType::path;

    // --- builders; each returns the map ---
    // Four path words; the two-word form ends a two-level path.
    CMap& path(unsigned int a, unsigned int b, unsigned int c, unsigned int d);
    CMap& path(unsigned int a, unsigned int b);
    // Keeps the name and the type slot's name, and registers the map under
    // the name (the first map of a name keeps it).
    CMap& generic(char const* name, char const* typeOn);
    // Inherits from the map registered under the name, with this subtype
    // value. An unknown name, one that leads back to this map, or one that
    // would put the map more than FAMILY_MAX_DEPTH levels deep is a
    // descriptor error that refuses the map.
    CMap& inherit(char const* name, unsigned int typeValue);
    CMap& fullTitle(char const* text);
    CMap& nonPublic(bool on);
    CMap& autoStart(bool on);
    CMap& addable(bool on);
    CMap& clonable(bool on);
    CMap& removable(bool on);
    CMap& movable(bool on);
    CMap& ordered(bool on);
    CMap& refetchOnChange(bool on);
    CMap& writePermission(unsigned int bits);
    CMap& autoRefresh(unsigned int interval);
    CMap& refreshFilter(unsigned int mask);
    CMap& refetchOnOpen(unsigned int mask);
    CMap& getAllCommand(unsigned int command);
    CMap& maxObjects(unsigned int count, char const* message);
    CMap& logStyle(bool on);

    // --- the container's lifecycle ---
    bool realize() override;
    void init() override;
    void start() override;
    void release() override;
    // The argument is a table window; the map binds its model to the
    // window's pane and adds its columns.
    void addTo(IBase* window) override;
    // Binds the model to the window's pane, turns on tree mode and log
    // style as the map asks, and adds the columns.
    void addToTable(ITableWindow* window);
    bool isTable() override;
    string newObjectName(string const& prefix) override;
    IBase* createWindow(bool) override;
    bool canClone() override { return canAdd() && m_clonable; }
    bool canRemove() override { return canAdd() || m_removable; }
    IObject* newObject() override;
    IObject* getObject(unsigned int id) override;
    IWindow* openObject(IObject* object, bool embedded) override;
    // The parent's key and, with a type value, its four bytes, least
    // significant first.
    string typeKey(IObject* object) override;

    // --- objects and models ---
    // A new object with the subtype values of this map and its ancestors;
    // its own kind slot keeps the slot's default.
    IObject* create();
    // The type of the subtype the message names (this map without a type
    // slot), or null when none of this map's subtypes takes the value. A
    // type slot on the way that the message leaves out (a partial record)
    // reads the held object's value, when the held object is of that
    // slot's kind. named, when given, is set when the message carries a
    // type slot on the way.
    CMap* typeFor(kx::message const& message, IObject* held = nullptr, bool* named = nullptr);
    // The object of that type, or null.
    IObject* createFor(kx::message const& message);
    // Whether the object is of this map's type or of a type inheriting it.
    bool isKindOf(IObject* object) const;
    // Writes the type value of this map and of each ancestor into the kind
    // slot of the map it inherits; the map's own kind slot is left alone.
    void setTypeValues(IObject* object);
    // Whether the object belongs to this map's view of the shared model.
    bool matchesType(IObject* object);
    // Appends (title, map) for each inheritor, depth first, that may add.
    void collectSubtypes(vector<pair<string, CMap*>>& out);
    // Whether collectSubtypes would append any: found once, and again only
    // after the family below the map changed.
    bool offersSubtypes();
    // The Add choices a factory lists are numbered by the maps they make,
    // not by address, so that the number fits the factory's 32-bit value
    // on every build. A map that leaves the family leaves its number
    // empty (null).
    unsigned int choiceNumber(CMap* map);
    CMap* choiceAt(unsigned int number) const;
    // A new object map configured from the map's settings (count 0).
    ObjectMap* createContainer();
    // Makes the model, shared with the parent for an inheriting map.
    void makeModel();
    IObjectFactory* getObjectFactory() const { return m_factory; }
    // The model, started with a fetch; null until it is made.
    ObjectMap* getModel();
    // What the table shows: the filtered model of an inheriting map, else
    // the model; null until made.
    IGenericMap* tableModel() const;

    // --- state ---
    bool canAdd() const { return m_addable && !isReadOnly(); }
    // The predicate holds (tested with no value), or there is none.
    bool predicatePasses() const;
    bool isNonPublic() const { return m_nonPublic; }
    bool isOrdered() const { return m_ordered; }
    bool isLogStyle() const { return m_logStyle; }
    unsigned int typeValue() const { return m_typeValue; }
    Slot* typeSlot() const { return m_typeSlot; }
    vector<CMap*> const& inheritors() const { return m_inheritors; }
    char const* getFullTitle() const { return m_fullTitle; }

private:
    // The subtype value that the type slot reads from the message.
    unsigned int subtypeIn(kx::message const& message) const;
    // Whether the message carries the type slot's field.
    bool namesSubtype(kx::message const& message) const;
    // Turns the model's fetch on (activate).
    void activate(bool force);
    // Leaves the parent's inheritors and every ancestor's Add choices.
    void leaveFamily();
    // The family below the map and its ancestors changed.
    void forgetOfferedSubtypes();

    ObjectMap* m_model;
    IGenericMap* m_filtered;
    IObjectFactory* m_factory;
    char* m_fullTitle;
    bool m_nonPublic;
    bool m_autoStart;
    bool m_addable;
    bool m_clonable;
    bool m_removable;
    bool m_movable;
    bool m_ordered;
    bool m_refetchOnChange;
    unsigned int m_writePermission;
    unsigned int m_autoRefresh;
    unsigned int m_refreshFilter;
    unsigned int m_refetchOnOpen;
    unsigned int m_getAllCommand;
    unsigned int m_maxObjects;
    string m_maxObjectsMessage;
    bool m_logStyle;
    char* m_genericName;
    char* m_typeOn;
    Slot* m_typeSlot;
    unsigned int m_typeValue;
    CMap* m_parentMap;
    // Levels above the map in its family.
    unsigned int m_depth;
    vector<CMap*> m_inheritors;
    // offersSubtypes' answer, while known.
    enum class Offered { UNKNOWN, NO, YES } m_offered;
    vector<CMap*> m_choices;
    Predicate* m_subtypeFilter;
};

// A new map; a non-null title becomes the map's title.
CMap* cmap(char const* title);

// The map of a descriptor node: the common container keys, the map keys,
// the family ("generic" with "typeon", "inherit" with "typevalue"), then the
// slots. A refused map (a descriptor error) is still returned: its
// service leaves it out.
CType* mapContainerFromNode(JSNode* node);

// The map registered under the generic name, or null.
CMap* findGenericMap(char const* name);

// The map's companions: the object factory of its object map, and the
// membership test of an inheriting map's filtered view (tested with an
// IObject*). Both hold the map by plain pointer: the map owns them.
IObjectFactory* createMapObjectFactory(CMap* map);
Predicate* createMapMemberPredicate(CMap* map);
