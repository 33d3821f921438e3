// Text slots: a string value of an object. SString keeps plain text with
// length limits and an editor width; its kinds show a stored secret hidden,
// take a password that is only entered, show script text as a label, sort
// version texts by category and edit several lines. SStringArray keeps a
// list of strings edited as one text.
#pragma once

#include "base/keys.h"
#include "base/string.h"
#include "gen/slot.h"

class SString : public ATextSlot {
public:
    SString();
    // The text-slot keys, then "min", "max", "cols", "big", "verybig",
    // "def", "defuser", "strict", "fullcategory", "iplist" and "id" (s);
    // without a binding the slot is bound to the all-ones string key.
    void setup(JSNode* node);

    void realize(SlotMaster* master) override;
    member getMbr() override;
    IConvertor* createConvertor() override;
    IFilterFactory* createFilterFor(IEnum* names) override;
    using ATextSlot::createView;
    IView* createView(void* record, bool readOnly) override;
    unsigned int getFieldWidth() override { return m_cols; }
    // The default text, or the logged-in user's name.
    void ctor(void* record) override;
    void dtor(void* record) override;
    unsigned long long heldBytes(void* record) override;
    void copy(void* record, void const* from) override;

    SString& id(kx::string_id key);
    string const& def() const { return m_def; }
    unsigned int minLength() const { return m_minLength; }
    unsigned int maxLength() const { return m_maxLength; }
    unsigned int cols() const { return m_cols; }
    void setCols(unsigned int cols) { m_cols = cols; }

protected:
    string& valueOf(void* record) { return *static_cast<string*>(valueIn(record)); }

private:
    string m_def;
    unsigned int m_minLength;
    unsigned int m_maxLength;
    unsigned int m_cols;
    bool m_defUser;
    bool m_strict;
    bool m_fullCategory;
    bool m_ipList;
};

class SStringArray : public ATextSlot {
public:
    SStringArray();
    bool holdsTextList() override { return true; }
    // The text-slot keys, then "id" (S), "cols" and "rows".
    void setup(JSNode* node);
    void realize(SlotMaster* master) override;
    member getMbr() override;
    IConvertor* createConvertor() override;
    IFilterFactory* createFilterFor(IEnum* names) override;
    using ATextSlot::createView;
    IView* createView(void* record, bool readOnly) override;
    unsigned int getFieldWidth() override { return m_cols; }
    void ctor(void* record) override;
    void dtor(void* record) override;
    unsigned long long heldBytes(void* record) override;
    void copy(void* record, void const* from) override;

    SStringArray& id(kx::string_array_id key);
    SStringArray& size(unsigned int cols, unsigned int rows);

private:
    unsigned int m_cols;
    unsigned int m_rows;
};

// The builders: a new slot, named when the name is not null.
SString* sstring(char const* name);
SString* ssecret(char const* name);
SString* spassword(char const* name);
SString* sscript(char const* name);
SString* sversion(char const* name);
SString* smultilineString(char const* name);
SStringArray* sstringArray(char const* name);

// The keywords' descriptor constructors.
Slot* stringFromNode(JSNode* node);
Slot* secretFromNode(JSNode* node);
Slot* passwordFromNode(JSNode* node);
Slot* scriptFromNode(JSNode* node);
Slot* versionFromNode(JSNode* node);
Slot* multilineStringFromNode(JSNode* node);
Slot* stringArrayFromNode(JSNode* node);
