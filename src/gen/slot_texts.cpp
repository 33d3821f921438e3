// The text slots: setup from descriptor nodes, record values, bindings,
// convertors, filters, views and columns.
#include "gen/slot_texts.h"

#include "data/held_bytes.h"
#include "data/field_kinds.h"
#include "data/login_info.h"
#include "data/packer.h"
#include "values/accessor.h"
#include "values/convertor.h"
#include "values/enum_convertors.h"
#include "values/filter.h"
#include "values/filter_factories.h"
#include "values/text_convertors.h"
#include "values/wrapper_convertors.h"
#include "gen/composite_binders.h"
#include "gen/enum_holder.h"
#include "gen/field_factory.h"
#include "gen/hidden_value_view.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"
#include "gen/secret_log_keys.h"
#include "gen/slot_field.h"
#include "gen/typedkey.h"

#include <new>

namespace {

unsigned int const NONE = 0xFFFFFFFFu;
// "big" widens the editor to at least this; "verybig" sets the wide one.
unsigned int const BIG_COLS = 10;
unsigned int const VERY_BIG_COLS = 20;
// The version texts' editor width.
unsigned int const VERSION_COLS = 10;
// Widget sizes from descriptors are cut here.
unsigned int const MAX_WIDGET_SIZE = 512;

// Reads the node's value as a u32 (0 when it has none) and caps it, so "cols": 2000 becomes 512
// while "cols": 40 stays 40.
unsigned int widgetSize(JSNode* node) {
    unsigned int size = node->getU32(0);
    return size > MAX_WIDGET_SIZE ? MAX_WIDGET_SIZE : size;
}

// The value an SStringArray keeps in the record: ctor builds it in place at the slot's offset, and
// dtor destroys it there.
typedef vector<string> Strings;

// A stored secret that is shown masked. With "private" it gets a view with no editing at all.
// Otherwise it gets a masked editor, which is locked when the slot or the caller asks for
// read-only.
class SSecret : public SString {
public:
    SSecret() : m_private(false) {}
    void readPrivate(JSNode* node) {
        // Only the presence of a "private" child counts, not its value. setup does not read it, so
        // secretFromNode calls this after setup.
        if (node && node->child("private"))
            m_private = true;
    }
    IConvertor* createConvertor() override { return passwordConvertor(minLength(), maxLength()); }
    IColumn* createColumn() override {
        // The column reads the value through a member built from the slot's offset.
        SlotMember value(this);
        return fieldPasswordColumn(value.m, getConvertor());
    }
    IView* createView(void* record, bool ro) override {
        string* value = &valueOf(record);
        // A private secret gets the plain password view whatever the read-only state, so no editor
        // is ever offered for it.
        if (m_private)
            return fieldPasswordView(getTitle(), value, getConvertor());
        bool locked = readOnly() || ro;
        IView* view = fieldPasswordEditView(getTitle(), value, getConvertor(), locked);
        // The optional wrapper goes only around an editor that can be used; a locked one is
        // returned bare.
        if (optional() && !locked)
            return optionalFieldView(getTitle(), value, getConvertor(), view);
        return view;
    }
    bool isPrivate() const { return m_private; }
    // Every container counts this slot as secret, so its field's texts are registered under the
    // container that asks.
    bool kindSecretWithin(unsigned int) override { return true; }
    void registerKindSecrets(unsigned int container, unsigned int) override {
        registerSecretTexts(getField(), container);
    }

private:
    bool m_private;
};

// A password's binding: it writes only a password the record holds, so that
// whatever packs the password (the type, a wrapper, a union, a tuple, a
// list's element) leaves an untyped one out.
class TypedOnlyField : public ForwardingField {
public:
    // Wraps the slot's earlier binding and defers everything except save to it.
    TypedOnlyField(IField* inner, Slot* password) : ForwardingField(inner), m_password(password) {}
    // Asks the password slot on each save, so a record whose password is empty packs nothing for
    // it. The cast exists only because withheld takes a non-const record.
    void save(kx::message& m, void const* record) override {
        if (!m_password->withheld(const_cast<void*>(record)))
            m_inner->save(m, record);
    }

private:
    Slot* m_password;
};

class SPassword : public SString {
public:
    SPassword() : m_bound(false) {}
    // m_bound keeps a second realize from wrapping the wrapper again. A slot with no binding gets
    // no wrapper.
    void realize(SlotMaster* master) override {
        if (getField() && !m_bound) {
            m_bound = true;
            field(new TypedOnlyField(getField(), this));
        }
        SString::realize(master);
    }
    // No table column: a password never appears in a row.
    IColumn* createColumn() override { return nullptr; }
    IView* createView(void* record, bool ro) override {
        // A read-only form shows no password field at all. An editable one gets a plain text
        // editor without the slot's convertor.
        return ro ? nullptr : fieldTextEditView(getTitle(), &valueOf(record));
    }
    // The device never tells the password: the record holds one only once
    // the user typed it, and only until a request carried it.
    bool withheld(void* record) override { return valueOf(record).empty(); }
    bool kindSecretWithin(unsigned int) override { return true; }
    void registerKindSecrets(unsigned int container, unsigned int) override {
        registerSecretTexts(getField(), container);
    }
    // Clears the typed password once a request has carried it. The next save then withholds it
    // until the user types it again.
    void sent(void* record) override { valueOf(record) = string(); }

private:
    bool m_bound;
};

class SScript : public SString {
public:
    // A non-public script shows nothing (the base SString would still give a hidden view).
    // Otherwise the text is a label, locked by either read-only flag.
    IView* createView(void* record, bool ro) override {
        if (hasFlag(SLOT_NONPUBLIC))
            return nullptr;
        return fieldLabelView(getTitle(), &valueOf(record), readOnly() || ro);
    }
};

class SVersion : public SString {
public:
    IConvertor* createConvertor() override { return categoryTextConvertor(); }
    // A fixed width; a "cols" key set on a version slot is ignored.
    unsigned int getFieldWidth() override { return VERSION_COLS; }
};

class SMultilineString : public SString {
public:
    // One line until a "lines" key says otherwise.
    SMultilineString() : m_lines(1) {}
    void readLines(JSNode* node) {
        // "lines" goes through the same cap as the widths, so 600 becomes 512, and a value of 0 is
        // kept as 0.
        JSNode* lines = node ? node->child("lines") : nullptr;
        if (lines)
            m_lines = widgetSize(lines);
    }
    IView* createView(void* record, bool ro) override {
        if (hasFlag(SLOT_NONPUBLIC))
            return nullptr;
        void* value = valueIn(record);
        // Read-only gives a text box, and editable gives a text editor. Both use the slot's width
        // and m_lines.
        if (readOnly() || ro)
            return fieldTextBoxView(getTitle(), value, getConvertor(), getFieldWidth(), m_lines);
        return fieldTextView(getTitle(), value, getConvertor(), getFieldWidth(), m_lines);
    }

private:
    unsigned int m_lines;
};

} // namespace

