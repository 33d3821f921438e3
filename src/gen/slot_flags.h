// Boolean and flag slots: the yes/no facts of a device object. SBool is a
// plain check box; stristate an enumerated value with a negation mark; the
// state slots (enable, active, invalid, dynamic, preset, comment) carry the
// standard state keys every object may have; SFlag and SNumFlag are letters
// in a table row's flags column. Besides a form field most of them feed the
// row's flags (addFlags), its colour (getColor) and the table's filter
// entries (addColumn).
#pragma once

#include "base/keys.h"
#include "base/vector.h"
#include "gen/slot.h"

class IFlag;

class SBool : public ATextSlot {
public:
    SBool();
    // The text-slot keys, then "bit", "def", "id", "inv" and "opt".
    void setup(JSNode* node);

    void realize(SlotMaster* master) override;
    member getMbr() override;
    IConvertor* createConvertor() override;
    IFilterFactory* createFilterFor(IEnum* names) override;
    using ATextSlot::createView;
    // Nonpublic: the hidden value; read-only: a disabled check box; else a
    // check box labelled with the title.
    IView* createView(void* record, bool readOnly) override;
    void ctor(void* record) override;
    void copy(void* record, void const* from) override;

    SBool& id(kx::bool_id key);
    // True when the u32 key is not 0.
    SBool& id(kx::u32_id key);
    // The bit value within the u32 key.
    SBool& id(kx::u32_id key, unsigned int bit);
    SBool& idInv(kx::bool_id key);
    SBool& idInv(kx::u32_id key, unsigned int bit);
    // The key may be absent.
    SBool& optID(kx::bool_id key);
    SBool& def(bool on) {
        m_def = on ? 1 : 0;
        return *this;
    }
    unsigned char defaultValue() const { return m_def; }

private:
    unsigned char m_def;
};

// A 32-bit enumerated value followed by a one-byte negation mark.
class STristate : public ATextSlot {
public:
    void realize(SlotMaster* master) override;
    member getMbr() override;
    // The value's name through the values holder, "!" in front when marked.
    IConvertor* createConvertor() override;
    IFilterFactory* createFilterFor(IEnum* names) override;
    using ATextSlot::createView;
    // Editable: the "Not" toggle in front of a choice of the values.
    IView* createView(void* record, bool readOnly) override;
    void copy(void* record, void const* from) override;
    unsigned int negationMark() override { return sizeof(unsigned int); }
};

// A yes/no letter of the flags column, with an optional band: flags of one
// band exclude each other.
class SFlag : public Slot {
public:
    SFlag();
    ~SFlag() override;
    // The common keys, then "band", "hint", "id", "inv", "nofilter", "val".
    void setup(JSNode* node);

    void realize(SlotMaster* master) override;
    member getMbr() override;
    // One filter entry (unless no-filter), named by the capitalised name.
    void addColumn(ITablePane* pane) override;
    void addFlags(vector<IFlag*>& flags, void* record) override;
    void ctor(void* record) override;
    void copy(void* record, void const* from) override;

    SFlag& id(kx::bool_id key);
    SFlag& idInv(kx::bool_id key);
    // The bit value within the u32 key.
    SFlag& id(kx::u32_id key, unsigned int bit);
    void setLetter(char letter) { m_letter = letter; }
    char letter() const { return m_letter; }
    int band() const { return m_band; }

private:
    IFlag* m_on;
    IFlag* m_off;
    int m_band;
    char m_letter;
    unsigned char m_def;
    bool m_noFilter;
};

// A number whose values name flag letters.
class SNumFlag : public ASlot {
public:
    SNumFlag();
    ~SNumFlag() override;
    // The value-slot keys, then "band", "def", "id" (u) and "c".
    void setup(JSNode* node);

    void realize(SlotMaster* master) override;
    member getMbr() override;
    // One filter entry per entry, in entry order.
    void addColumn(ITablePane* pane) override;
    void addFlags(vector<IFlag*>& flags, void* record) override;
    void ctor(void* record) override;
    void copy(void* record, void const* from) override;

    SNumFlag& id(kx::u32_id key);
    using Slot::add;
    // An entry: the value with a new flag of the letter and the name.
    SNumFlag& add(unsigned int value, char const* name, char letter);
    SNumFlag& def(unsigned int value) {
        m_def = value;
        return *this;
    }
    unsigned int entryCount() const { return static_cast<unsigned int>(m_entries.size()); }
    unsigned int entryValue(unsigned int i) const { return m_entries[i].value; }
    IFlag* entryFlag(unsigned int i) const { return m_entries[i].flag; }

private:
    struct Entry {
        IFlag* flag;
        unsigned int value;
    };
    int m_band;
    unsigned int m_def;
    vector<Entry> m_entries;
};

// The builders: each returns a new slot, named when the name is not null.
SBool* sbool(char const* name);
STristate* stristate(char const* name);
Slot* senable();
Slot* sactive();
Slot* sinvalid();
Slot* sdynamic();
Slot* spreset();
Slot* scomment();
SFlag* sflag(char const* name, char letter);
SNumFlag* snumflag();

// The keywords' descriptor constructors.
Slot* boolFromNode(JSNode* node);
Slot* tristateFromNode(JSNode* node);
Slot* enableFromNode(JSNode* node);
Slot* activeFromNode(JSNode* node);
Slot* invalidFromNode(JSNode* node);
Slot* dynamicFromNode(JSNode* node);
Slot* presetFromNode(JSNode* node);
Slot* commentFromNode(JSNode* node);
Slot* flagFromNode(JSNode* node);
Slot* numFlagFromNode(JSNode* node);
