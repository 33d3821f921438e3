// The setup manager: a step-by-step set-up dialogue whose steps the device
// decides. Going forward sends the data gathered so far with the current
// step's id; the device answers with the next step (its id, title and data),
// with a final text when the set-up is complete, or with an error. Visited
// steps are kept so that the user can go back and forward again locally.
#pragma once

#include "base/keys.h"
#include "base/string.h"
#include "data/object.h"

unsigned int const SETUP_MANAGER_ID = 1008;

// The set-up command and its fields. The command and error code share the
// number 0xfe0008 and have no name in the key tables.
unsigned int const CMD_SETUP = 0xfe0008u;
unsigned int const ERROR_STEPFAILED = 0xfe0008u;
kx::message_id const STD_SETUPDATA(0x28fe000fu);
kx::u32_id const STD_SETUPSTEP(0x08fe000eu);

// What the step listener hears: a plain step change (not final, no text), a
// failed step (not final, its text), completion or any other error (final,
// the text to show).
class SetupStepEvent : public IBase {
public:
    SetupStepEvent(bool final, string const& text) : m_final(final), m_text(text) {}
    bool isFinal() const { return m_final; }
    string getText() const { return m_text; }

private:
    bool m_final;
    string m_text;
};

inline SetupStepEvent* asSetupStepEvent(IBase* event) {
    return static_cast<SetupStepEvent*>(event);
}

class ISetupManager : public IObjectOwner {
public:
    using IObjectOwner::addListener;
    using IObjectOwner::removeListener;

    // Kept, never told (the form's listeners).
    virtual void addListener(EventListener* listener) = 0;
    virtual void removeListener(EventListener* listener) = 0;
    virtual IObject* getObject() = 0;
    virtual unsigned int getStepId() = 0;
    virtual string getStepTitle() = 0;
    virtual bool isFirstStep() = 0;
    // Back to the first step with no data; a step request still out is
    // withdrawn.
    virtual void reset() = 0;
    // Forward: local moves to a step already visited without asking.
    virtual void next(bool local) = 0;
    virtual void back() = 0;
    virtual void setStepListener(EventListener* listener) = 0;
    // Only when the listener is the one set.
    virtual void clearStepListener(EventListener* listener) = 0;
};

inline ISetupManager* asSetupManager(IBase* base) {
    return base ? static_cast<ISetupManager*>(base->cast(SETUP_MANAGER_ID)) : nullptr;
}

// A new manager (count 0) of the object (or of one the maker makes from an
// empty message) at the path (kept by pointer: it must outlive the manager).
ISetupManager* createSetupManager(IObject* object, unsigned const* path);
ISetupManager* createSetupManager(ObjectMaker maker, unsigned int const* path);