// --- SString ---

SString::SString()
    : m_minLength(0), m_maxLength(NONE), m_cols(0), m_defUser(false), m_strict(false),
      m_fullCategory(false), m_ipList(false) {}

// Keys are switched on their lead word; the longer keys are also matched in full with keyIs. Order
// matters for width: "cols": 4 then "big": 1 gives 10, "cols": 15 with "big" stays 15, "verybig"
// sets 20 outright, and a later "cols" overwrites any of them.
void SString::setup(JSNode* node) {
    ATextSlot::setup(node);
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        switch (leadWord(key)) {
        case keyWord("min"):
            m_minLength = child->getU32(0);
            break;
        case keyWord("max"):
            // A "max" without a number leaves the length unbounded, the same as no "max" at all.
            m_maxLength = child->getU32(NONE);
            break;
        case keyWord("cols"):
            m_cols = widgetSize(child);
            break;
        case keyWord("big"):
            if (child->getU32(0) != 0 && m_cols < BIG_COLS)
                m_cols = BIG_COLS;
            break;
        case keyWord("very"):
            if (keyIs(key, "verybig") && child->getU32(0) != 0)
                m_cols = VERY_BIG_COLS;
            break;
        case keyWord("def"):
            // Only a string node sets the default; any other type leaves the earlier default in
            // place.
            if (child->type == JSNode::STRING)
                m_def = string(child->value.text);
            break;
        case keyWord("defu"):
            if (keyIs(key, "defuser"))
                m_defUser = child->getU32(0) != 0;
            break;
        case keyWord("stri"):
            if (keyIs(key, "strict"))
                m_strict = child->getU32(0) != 0;
            break;
        case keyWord("full"):
            if (keyIs(key, "fullcategory"))
                m_fullCategory = child->getU32(0) != 0;
            break;
        case keyWord("ipli"):
            if (keyIs(key, "iplist"))
                m_ipList = child->getU32(0) != 0;
            break;
        case keyWord("id"):
            // Only a key typed as a string binds the slot. Any other typed key is skipped, which
            // leaves the fallback binding below to apply.
            if (isTypedKey(child, KEY_STRING))
                id(kx::string_id(readTypedKey(child)));
            break;
        default:
            break;
        }
    }
    // Every text slot carries a field, if only one that never meets a key.
    if (!getField())
        id(kx::string_id(NONE));
}

