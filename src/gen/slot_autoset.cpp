// The auto-set slot: its descriptor keys, and the watcher of its field that
// confirms an edit, commits it into the record and sends it as CMD_SET. The
// send is a request: an error reply is shown under the slot's name and
// " Error", and the record and field return to the value before the edit.
#include "gen/slot_autoset.h"

#include "base/keys.h"
#include "base/message.h"
#include "base/stream.h"
#include "data/object.h"
#include "data/packer.h"
#include "views/view.h"
#include "gen/ctype.h"
#include "gen/descriptor_error.h"
#include "gen/field_factory.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"
#include "gen/slot_factory.h"
#include "gen/typedkey.h"
#include "gen/views.h"
#include "link/handler.h"
#include "link/looper.h"
#include "objwin/object_pane.h"
#include "data/error_text.h"
#include "widgets/message_box.h"

#include <stdlib.h>
#include <string.h>

namespace {

// The type tag of a nested-message key.
unsigned int const MESSAGE_KEY_TAG = 0x28000000u;
unsigned int const KEY_NUMBER_MASK = 0x07FFFFFFu;

class AutoSetWatch;

// Hears the answer to the confirmation; holds the watch meanwhile (the form
// may close before the user answers).
class ConfirmAnswer : public EventListener {
public:
    explicit ConfirmAnswer(AutoSetWatch* watch) : m_watch(watch) {}
    void onEvent(IBase* event) override;

private:
    Reference<AutoSetWatch> m_watch;
};

// Hears the device's answer to one set: an error puts the value back.
class SetReply : public EventListener {
public:
    SetReply(AutoSetWatch* watch, kx::message const& before) : m_watch(watch), m_before(before) {}
    void onEvent(IBase* event) override;

private:
    Reference<AutoSetWatch> m_watch;
    kx::message m_before;
};

// Watches the inner field of one form: each valid, changed edit of an
// editable field is confirmed (when asked) and applied. The field holds the
// watch; the watch holds the field and the object only while a question or
// a set is outstanding, so that no cycle outlives the form and an answer
// that comes after the form closed finds both alive.
class AutoSetWatch : public EventListener {
public:
    AutoSetWatch(SAutoSet* slot, void* record, IView* view)
        : m_slot(slot), m_record(record), m_view(view), m_asking(false), m_pending(0) {}

    void onEvent(IBase*) override {
        if (m_asking || !m_view->isValid() || !m_view->isChanged() || !m_view->isActive())
            return;
        if (!m_slot->confirmText()) {
            apply();
            return;
        }
        m_asking = true;
        begin();
        fieldQuestionBox(string(nameOf(m_slot)), string(m_slot->confirmText()),
                         new ConfirmAnswer(this));
    }

    // Puts the record back as it was before the edit and shows it.
    void restore(kx::message const& before) {
        m_slot->inner()->getField()->load(before, m_record);
        m_view->reload();
    }
    SAutoSet* slot() const { return m_slot; }

    void answered(IBase* event) {
        Reference<AutoSetWatch> self(this);
        m_asking = false;
        MessageBoxEvent* answer = asMessageBoxEvent(event);
        if (answer && answer->getValue() == 1)
            apply();
        m_view->reload();
        end();
    }

    // The answer to a set: an error shows and the value before it returns.
    void replied(IBase* event, kx::message const& before) {
        Reference<AutoSetWatch> self(this);
        MessageEvent* reply = asMessageEvent(event);
        kx::message message = reply ? reply->getMessage() : kx::message();
        if (reply && isError(message, nullptr, nullptr)) {
            string title(nameOf(m_slot));
            title += " Error";
            showError(title, message);
            restore(before);
        }
        end();
    }

private:
    void begin() {
        if (m_pending++ == 0) {
            m_heldView = m_view;
            m_heldObject = reinterpret_cast<IObject*>(m_record);
        }
    }
    void end() {
        if (--m_pending == 0) {
            m_heldView = nullptr;
            m_heldObject = nullptr;
        }
    }

    void apply() {
        // The view holds the watch: detaching it below must not end it.
        Reference<AutoSetWatch> self(this);
        begin();
        IField* field = m_slot->inner()->getField();
        kx::message before;
        field->save(before, m_record);
        // The view's own change must not come back here while it saves.
        m_view->removeValueListener(this);
        m_view->save();
        m_view->addValueListener(this);
        kx::message value;
        field->save(value, m_record);
        kx::message sent;
        if (m_slot->wrapKey() != 0xFFFFFFFFu) {
            unsigned int key = (m_slot->wrapKey() & KEY_NUMBER_MASK) | MESSAGE_KEY_TAG;
            sent.setMessage(kx::message_id(key), value);
        } else {
            sent = value;
        }
        getGlobalHandler()->request(kx::CMD_SET, m_slot->path(), sent, new SetReply(this, before),
                                    0);
    }

    SAutoSet* m_slot;
    void* m_record;
    IView* m_view;
    bool m_asking;
    unsigned int m_pending;
    Reference<IView> m_heldView;
    Reference<IObject> m_heldObject;
};

void ConfirmAnswer::onEvent(IBase* event) {
    m_watch->answered(event);
}

void SetReply::onEvent(IBase* event) {
    m_watch->replied(event, m_before);
}

} // namespace

SAutoSet::~SAutoSet() {
    if (!m_handed)
        delete m_inner;
    free(m_confirm);
}

bool SAutoSet::add(Slot* inner) {
    if (m_inner)
        return false;
    m_inner = inner;
    return true;
}

void SAutoSet::realize(SlotMaster* master) {
    if (m_inner && !m_handed) {
        m_handed = true;
        master->addChild(this, m_inner);
    }
    CType* type = master->getCType();
    m_path = type ? type->path() : nullptr;
}

void SAutoSet::addView(IObjectPane* pane, void* record, bool readOnly, Views& views) {
    if (!m_inner)
        return;
    m_inner->addView(pane, record, readOnly, views);
    IView* view = views.at(m_inner->index());
    if (!view)
        return;
    views.add(this, view);
    if (m_path && m_inner->getField())
        view->addValueListener(
            Reference<EventListener>(new AutoSetWatch(this, record, view)).get());
}

SAutoSet* SAutoSet::confirm(char const* text) {
    free(m_confirm);
    m_confirm = copyText(text);
    return this;
}

SAutoSet* SAutoSet::key(unsigned int key) {
    m_key = key;
    return this;
}

bool SAutoSet::setup(JSNode* node) {
    Slot::setup(node);
    for (JSNode* child = node->firstChild(); child; child = child->next) {
        char const* k = child->key;
        if (!k)
            continue;
        if (keyIs(k, "confirm") && child->type == JSNode::STRING)
            confirm(child->value.text);
        else if (keyIs(k, "id") && child->type == JSNode::STRING)
            m_key = readTypedKey(child);
        else if (keyIs(k, "c") && !m_inner)
            m_inner = readFirstChild(child);
    }
    return m_inner != nullptr;
}

SAutoSet* sautoset(char const* name) {
    return named(new SAutoSet(), name);
}

Slot* autosetFromNode(JSNode* node) {
    SAutoSet* slot = new SAutoSet();
    if (!slot->setup(node) || !slot->inner()->getField()) {
        logStream << "autoset without a keyed value slot: " << nameOf(slot) << endl;
        DESCRIPTOR_ASSERT();
        delete slot;
        return nullptr;
    }
    return slot;
}
