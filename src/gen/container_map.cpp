// The table container: its builders, the generic map registry, realization,
// the subtype rules of map families, and the model it makes and shows.
#include "gen/container_map.h"

#include "base/heap.h"
#include "base/keys.h"
#include "base/stream.h"
#include "base/tree.h"
#include "data/filtered_map.h"
#include "data/object_map.h"
#include "gen/descriptor_error.h"
#include "gen/field_factory.h"
#include "gen/generic_packer.h"
#include "gen/jsnode.h"
#include "gen/predicate.h"
#include "objwin/table_window.h"
#include "widgets/table.h"

#include <stdlib.h>
#include <string.h>

namespace {

unsigned int const DEFAULT_WRITE_PERMISSION = 128;
unsigned int const NO_COMMAND = 0xFFFFFFFFu;

// Generic maps by name. Never destroyed, so maps freed during static
// destruction still find it.
map<string, CMap*>& registry() {
    static map<string, CMap*>* all = new map<string, CMap*>;
    return *all;
}

void replaceText(char*& place, char const* text) {
    char* copy = text ? copyText(text) : nullptr;
    free(place);
    place = copy;
}

// The u32 value of a slot in an object's record; false when the object is
// no descriptor object or its record does not reach the slot (an object of
// an ancestor's type lacks its descendants' slots).
bool readValue(IObject* object, Slot* slot, unsigned int* out) {
    CType* type = object ? object->getCType() : nullptr;
    if (!type || slot->offset() + sizeof(unsigned int) > type->recordSize())
        return false;
    memcpy(out, slot->valueIn(CType::recordOf(object)), sizeof *out);
    return true;
}

} // namespace

CMap* cmap(char const* title) {
    CMap* map = new CMap();
    if (title)
        map->title(title);
    return map;
}

CMap* findGenericMap(char const* name) {
    map<string, CMap*>::iterator found = registry().find(string(name ? name : ""));
    return found == registry().end() ? nullptr : found->second;
}

CMap::CMap()
    : m_model(nullptr), m_filtered(nullptr), m_factory(nullptr), m_fullTitle(nullptr),
      m_nonPublic(false), m_autoStart(false), m_addable(true), m_clonable(true), m_removable(false),
      m_movable(true), m_ordered(false), m_refetchOnChange(false),
      m_writePermission(DEFAULT_WRITE_PERMISSION), m_autoRefresh(0), m_refreshFilter(0),
      m_refetchOnOpen(0), m_getAllCommand(NO_COMMAND), m_maxObjects(0), m_logStyle(false),
      m_genericName(nullptr), m_typeOn(nullptr), m_typeSlot(nullptr), m_typeValue(0),
      m_parentMap(nullptr), m_depth(0), m_offered(Offered::UNKNOWN), m_subtypeFilter(nullptr) {}

CMap::~CMap() {
    leaveFamily();
    if (m_genericName) {
        map<string, CMap*>::iterator found = registry().find(string(m_genericName));
        if (found != registry().end() && found->second == this)
            registry().erase(found);
        else
            logStream << "ERROR: could not unregister " << m_genericName << endl;
    }
    CMap::release();
    // The filtered model that tested with it is gone with the release.
    delete m_subtypeFilter;
    free(m_fullTitle);
    free(m_genericName);
    free(m_typeOn);
}

// --- builders ---

CMap& CMap::path(unsigned int a, unsigned int b, unsigned int c, unsigned int d) {
    unsigned int* words = static_cast<unsigned int*>(malloc(5 * sizeof(unsigned int)));
    if (!words)
        fatalStop("out of memory");
    words[0] = a;
    words[1] = b;
    words[2] = c;
    words[3] = d;
    words[4] = 0xFFFFFFFFu;
    setPath(words);
    return *this;
}

CMap& CMap::path(unsigned int a, unsigned int b) {
    return path(a, b, 0xFFFFFFFFu, 0xFFFFFFFFu);
}