void SString::realize(SlotMaster* master) {
    // The record reserves a string's bytes here. ctor constructs the string in place and dtor
    // destroys it, so the two must be paired for every record.
    master->allocate(this, sizeof(string), true, true);
    master->addKey(this, readOnly(), optional());
}

member SString::getMbr() {
    member m;
    init(m, offset(), mbr_type_string());
    return m;
}

IConvertor* SString::createConvertor() {
    // The order decides: "strict" with a value list restricts input to that list and wins over
    // "iplist". "strict" without a list falls through to the address convertor or the plain
    // length-checked text.
    if (m_strict && values())
        return selectionConvertor(values()->getEnum());
    if (m_ipList)
        return addressTextConvertor();
    return textConvertor(m_minLength, m_maxLength, m_fullCategory);
}

IFilterFactory* SString::createFilterFor(IEnum* names) {
    SlotMember value(this);
    return stringFilterFactory(value.m, names);
}

IView* SString::createView(void* record, bool ro) {
    // A non-public text keeps a hidden view holding its value, where the other kinds return no
    // view.
    if (hasFlag(SLOT_NONPUBLIC))
        return hiddenValueView(valueIn(record));
    // Only an editable slot without a value list gets the free string editor capped at the maximum
    // length. A slot with a list, or a read-only one, takes the base view.
    if (!readOnly() && !ro && !values()) {
        void* value = valueIn(record);
        IView* view =
            fieldStringView(getTitle(), value, getConvertor(), getFieldWidth(), m_maxLength);
        return optional() ? optionalFieldView(getTitle(), value, getConvertor(), view) : view;
    }
    return ATextSlot::createView(record, ro);
}

void SString::ctor(void* record) {
    // An empty default is not copied: a copy of an empty text takes a heap
    // block of its own, one per row of a table, which a table of a million
    // rows pays in tens of megabytes and as many allocations.
    string* value =
        m_def.empty() ? new (valueIn(record)) string() : new (valueIn(record)) string(m_def);
    // "defuser" overrides "def": the default is built first and then replaced by the login's user
    // name.
    if (m_defUser)
        *value = getLogin()->getUser();
}

void SString::dtor(void* record) {
    valueOf(record).~string();
}

unsigned long long SString::heldBytes(void* record) {
    return ::heldBytes(valueOf(record));
}

// from is the start of a whole source record, so the slot's offset is added there too. The address
// check skips assigning a string to itself when both records are the same.
void SString::copy(void* record, void const* from) {
    string const& source =
        *reinterpret_cast<string const*>(static_cast<unsigned char const*>(from) + offset());
    string& target = valueOf(record);
    if (&target != &source)
        target = source;
}

// The binding packs the record's string under the given key.
SString& SString::id(kx::string_id key) {
    ValueMember value(mbr_type_string());
    field(slotField(this, createStringElement(value.m, key)));
    return *this;
}

// --- SStringArray ---

SStringArray::SStringArray() : m_cols(0), m_rows(0) {}

// Unlike SString, no fallback binding is made, so an array without a string-array "id" has no
// field.
void SStringArray::setup(JSNode* node) {
    ATextSlot::setup(node);
    for (JSNode* child = node ? node->firstChild() : nullptr; child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        switch (leadWord(key)) {
        case keyWord("id"):
            if (isTypedKey(child, KEY_STRING_ARRAY))
                id(kx::string_array_id(readTypedKey(child)));
            break;
        case keyWord("cols"):
            m_cols = widgetSize(child);
            break;
        case keyWord("rows"):
            m_rows = widgetSize(child);
            break;
        default:
            break;
        }
    }
}

