// Container types: the description of one kind of device object (its slots,
// the layout of an object's record, its name, alias, tree parent, colours,
// conditions and device path). A type is built by code (the builder calls) or
// from a descriptor node, realized once (record layout, names bound, packer
// made), and then makes descriptor objects whose values its GenericPacker
// moves between records and messages.
//
// A descriptor that names something the type lacks is outside input: the
// error is logged (with an "ASSERT in " line where the type's rules call for
// one) and the type is marked refused, so that its service leaves it out; it
// never stops the program. Misuse by code (a slot added twice, inherit after
// slots) is a broken invariant and does.
#pragma once

#include "base/geometry.h"
#include "base/string.h"
#include "base/vector.h"
#include "gen/slot.h"

class GenericPacker;
class IBase;
class IFlag;
class IIcon;
class IWindow;
struct CIconList;
class IObject;
class IObjectPane;
class ObjectWindow;
class ITablePane;
class Predicate;
class Views;
class SlotCondition;
struct JSNode;
struct SlotList;
class CQuery;

class CType : public SlotMaster {
public:
    CType();
    // Frees what it owns: its own slots and conditions, texts, the predicate,
    // the packer reference and its own path.
    ~CType() override;

    // --- SlotMaster ---
    void allocate(Slot* slot, unsigned int size, bool construct, bool destruct) override;
    void addKey(Slot* slot, bool readOnly, bool optional) override;
    // The child is added to the type (its name defaulting to the owner's)
    // and realized when the realization reaches it.
    void addChild(Slot* owner, Slot* child) override;
    // The slot of that name; where an override replaces it, the override
    // (realized at once when the type is realizing), so that no by-name
    // reference keeps the replaced slot.
    Slot* slot(char const* name) override;
    CType* getCType() override { return this; }

    // --- lifecycle, overridden by the containers ---
    // Fixes the record layout and binds names; runs once. False when a
    // descriptor error refused the type.
    virtual bool realize();
    virtual void init() {}
    virtual void start() {}
    // Drops the caches of the type's own slots.
    virtual void release();
    // Containers shown in a service's table window add themselves there.
    virtual void addTo(IBase*) {}
    virtual bool isTable() { return false; }
    virtual string newObjectName(string const&) { return string(); }
    // The container's own window as the object that makes it (cast(1) gives
    // the window; a window built on an object pane answers 1006 as well);
    // true: a page of a selector window. The plain type has none.
    virtual IBase* createWindow(bool) { return nullptr; }
    virtual bool canClone() { return true; }
    virtual bool canRemove() { return true; }
    virtual IObject* getObject() { return nullptr; }
    virtual IObject* newObject() { return nullptr; }
    virtual IObject* getObject(unsigned int) { return getObject(); }
    virtual string typeKey(IObject*) { return string(); }
    // The type as a query container; null for every other kind.
    virtual CQuery* asQuery() { return nullptr; }

    // --- builders; each returns the type ---
    // Takes the slot over. An override slot takes the index of the slot of
    // its name.
    CType& add(Slot& slot);
    CType& add(bool when, Slot& slot);
    CType& add(SlotCondition& condition);
    // Adds the list's slots, then its conditions, then frees the list.
    CType& add(SlotList const& list);
    // The name and the name slot (added when it is not yet); a non-null
    // prefix sets the prefix.
    CType& name(char const* name, Slot* nameSlot, char const* prefix);
    // The name, the name slot's name (bound at realization) and the prefix.
    CType& name(char const* name, char const* nameValue, char const* prefix);
    // The alias slot by name, bound at realization (after overrides).
    CType& alias(char const* slotName);
    CType& iconOn(char const* slotName);
    CType& treeOn(char const* slotName);
    CType& icon(int number, unsigned int key);
    // Installs a ready icon table (copied); only on a type without one.
    CType& icons(CIconList const& table);
    CType& color(char const* conditionName, Color color);
    CType& highlight(char const* conditionName);
    CType& title(char const* text);
    CType& prefix(char const* text);
    CType& readOnly(bool on);
    CType& hidden(bool on);
    // Takes over a device path ended by 0xFFFFFFFF (malloc'd).
    CType& setPath(unsigned int* path);
    // Only on a type without slots and conditions: shares the parent's
    // slots and path. A descriptor's name slot waits for it (see
    // setupFromNode).
    CType& inherit(CType* parent);
    // Takes over the predicate the type exists under.
    CType& predicate(Predicate* pred);
    CType& defaultsKey(unsigned int key);