CMap& CMap::generic(char const* name, char const* typeOn) {
    if (!name || !*name)
        logStream << "generic NULL " << (getTitle() ? getTitle() : "") << endl;
    replaceText(m_genericName, name ? name : "");
    replaceText(m_typeOn, typeOn);
    if (!registry().contains(string(m_genericName)))
        registry().insert(string(m_genericName), this);
    else {
        // The first map of the name keeps it; this one must not remove it.
        free(m_genericName);
        m_genericName = nullptr;
    }
    return *this;
}

CMap& CMap::inherit(char const* name, unsigned int typeValue) {
    CMap* generic = name ? findGenericMap(name) : nullptr;
    if (!generic) {
        logStream << "no generic map <" << (name ? name : "") << "> for "
                  << (getTitle() ? getTitle() : "") << endl;
        DESCRIPTOR_ASSERT();
        refuse();
        return *this;
    }
    for (CMap* up = generic; up; up = up->m_parentMap)
        if (up == this) {
            logStream << "generic map <" << name << "> leads back to "
                      << (getTitle() ? getTitle() : "") << endl;
            DESCRIPTOR_ASSERT();
            refuse();
            return *this;
        }
    if (generic->m_depth >= FAMILY_MAX_DEPTH) {
        logStream << "family of " << (getTitle() ? getTitle() : "") << " deeper than "
                  << FAMILY_MAX_DEPTH << " levels" << endl;
        DESCRIPTOR_ASSERT();
        refuse();
        return *this;
    }
    if (slotCount() != 0 || !conditions().empty()) {
        logStream << "map " << (getTitle() ? getTitle() : "") << " inherits after its slots"
                  << endl;
        DESCRIPTOR_ASSERT();
        refuse();
        return *this;
    }
    CType::inherit(generic);
    m_parentMap = generic;
    m_depth = generic->m_depth + 1;
    m_typeValue = typeValue;
    return *this;
}

CMap& CMap::fullTitle(char const* text) {
    replaceText(m_fullTitle, text);
    return *this;
}

CMap& CMap::nonPublic(bool on) {
    m_nonPublic = on;
    return *this;
}

CMap& CMap::autoStart(bool on) {
    m_autoStart = on;
    return *this;
}

CMap& CMap::addable(bool on) {
    m_addable = on;
    return *this;
}

CMap& CMap::clonable(bool on) {
    m_clonable = on;
    return *this;
}

CMap& CMap::removable(bool on) {
    m_removable = on;
    return *this;
}

CMap& CMap::movable(bool on) {
    m_movable = on;
    return *this;
}

CMap& CMap::ordered(bool on) {
    m_ordered = on;
    return *this;
}

CMap& CMap::refetchOnChange(bool on) {
    m_refetchOnChange = on;
    return *this;
}

CMap& CMap::writePermission(unsigned int bits) {
    m_writePermission = bits;
    return *this;
}

CMap& CMap::autoRefresh(unsigned int interval) {
    m_autoRefresh = interval;
    return *this;
}

CMap& CMap::refreshFilter(unsigned int mask) {
    m_refreshFilter = mask;
    return *this;
}

CMap& CMap::refetchOnOpen(unsigned int mask) {
    m_refetchOnOpen = mask;
    return *this;
}

CMap& CMap::getAllCommand(unsigned int command) {
    m_getAllCommand = command;
    return *this;
}

CMap& CMap::maxObjects(unsigned int count, char const* message) {
    m_maxObjects = count;
    m_maxObjectsMessage = string(message ? message : "");
    return *this;
}

CMap& CMap::logStyle(bool on) {
    m_logStyle = on;
    return *this;
}

// --- lifecycle ---