void SStringArray::realize(SlotMaster* master) {
    // The record holds a vector of strings, built by ctor and destroyed by dtor.
    master->allocate(this, sizeof(Strings), true, true);
    master->addKey(this, readOnly(), optional());
}

member SStringArray::getMbr() {
    member m;
    init(m, offset(), mbr_type_StringArray());
    return m;
}

IConvertor* SStringArray::createConvertor() {
    // The list is edited as one text. Each element goes through an unbounded text convertor that
    // takes no category option.
    return arrayConvertor(stringAccessor(), textConvertor(0, NONE, false), false);
}

IFilterFactory* SStringArray::createFilterFor(IEnum*) {
    SlotMember value(this);
    ValueMember element(mbr_type_string());
    // The filter tests each element with a plain string filter that carries no value names; the
    // names passed in are not used.
    return arrayFilterFactory(value.m, stringAccessor(), stringFilterFactory(element.m, nullptr));
}

IView* SStringArray::createView(void* record, bool ro) {
    if (hasFlag(SLOT_NONPUBLIC))
        return nullptr;
    // Read-only shows a text box sized by "cols" and "rows". Editable passes false on to the base,
    // since ro is already known to be false on this path.
    if (readOnly() || ro)
        return fieldTextBoxView(getTitle(), valueIn(record), getConvertor(), m_cols, m_rows);
    return ATextSlot::createView(record, false);
}

void SStringArray::ctor(void* record) {
    new (valueIn(record)) Strings();
}

void SStringArray::dtor(void* record) {
    static_cast<Strings*>(valueIn(record))->~Strings();
}

unsigned long long SStringArray::heldBytes(void* record) {
    return ::heldBytes(*static_cast<Strings*>(valueIn(record)));
}

// Copying goes element by element into the cleared target; the same-address check keeps a record
// from clearing its own source.
void SStringArray::copy(void* record, void const* from) {
    Strings const& source =
        *reinterpret_cast<Strings const*>(static_cast<unsigned char const*>(from) + offset());
    Strings& target = *static_cast<Strings*>(valueIn(record));
    if (&target == &source)
        return;
    target.clear();
    for (string const& item : source)
        target.push_back(item);
}

SStringArray& SStringArray::id(kx::string_array_id key) {
    ValueMember value(mbr_type_generic(sizeof(Strings)));
    field(slotField(this, createStringArrayElement(value.m, key, kx::bool_id(NONE), false)));
    return *this;
}

// These sizes are set as given, without the 512 cap that the descriptor keys go through.
SStringArray& SStringArray::size(unsigned int cols, unsigned int rows) {
    m_cols = cols;
    m_rows = rows;
    return *this;
}

// --- builders and keywords ---

SString* sstring(char const* name) {
    return named(new SString, name);
}
SString* ssecret(char const* name) {
    return named(new SSecret, name);
}
SString* spassword(char const* name) {
    return named(new SPassword, name);
}
SString* sscript(char const* name) {
    return named(new SScript, name);
}
SString* sversion(char const* name) {
    return named(new SVersion, name);
}
SString* smultilineString(char const* name) {
    return named(new SMultilineString, name);
}
SStringArray* sstringArray(char const* name) {
    return named(new SStringArray, name);
}

Slot* stringFromNode(JSNode* node) {
    return fromNode(sstring(nullptr), node);
}
// Built directly, not through fromNode, so that readPrivate runs right after setup.
Slot* secretFromNode(JSNode* node) {
    SSecret* slot = new SSecret;
    slot->setup(node);
    slot->readPrivate(node);
    return slot;
}
Slot* passwordFromNode(JSNode* node) {
    return fromNode(spassword(nullptr), node);
}
Slot* scriptFromNode(JSNode* node) {
    return fromNode(sscript(nullptr), node);
}
Slot* versionFromNode(JSNode* node) {
    return fromNode(sversion(nullptr), node);
}
Slot* multilineStringFromNode(JSNode* node) {
    // Built directly so that "lines" is read after the common setup.
    SMultilineString* slot = new SMultilineString;
    slot->setup(node);
    slot->readLines(node);
    return slot;
}
Slot* stringArrayFromNode(JSNode* node) {
    return fromNode(sstringArray(nullptr), node);
}