    // --- what slots call while they realize ---
    void addGenerated(Slot* slot);
    void addFlagSlot(Slot* slot);
    void addColorSlot(int order, Slot* slot);
    // Gives the first slot the record offset of the second.
    void aliasOffset(Slot* slot, Slot* target);
    SlotCondition* roCondition();
    SlotCondition* findCondition(char const* name);
    // Raises the form layout (tabs 1, grid cells 2).
    void raiseFormLayout(unsigned int layout);

    // --- objects ---
    // A new descriptor object with its values constructed; no reference taken.
    IObject* create();
    // Destroys and constructs the object's values again.
    void reset(IObject* object);
    // Reads one row of a device's u32 list into the record: the values in
    // the order they were laid out, each at the next offset its size aligns
    // to (4 at most: the device's words), the row ending on a whole word. The
    // record aligns 8-byte values to 8 on a 64-bit build, so they are copied
    // value by value. A short list fills what it holds; answers the bytes
    // taken (0 for a type without values).
    unsigned int setValues(IObject* object, unsigned char const* bytes, unsigned int count);
    // Whether any value owns memory (its slot has a destructor): such a
    // record cannot be filled with raw bytes.
    bool ownsValueMemory() const { return !m_destructed.empty(); }
    // Runs the destructors of the object's values (its own destructor does).
    void destroyValues(IObject* object);
    // The bytes the object takes: its record and what its values hold.
    unsigned long long footprintOf(IObject* object);
    // The object's record: the object itself, values at their slots' offsets.
    static unsigned char* recordOf(IObject* object);

    // The slots by index, for columns and forms: every slot without an owner
    // at its index, a later one replacing an earlier one of the same index
    // (an override); positions no slot takes stay null.
    void slotsByIndex(vector<Slot*>& out) const;

    // --- answers to a descriptor object ---
    string nameText(IObject* object);
    string aliasText(IObject* object);
    string titleFor(IObject* object);
    // The icon of the first type up the parent chain with an icon table,
    // chosen by its icon slot's value (0 without one); made on first use and
    // kept. Null without a table or an entry for the key.
    IIcon* iconFor(IObject* object);
    void flagsFor(vector<IFlag*>& flags, IObject* object);
    Color colorFor(IObject* object, Color start);
    unsigned int attrsFor(IObject* object);
    unsigned int parentIdFor(IObject* object);

    // --- tables and forms ---
    // Each slot by index adds its column; the table's flags column is sized
    // to the flag slots of the type and its ancestors, hidden without any.
    void addColumns(ITablePane* pane);
    // Fills the form with the slots' fields for the object under the type's
    // conditions: hidden slots get none, read-only ones a read-only field,
    // live conditions a group that watches and governs the fields.
    void addViews(IObjectPane* pane, IObject* object, bool readOnly);
    void addViews(IObjectPane* pane, IObject* object, bool readOnly, Views& views);
    // The object's window, filled and reloaded (embedded goes to the window
    // unchanged); null when the object has no title. Containers whose
    // objects open a window of their own kind override it.
    virtual IWindow* openObject(IObject* object, bool embedded);
    // The same window as the object window it is.
    ObjectWindow* openObjectWindow(IObject* object, bool embedded);
    // The type, its read-only condition or the object's owner refuses edits.
    bool formReadOnly(IObject* object);
    // The flag slots of the type and all its ancestors.
    unsigned int flagSlotCount() const;

    // --- descriptor readers ---
    // Reads the common container keys; returns the "c" list node (or null).
    JSNode* setupFromNode(JSNode* node);
    // Adds a slot or condition per element of the list, then the "alias"
    // members of the container node.
    void addSlotsFromNode(JSNode* node, JSNode* list);
    // One element of a slot list: a slot is added, a condition too, anything
    // else is skipped.
    void addSlotNode(JSNode* element);

    // --- state ---
    // Makes the packer before realization (no defaults key), so that the
    // slots register their keys even on a type without a path.
    void keepPacker();
    // Hands the naming (name, name slot or its name, prefix, tree and icon
    // selector names) to another type and clears it here.
    void moveNamingTo(CType& target);

    // The type's records travel inside another type's (a nested object's):
    // the enclosing type registers their secrets for the log, within the
    // nested message, rather than this one for every message.
    void nestInRecord() { m_nestedInRecord = true; }