bool CMap::realize() {
    if (realized())
        return !refused();
    CType::realize();
    if (m_typeOn) {
        m_typeSlot = slot(m_typeOn);
        if (!m_typeSlot) {
            for (unsigned int i = 0; i < slotCount(); ++i)
                if (Slot* s = slotAt(i))
                    logStream << "<" << (s->name() ? s->name() : "") << "> " << s->isAlias()
                              << endl;
            DESCRIPTOR_ASSERT();
            refuse();
        } else if (!holdsU32(m_typeSlot)) {
            // The subtype value is a number; any other kind cannot hold it.
            logStream << "type slot <" << m_typeOn << "> holds no number" << endl;
            m_typeSlot = nullptr;
            DESCRIPTOR_ASSERT();
            refuse();
        } else if (packer() && m_typeSlot->getField()) {
            bool writable = false;
            for (Slot* s : packer()->writable())
                writable = writable || s == m_typeSlot;
            if (!writable)
                packer()->addWritable(m_typeSlot);
        }
    }
    // A family whose generic map was refused cannot make its objects.
    if (m_parentMap && m_parentMap->refused()) {
        logStream << "generic map of " << (getTitle() ? getTitle() : "") << " was refused" << endl;
        refuse();
    }
    m_factory = createMapObjectFactory(this);
    m_factory->addRef();
    if (m_parentMap && !refused()) {
        m_parentMap->m_inheritors.push_back(this);
        m_parentMap->forgetOfferedSubtypes();
    }
    return !refused();
}

bool CMap::predicatePasses() const {
    return !getPredicate() || getPredicate()->test(nullptr);
}

void CMap::init() {
    if (!getPredicate())
        makeModel();
}

void CMap::start() {
    if (!predicatePasses())
        return;
    // A map whose parent was gated by its predicate at init gets its
    // shared model now.
    makeModel();
    if (m_autoStart)
        activate(true);
}

void CMap::release() {
    CType::release();
    if (m_filtered) {
        m_filtered->release();
        m_filtered = nullptr;
    }
    if (m_model) {
        m_model->release();
        m_model = nullptr;
    }
    if (m_factory) {
        m_factory->release();
        m_factory = nullptr;
    }
}

void CMap::activate(bool force) {
    if (m_model)
        m_model->open(force);
}

bool CMap::isTable() {
    return getTitle() && predicatePasses() && !m_nonPublic;
}

string CMap::newObjectName(string const& prefix) {
    ObjectMap* model = getModel();
    return model ? model->newName(prefix) : string();
}

ObjectMap* CMap::getModel() {
    activate(true);
    return m_model;
}

IGenericMap* CMap::tableModel() const {
    if (m_filtered)
        return m_filtered;
    return m_model;
}

// --- windows ---

void CMap::addTo(IBase* window) {
    ITableWindow* table = asTableWindow(window);
    if (table)
        addToTable(table);
}

void CMap::addToTable(ITableWindow* window) {
    if (!predicatePasses() || m_nonPublic)
        return;
    if (getPredicate() && !m_model)
        makeModel();
    if (!m_model)
        return;
    activate(false);
    if (!getTitle())
        return;
    window->setContainer(tableModel());
    if (treeSlot() || m_typeOn)
        window->setTreeMode(true);
    if (m_logStyle) {
        ITablePane* pane = window->getPane();
        if (Table* table = asTable(pane ? pane->getTable() : nullptr))
            table->setFollowTail(true);
        window->addFreezeButton();
    }
    // Slots keep the pane their buttons and menu entries act on: a tabbed
    // window's own pane operations follow the tab added last.
    ITablePane* pane = window->getPane();
    addColumns(pane ? pane : window);
}

IBase* CMap::createWindow(bool) {
    if (!predicatePasses() || m_nonPublic)
        return nullptr;
    char const* title = m_fullTitle ? m_fullTitle : getTitle();
    ITableWindow* window = fieldTableWindow(string(title ? title : ""), false);
    if (!window)
        return nullptr;
    // An open window keeps itself; one that gives no window goes here.
    Reference<ITableWindow> hold(window);
    addToTable(window);
    return static_cast<IWindow*>(window->cast(IWindow::ID));
}

IObject* CMap::newObject() {
    // An inheriting map makes its objects through its own view, so that
    // they are of its own type.
    IGenericMap* model = tableModel();
    return model ? model->createObject(kx::message(), NO_OBJECT_ID) : nullptr;
}

IObject* CMap::getObject(unsigned int id) {
    return m_model ? m_model->find(id) : nullptr;
}

IWindow* CMap::openObject(IObject* object, bool embedded) {
    if (!predicatePasses())
        return nullptr;
    if (m_refetchOnOpen && m_model && object && object->hasID())
        m_model->refresh(object, m_refetchOnOpen);
    return CType::openObject(object, embedded);
}

