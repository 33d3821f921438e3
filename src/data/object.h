// Device objects: IObject, one record of the device (a table row, the object
// behind a form, the request of an action) with its device id and its owner;
// IObjectOwner, the model that holds objects;
// IObjectFactory, the maker of a model's objects; and the name lookup of
// services.
#pragma once

#include "base/geometry.h"
#include "base/message.h"
#include "base/reference.h"
#include "base/string.h"
#include "base/vector.h"
#include "data/pair.h"
#include "uik/event.h"

class CType;
class IFlag;
class IIcon;
class IObjectOwner;
class IPacker;
class IWindow;

// The interface id an object answers with itself.
unsigned int const OBJECT_INTERFACE_ID = 110;
// The id of an object the device does not know yet.
unsigned int const NO_OBJECT_ID = 0xFFFFFFFFu;

// One device record. Classes derived from it keep their field values after
// these members; packers reach them by member offsets from the object's start.
class IObject : public IBase {
public:
    IObject() : m_id(NO_OBJECT_ID), m_owner(nullptr) {}
    // The owner is not told.
    ~IObject() override {}

    // Objects come from the block pool (base/block_pool.h): a table of a
    // million rows then takes its objects from large chunks, not the heap.
    // Freeing one also forgets its placement hint (data/placement_hint.h).
    static void* operator new(size_t bytes);
    static void operator delete(void* object, size_t bytes);

    void* cast(unsigned int id) override;
    // Null: the object has no window of its own.
    virtual IWindow* createWindow();
    virtual void* reserved(unsigned int);
    // The owner's provider name; an object without owner is a programming error.
    virtual string getType();
    // The four bytes of the packer's key-5 field, or empty without one.
    virtual string getSubtype();
    virtual unsigned int getKeyID();
    virtual bool canClone();
    // canClone() here.
    virtual bool canRemove();
    // The packer of the object's type, or null for an object without fields.
    virtual IPacker* getPacker() = 0;
    virtual void setToDefaults();
    virtual string toString();
    // toString() here.
    virtual string getName();
    virtual string getAlias();
    virtual void getFlags(vector<IFlag*>& flags);
    virtual IIcon* getIcon();
    virtual Color getColor();
    virtual unsigned int getAttrs();
    virtual unsigned int getParentID();
    virtual CType* getCType();
    // The bytes the object takes: its record and what its values allocate
    // (the budget of data/object_budget.h counts these). This default knows
    // only the header; kinds with more say so.
    virtual unsigned long long footprint();

    unsigned int getID() const { return m_id; }
    bool hasID() const { return m_id != NO_OBJECT_ID; }
    // Never while a map holds the object: its id table is keyed on this
    // field in place (take the object out, change it, put it back).
    void setID(unsigned int id) { m_id = id; }
    // The id's own field, for the tables keyed on it.
    unsigned int const& idField() const { return m_id; }
    IObjectOwner* getOwner() const { return m_owner; }
    // No reference is taken: the owner holds its objects, not the reverse.
    void setOwner(IObjectOwner* owner) { m_owner = owner; }

private:
    // The id first: on a 64-bit build it fills the 4 bytes after the count,
    // which a pointer there would leave empty (8 bytes less per object).
    // What only ordered maps need (a placement hint, the order link) lives
    // with them, not here: a plain table of a million rows is most of what
    // is loaded, and a word in each of its objects is 4 MB on i686.
    unsigned int m_id;
    IObjectOwner* m_owner;
};

// The table, the count, the id and the owner: 16 bytes on i686, 24 on x86_64.
// Every loaded row pays this; a change shows here before it shows in the
// load benchmark's bytes per object.
static_assert(sizeof(IObject) == (sizeof(void*) == 4 ? 16 : 24), "the object header grew");

// The model that holds objects: what an object's window asks of it.
class IObjectOwner : public virtual IBase {
public:
    virtual void addListener(IObject* object, EventListener* listener) = 0;
    virtual void removeListener(IObject* object, EventListener* listener) = 0;
    // Writes the object back; the listener (may be null) hears the result.
    virtual void commit(IObject* object, EventListener* done) = 0;
    // Reads the object again with a field filter.
    virtual void refresh(IObject* object, unsigned int filter) = 0;
    virtual bool isReady() { return true; }
    virtual bool canChange() { return true; }
    virtual string getProviderName() = 0;
    // The object was changed locally: tell its listeners.
    virtual void changed(IObject* object) = 0;
};

typedef void* (*ObjectMaker)(kx::message const& record);

// The maker of a model's objects.
class IObjectFactory : public virtual IBase {
public:
    // Replaces the function that makes objects, where the factory has one.
    virtual void setMaker(ObjectMaker maker) = 0;
    // The packer shared by every object of the factory's type.
    virtual IPacker* getPacker() = 0;
    // A new object (count 0) from a record, or null.
    virtual IObject* create(kx::message const& record) = 0;
    virtual IObject* createSubtype(unsigned int value) = 0;
    // Empties the vector, then lists the subtypes the user may pick.
    virtual void getSubtypes(vector<pair<string, unsigned int>>& subtypes) = 0;
    // Whether the record, loaded into the object, leaves it of the kind the
    // factory would make for the record. False when the record names another
    // subtype: the model then puts a new object made from the record in the
    // object's place, since the object's own type has no room for the other
    // kind's fields.
    virtual bool keepsKind(IObject* object, kx::message const& record) {
        (void)object;
        (void)record;
        return true;
    }
    // A new object (count 0) of the kind the record makes of the object (a
    // copy of it, say): a level of kind the record leaves unnamed stays the
    // object's. The caller loads the record with the new object's own
    // packer. Here: create(record).
    virtual IObject* createLike(IObject* object, kx::message const& record) {
        (void)object;
        return create(record);
    }
    // The object to put in the held one's place when keepsKind says no: as
    // createLike, and where the factory knows the fields, holding the held
    // object's values that the two kinds share (a partial record changes
    // the kind, not the rest). The caller loads the record over them.
    virtual IObject* createReplacement(IObject* held, kx::message const& record) {
        return createLike(held, record);
    }
};

// A named producer of windows that the launcher offers.
class IService : public virtual IBase {
public:
    // Answers 110 with the service itself.
    void* cast(unsigned int id) override;
    virtual string getName() = 0;
    // The service itself for exactly its own name, else null.
    virtual IService* getProducer(string const& name);
};

// The service when the id is 110, else null.
IService* castService(IService* service, unsigned int id);
