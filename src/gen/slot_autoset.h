// The auto-set slot: a field whose edits go to the device at once as a set
// command (after a confirmation when it has one) instead of waiting for the
// form's commit. It wraps the slot of the value ("c"); a refused edit, or
// one the device answers with an error, returns the field to its value
// before the edit.
#pragma once

#include "gen/slot.h"

class SAutoSet : public Slot {
public:
    SAutoSet()
        : m_inner(nullptr), m_handed(false), m_path(nullptr), m_confirm(nullptr),
          m_key(0xFFFFFFFFu) {}
    ~SAutoSet() override;

    bool isReadOnly() override { return true; }
    bool add(Slot* inner) override;
    // Hands the inner slot to the master and takes the type's path.
    void realize(SlotMaster* master) override;
    // The inner slot's field, watched: each edit is applied at once.
    void addView(IObjectPane* pane, void* record, bool readOnly, Views& views) override;
    bool needsId() override { return false; }

    SAutoSet* confirm(char const* text);
    // The key the value's message is sent under, nested (0xFFFFFFFF: none).
    SAutoSet* key(unsigned int key);
    Slot* inner() const { return m_inner; }
    char const* confirmText() const { return m_confirm; }
    unsigned int wrapKey() const { return m_key; }
    unsigned int const* path() const { return m_path; }

    // Reads "confirm", "c" (one slot) and "id"; false when the node makes no
    // inner slot.
    bool setup(JSNode* node);

private:
    Slot* m_inner;
    // Once realized, the inner slot belongs to the master.
    bool m_handed;
    unsigned int const* m_path;
    char* m_confirm;
    unsigned int m_key;
};

SAutoSet* sautoset(char const* name);
// The keyword's constructor: null (a descriptor error) when "c" makes no
// slot or the slot has no key to send its value under.
Slot* autosetFromNode(JSNode* node);