string CMap::typeKey(IObject* object) {
    string key = m_parentMap ? m_parentMap->typeKey(object) : string();
    if (m_typeValue != 0) {
        unsigned char bytes[4] = {static_cast<unsigned char>(m_typeValue),
                                  static_cast<unsigned char>(m_typeValue >> 8),
                                  static_cast<unsigned char>(m_typeValue >> 16),
                                  static_cast<unsigned char>(m_typeValue >> 24)};
        key.append(reinterpret_cast<char const*>(bytes), 4);
    }
    return key;
}

// --- objects and families ---

IObject* CMap::create() {
    IObject* object = CType::create();
    setTypeValues(object);
    return object;
}

unsigned int CMap::subtypeIn(kx::message const& message) const {
    IField* field = m_typeSlot->getField();
    if (!field || !field->has(message))
        return NO_SUBTYPE;
    // The field loads into a record at the slot's offset: a scratch one.
    unsigned int size = m_typeSlot->offset() + sizeof(unsigned int);
    unsigned char small[256];
    unsigned char* record =
        size <= sizeof small ? small : static_cast<unsigned char*>(calloc(1, size));
    if (!record)
        fatalStop("out of memory");
    unsigned int value = NO_SUBTYPE;
    memcpy(record + m_typeSlot->offset(), &value, sizeof value);
    field->load(message, record);
    memcpy(&value, record + m_typeSlot->offset(), sizeof value);
    if (record != small)
        free(record);
    return value;
}

CMap* CMap::typeFor(kx::message const& message, IObject* held, bool* named) {
    if (!m_typeSlot)
        return this;
    unsigned int value = NO_SUBTYPE;
    if (namesSubtype(message)) {
        value = subtypeIn(message);
        if (named)
            *named = true;
    } else if (!held || !isKindOf(held) || !readValue(held, m_typeSlot, &value)) {
        value = NO_SUBTYPE;
    }
    for (CMap* sub : m_inheritors) {
        // An inner kind that none of the inheritor's own inheritors takes is
        // still of the inheritor's kind: the nearest level that knows it.
        if (sub->m_typeValue == value) {
            CMap* type = sub->typeFor(message, held, named);
            return type ? type : sub;
        }
        if (sub->m_typeValue == NO_SUBTYPE)
            if (CMap* type = sub->typeFor(message, held, named))
                return type;
    }
    return nullptr;
}

IObject* CMap::createFor(kx::message const& message) {
    CMap* type = typeFor(message);
    return type ? type->create() : nullptr;
}

bool CMap::namesSubtype(kx::message const& message) const {
    IField* field = m_typeSlot ? m_typeSlot->getField() : nullptr;
    return field && field->has(message);
}

bool CMap::isKindOf(IObject* object) const {
    for (CType* type = object->getCType(); type; type = type->parent())
        if (type == this)
            return true;
    return false;
}

// A level's type value names it in the kind slot of the map it inherits.
// Its own kind slot names one of its inheritors, which the object is not:
// that value stays as the record (or the slot's default) gave it.
void CMap::setTypeValues(IObject* object) {
    for (CMap* map = this; map->m_parentMap; map = map->m_parentMap) {
        Slot* slot = map->m_parentMap->m_typeSlot;
        unsigned int value = map->m_typeValue;
        unsigned int present;
        if (slot && value != NO_SUBTYPE && readValue(object, slot, &present))
            memcpy(slot->valueIn(recordOf(object)), &value, sizeof value);
    }
}

bool CMap::matchesType(IObject* object) {
    // The map's columns and forms read its own slots: an object of another
    // type has no room for them, whatever its type slot holds (a value
    // edited in its form, say, before the device made it another kind).
    if (!isKindOf(object))
        return false;
    CMap* child = this;
    for (CMap* up = m_parentMap; up; child = up, up = up->m_parentMap) {
        unsigned int value;
        if (!up->m_typeSlot || child->m_typeValue == NO_SUBTYPE)
            continue;
        if (!readValue(object, up->m_typeSlot, &value) || value != child->m_typeValue)
            return false;
    }
    // An object of the map's own type is one whose kind no inheritor takes.
    if (!m_typeSlot || object->getCType() == this)
        return true;
    unsigned int value;
    if (!readValue(object, m_typeSlot, &value))
        return false;
    for (CMap* sub : m_inheritors)
        if (sub->m_typeValue == value)
            return true;
    return false;
}