    // A descriptor error refused the type: its service leaves it out.
    bool refused() const { return m_refused; }
    void refuse() { m_refused = true; }
    bool realized() const { return m_realized; }
    unsigned int recordSize() const { return m_recordSize; }
    unsigned int slotCount() const { return static_cast<unsigned int>(m_slots.size()); }
    // The slot at a list position; null for a cleared position.
    Slot* slotAt(unsigned int position) const { return m_slots[position]; }
    vector<SlotCondition*> const& conditions() const { return m_conditions; }
    GenericPacker* packer() const { return m_packer; }
    CType* parent() const { return m_parent; }
    unsigned int const* path() const { return m_path; }
    Predicate* getPredicate() const { return m_predicate; }
    char const* getTitle() const { return m_title; }
    char const* getName() const { return m_name; }
    char const* getPrefix() const { return m_prefix; }
    Slot* nameSlot() const { return m_nameSlot; }
    Slot* aliasSlot() const { return m_aliasSlot; }
    Slot* iconSlot() const { return m_iconSlot; }
    Slot* treeSlot() const { return m_treeSlot; }
    SlotCondition* highlightCondition() const { return m_highlightCondition; }
    bool isHidden() const { return m_hidden; }
    bool isReadOnly() const { return m_readOnly; }
    unsigned int formLayout() const { return m_formLayout; }
    unsigned int getDefaultsKey() const { return m_defaultsKey; }
    struct IconEntry {
        int number;
        unsigned int key;
    };
    vector<IconEntry> const& icons() const { return m_icons; }

    CType(CType const&) = delete;
    CType& operator=(CType const&) = delete;

private:
    struct ColorRule {
        char* name;
        SlotCondition* condition;
        Color color;
    };
    struct ColorSlot {
        int order;
        Slot* slot;
    };

    bool sharesPlace(Slot* slot, unsigned int size, Slot* replaced);
    void bindNames();
    Slot* numberSlot(char const* name, char const* role);
    void bindNameSlot();
    void bindCondition(Slot* slot);
    void realizeSlotAt(unsigned int position);
    void takeParentSlots();
    Slot* overrideOf(Slot* found);
    Slot* currentSlot(Slot* slot) const;
    void refuseStaleInheritedReferences();
    bool replacedElsewhere(Slot* slot) const;
    bool ownedByParent(Slot* slot) const;
    void removeFirst(vector<Slot*>& list, Slot* slot);

    vector<Slot*> m_slots;
    vector<Slot*> m_owned;
    vector<Slot*> m_constructed;
    vector<Slot*> m_destructed;
    // The slots that took record bytes of their own, in the order they did.
    vector<Slot*> m_laidOut;
    vector<Slot*> m_flagSlots;
    vector<ColorSlot> m_colorSlots;
    vector<SlotCondition*> m_conditions;
    unsigned int m_parentConditions;
    SlotCondition* m_roCondition;
    Predicate* m_predicate;
    unsigned int m_recordSize;
    unsigned int* m_path;
    bool m_ownsPath;
    CType* m_parent;
    unsigned int m_parentSlots;
    // How many of the list's slots came from the parent when it was taken.
    unsigned int m_inheritedSlots;
    GenericPacker* m_packer;
    char* m_title;
    char* m_name;
    char* m_nameValue;
    Slot* m_nameSlot;
    // An object-form name slot, added after "inherit" has run.
    Slot* m_pendingNameSlot;
    Slot* m_aliasSlot;
    char* m_aliasName;
    char* m_prefix;
    vector<IconEntry> m_icons;
    // The icons made so far, one place per entry (counted references).
    vector<IIcon*> m_iconCache;
    bool m_hasIcons;
    char* m_iconOn;
    Slot* m_iconSlot;
    char* m_treeOn;
    Slot* m_treeSlot;
    bool m_hidden;
    bool m_readOnly;
    unsigned int m_formLayout;
    vector<ColorRule> m_colorRules;
    char* m_highlight;
    SlotCondition* m_highlightCondition;
    unsigned int m_defaultsKey;
    bool m_realized;
    bool m_refused;
    bool m_nestedInRecord = false;
    // While the slots realize: the next position the walk realizes, and the
    // overrides realized ahead of it because a slot asked for their name.
    bool m_realizing;
    unsigned int m_realizeCursor;
    vector<Slot*> m_realizedEarly;
};

// A new plain type.
CType* ctype();

// A ready icon table: icon numbers by key.
struct CIconList {
    vector<CType::IconEntry> entries;
};
