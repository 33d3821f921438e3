// The concatenation slot: the texts of two slots shown as one, with a
// separator between them. Each part is another slot of the type named by
// text, or a slot of its own made from a node, which joins the type as this
// slot's child when it realizes. A part that leads back to the concat
// (naming it, a group it sits in, or a concat that names either) refuses
// the type when it realizes (text_parts.h).
#pragma once

#include "base/string.h"
#include "gen/slot.h"
#include "gen/slot_ref.h"

class SConcat : public Slot {
public:
    SConcat() {}
    // Hands the parts it made to the type as its children.
    void realize(SlotMaster* master) override;
    // Both parts' texts with the separator between; a part that is empty
    // leaves the other alone, without the separator.
    string toString(void* record) override;
    void textParts(CType* type, vector<Slot*>& parts) override;

    ASlotRef& first() { return m_first; }
    ASlotRef& second() { return m_second; }
    string const& separator() const { return m_separator; }
    void setSeparator(char const* text) { m_separator = text ? string(text) : string(); }

private:
    ASlotRef m_first;
    ASlotRef m_second;
    string m_separator;
};

SConcat* concat(char const* first, char const* second, char const* sep);
SConcat* concat(Slot* first, Slot* second, char const* sep);
SConcat* concat(char const* first, Slot* second, char const* sep);
// Reads "first", "second" and "sep"; no common keys.
Slot* concatFromNode(JSNode* node);