void CMap::collectSubtypes(vector<pair<string, CMap*>>& out) {
    for (CMap* sub : m_inheritors) {
        if (sub->canAdd() && sub->predicatePasses())
            out.push_back(pair<string, CMap*>(string(sub->getTitle() ? sub->getTitle() : ""), sub));
        sub->collectSubtypes(out);
    }
}

// Each level's model asks it as it is made: kept, the family's levels are
// each visited once, not once per level above them. The predicates test
// the device's facts, which hold for the session.
bool CMap::offersSubtypes() {
    if (m_offered == Offered::UNKNOWN) {
        bool any = false;
        for (CMap* sub : m_inheritors)
            any = any || (sub->canAdd() && sub->predicatePasses()) || sub->offersSubtypes();
        m_offered = any ? Offered::YES : Offered::NO;
    }
    return m_offered == Offered::YES;
}

void CMap::forgetOfferedSubtypes() {
    for (CMap* map = this; map; map = map->m_parentMap)
        map->m_offered = Offered::UNKNOWN;
}

unsigned int CMap::choiceNumber(CMap* map) {
    for (unsigned int i = 0; i < m_choices.size(); ++i)
        if (m_choices[i] == map)
            return i;
    m_choices.push_back(map);
    return m_choices.size() - 1;
}

CMap* CMap::choiceAt(unsigned int number) const {
    return number < m_choices.size() ? m_choices[number] : nullptr;
}

// The generic names are one registry for the process, so an inheritor may
// belong to another descriptor set and be freed while its ancestors live.
void CMap::leaveFamily() {
    if (!m_parentMap)
        return;
    // A set frees its maps last first: the search starts at the end.
    vector<CMap*>& siblings = m_parentMap->m_inheritors;
    for (unsigned int i = siblings.size(); i > 0; --i)
        if (siblings[i - 1] == this) {
            siblings.erase(siblings.begin() + (i - 1));
            break;
        }
    for (CMap* up = m_parentMap; up; up = up->m_parentMap)
        for (CMap*& choice : up->m_choices)
            if (choice == this)
                choice = nullptr;
    m_parentMap->forgetOfferedSubtypes();
    m_parentMap = nullptr;
}

// --- models ---

ObjectMap* CMap::createContainer() {
    // The object map keeps the path by pointer; a map without one has no
    // table to read.
    if (!path() || !m_factory)
        return nullptr;
    bool addRemove = canAdd() || offersSubtypes();
    ObjectMap* model = m_ordered
                           ? createOrderedObjectMap(m_factory, path(), addRemove,
                                                    m_movable && !isReadOnly(), m_writePermission)
                           : createObjectMap(m_factory, path(), addRemove, m_writePermission);
    model->setReadOnly(isReadOnly());
    if (m_maxObjects)
        model->setMaxObjects(m_maxObjects, m_maxObjectsMessage);
    if (m_removable)
        model->setRemoveCommand(kx::CMD_REMOVEOBJ, true);
    if (m_refetchOnChange)
        model->setRefetchOnChange(true);
    if (m_autoRefresh)
        model->setRefresh(m_autoRefresh, m_refreshFilter);
    else if (m_refreshFilter)
        model->setDefaultRefreshFilter(m_refreshFilter);
    if (m_getAllCommand != NO_COMMAND)
        model->setGetAllCommand(m_getAllCommand, true);
    return model;
}

void CMap::makeModel() {
    if (m_model)
        return;
    if (!m_parentMap) {
        m_model = createContainer();
        if (m_model)
            m_model->addRef();
        return;
    }
    if (!m_parentMap->m_model)
        return;
    m_model = m_parentMap->m_model;
    m_model->addRef();
    if (!m_subtypeFilter)
        m_subtypeFilter = createMapMemberPredicate(this);
    m_filtered =
        createFilteredMap(m_model, m_subtypeFilter, m_factory, canAdd() || offersSubtypes());
    m_filtered->addRef();
}
