// The object window's commands (see object_commands.h). Every listener
// handed to the owner, the pane or a question box holds a reference on the
// commands, so a late reply or answer reaches a live object; once the
// window is gone (detach) it does nothing.
#include "objwin/object_commands.h"

#include "base/keys.h"
#include "base/message.h"
#include "data/change_events.h"
#include "data/connection_watch.h"
#include "data/object.h"
#include "data/object_holder.h"
#include "data/object_map.h"
#include "data/packer.h"
#include "objwin/object_pane.h"
#include "objwin/unanswered_commits.h"
#include "widgets/message_box.h"

namespace {

enum Success { CLOSE_ON_SUCCESS, RELOAD_ON_SUCCESS };

// What one commit does: its success action, the enabled value it sets
// first (-1: none) and whether a copy follows it.
struct CommitPlan {
    Success success;
    int enableTarget;
    bool copyAfter;
};

enum Question { ASK_COPY, ASK_ENABLE, ASK_REMOVED };

class Commands;

class ReplyListener : public EventListener {
public:
    ReplyListener(Commands* commands, Success success, unsigned int token)
        : m_commands(commands), m_success(success), m_token(token) {}
    void onEvent(IBase* event) override;

private:
    Reference<Commands> m_commands;
    Success m_success;
    // The commit's entry among the unanswered ones.
    unsigned int m_token;
};

class ContinueListener : public EventListener {
public:
    ContinueListener(Commands* commands, CommitPlan plan) : m_commands(commands), m_plan(plan) {}
    void onEvent(IBase* event) override;

private:
    Reference<Commands> m_commands;
    CommitPlan m_plan;
};

class AnswerListener : public EventListener {
public:
    AnswerListener(Commands* commands, Question question, bool target)
        : m_commands(commands), m_question(question), m_target(target) {}
    void onEvent(IBase* event) override;

private:
    Reference<Commands> m_commands;
    Question m_question;
    bool m_target;
};

class OwnerListener : public EventListener {
public:
    explicit OwnerListener(Commands* commands) : m_commands(commands) {}
    void onEvent(IBase* event) override;
    // Set when the commands go, which the owner may outlive.
    Commands* m_commands;
};

class Commands : public ObjectCommands {
public:
    Commands(IObjectPane* pane, IObject* object, bool readOnly, IObjectWindowFrame* frame)
        : m_pane(pane), m_object(object), m_frame(frame), m_readOnly(readOnly) {}

    ~Commands() override { detach(); }

    void buttons(vector<ButtonSpec>& out) override {
        bool editable = isEditable();
        out.push_back(ButtonSpec{BUTTON_OK, "OK"});
        if (editable) {
            out.push_back(ButtonSpec{BUTTON_CANCEL, "Cancel"});
            out.push_back(ButtonSpec{BUTTON_APPLY, "Apply"});
        }
        out.push_back(ButtonSpec{BUTTON_SPACER, ""});
        bool extra = false;
        if (editable && hasRole(ROLE_ENABLED)) {
            out.push_back(ButtonSpec{BUTTON_ENABLE, "Enable"});
            out.push_back(ButtonSpec{BUTTON_DISABLE, "Disable"});
            extra = true;
        }
        if (editable && hasRole(ROLE_COMMENT)) {
            out.push_back(ButtonSpec{BUTTON_COMMENT, "Comment"});
            extra = true;
        }
        ObjectMap* map = ownerMap();
        if (map && m_object->canClone() && map->canAdd()) {
            out.push_back(ButtonSpec{BUTTON_COPY, "Copy"});
            extra = true;
        }
        if (map && m_object->canRemove() && map->canRemove()) {
            out.push_back(ButtonSpec{BUTTON_REMOVE, "Remove"});
            extra = true;
        }
        if (extra)
            out.push_back(ButtonSpec{BUTTON_END, ""});
    }

    void press(unsigned int id) override {
        if (!m_frame)
            return;
        Reference<Commands> keep(this);
        switch (id) {
        case BUTTON_OK:
            ok();
            break;
        case BUTTON_CANCEL:
            m_frame->closeWindow();
            break;
        case BUTTON_APPLY:
            apply();
            break;
        case BUTTON_ENABLE:
        case BUTTON_DISABLE:
            toggleEnabled();
            break;
        case BUTTON_COMMENT:
            if (offersRowCommands())
                m_frame->openComment(m_object);
            break;
        case BUTTON_COPY:
            if (offersRowCommands())
                copy();
            break;
        case BUTTON_REMOVE:
            if (offersRowCommands())
                remove();
            break;
        }
    }

    bool isChanged() override {
        if (m_pane->isChanged())
            return true;
        IObjectHolder* holder = asObjectHolder(m_object->getOwner());
        return holder && !holder->isGetEnabled();
    }

    bool isEditable() override { return !m_readOnly && !isObjectReadOnly(); }

    // Edits typed while a commit waits for its answer are unapplied all the
    // same; the waiting commit is listed apart (unanswered_commits.h).
    FormInFlight inFlight() override {
        if (isEditable() && m_pane->isChanged())
            return FORM_UNAPPLIED;
        return m_unanswered > 0 ? FORM_UNANSWERED : FORM_SETTLED;
    }

    bool isEnabled() override {
        bool enabled = false;
        if (IPacker* packer = m_object->getPacker())
            packer->get(ROLE_ENABLED, m_object.get(), &enabled);
        return enabled;
    }

    bool offersRowCommands() override { return !isNewInMap(); }

    void fixTitle() override { m_titleFixed = true; }

    void attach() override {
        IObjectOwner* owner = m_object->getOwner();
        if (!owner || m_ownerListener)
            return;
        m_owner = owner;
        m_ownerListener = new OwnerListener(this);
        owner->addListener(m_object, m_ownerListener);
    }

    void detach() override {
        m_frame = nullptr;
        if (!m_ownerListener)
            return;
        m_ownerListener->m_commands = nullptr;
        m_owner->removeListener(m_object, m_ownerListener);
        m_ownerListener = nullptr;
        m_owner = nullptr;
    }

    void onReply(IBase* event, Success success, unsigned int token) {
        // A commit that the lost link itself ended had no answer from the
        // device: it stays counted, and listed for the notice.
        ObjectResultEvent* result = asResultEvent(event);
        bool linkLost = result->failed() && result->getText() == CONNECTION_LOST_TEXT;
        if (!linkLost)
            noteCommitAnswered(token);
        if (m_unanswered > 0 && !linkLost)
            --m_unanswered;
        if (!m_frame || asResultEvent(event)->failed())
            return;
        if (success == CLOSE_ON_SUCCESS)
            m_frame->closeWindow();
        else
            m_pane->reload();
    }

    // The repairs ended: saving again shows what is still wrong.
    void onRepaired(CommitPlan const& plan) {
        if (m_frame && m_pane->save(true))
            commitNow(plan);
    }

    void onAnswer(Question question, bool yes, bool target) {
        if (!m_frame)
            return;
        switch (question) {
        case ASK_COPY:
            if (yes)
                runCommit(CommitPlan{RELOAD_ON_SUCCESS, -1, true});
            else
                makeCopy();
            break;
        case ASK_ENABLE:
            if (yes)
                runCommit(CommitPlan{RELOAD_ON_SUCCESS, target ? 1 : 0, false});
            else
                commitNow(CommitPlan{RELOAD_ON_SUCCESS, target ? 1 : 0, false});
            break;
        case ASK_REMOVED:
            if (!yes) {
                m_frame->closeWindow();
                return;
            }
            forgetID();
            onChanged();
            break;
        }
    }

    void onOwnerEvent(IBase* event) {
        if (!m_frame)
            return;
        Reference<Commands> keep(this);
        if (asContainerEvent(event)->getKind() == CONTAINER_REMOVED)
            onRemoved();
        else
            onChanged();
    }

private:
    bool hasRole(unsigned int role) {
        IPacker* packer = m_object->getPacker();
        return packer && packer->has(role);
    }

    ObjectMap* ownerMap() { return asObjectMap(m_object->getOwner()); }

    bool isObjectReadOnly() {
        bool dynamic = false;
        if (IPacker* packer = m_object->getPacker())
            packer->get(ROLE_DYNAMIC, m_object.get(), &dynamic);
        ObjectMap* map = ownerMap();
        return dynamic || (map && map->isReadOnly());
    }

    bool isNewInMap() { return isNewRow(m_object); }

    void ok() {
        if (!isEditable())
            m_frame->closeWindow();
        else if (isNewInMap() || isChanged())
            runCommit(CommitPlan{CLOSE_ON_SUCCESS, -1, false});
        else
            m_frame->closeWindow();
    }

    void apply() {
        if (isEditable() && (isNewInMap() || isChanged()))
            runCommit(CommitPlan{RELOAD_ON_SUCCESS, -1, false});
    }

    // Saves the form and commits; a form whose invalid fields repair
    // themselves in the background commits when the repairs end.
    void runCommit(CommitPlan const& plan) {
        // What the user typed is read before the save takes it in.
        m_edits.clear();
        m_pane->describeEdits(m_edits);
        m_editedName = m_object->getName();
        if (m_pane->save(false)) {
            commitNow(plan);
            return;
        }
        Reference<EventListener> resume(new ContinueListener(this, plan));
        if (m_pane->waitForResolve(resume))
            return;
        if (m_pane->save(true))
            commitNow(plan);
    }

    void commitNow(CommitPlan const& plan) {
        if (plan.enableTarget >= 0) {
            bool target = plan.enableTarget != 0;
            if (IPacker* packer = m_object->getPacker())
                packer->set(ROLE_ENABLED, m_object.get(), &target);
        }
        if (IObjectOwner* owner = m_object->getOwner()) {
            vector<string> sent;
            sent.swap(m_edits);
            // Named as the user knew it before the edit (a rename included).
            string name = sent.empty() ? m_object->getName() : m_editedName;
            if (plan.enableTarget >= 0)
                sent.push_back(plan.enableTarget ? "Enabled: yes" : "Enabled: no");
            unsigned int token = noteCommitSent(describeCommit(name, sent));
            Reference<EventListener> reply(new ReplyListener(this, plan.success, token));
            // Counted before the request: an owner may answer from inside.
            ++m_unanswered;
            owner->commit(m_object, reply);
            // A typed password went with this request only: a later Apply
            // of the form sends none unless it is typed again.
            if (IPacker* packer = m_object->getPacker())
                packer->sent(m_object.get());
        }
        if (plan.copyAfter && m_frame)
            makeCopy();
    }

    void copy() {
        if (m_pane->isChanged())
            askQuestion("Request for commit", "Do you want commit all the changes before copying?",
                        ASK_COPY, false);
        else
            makeCopy();
    }

    // The object stays to be added as new. Its map's table is keyed on the
    // id in place: should the map hold it again meanwhile, it leaves the
    // table before the id goes.
    void forgetID() {
        ObjectMap* map = ownerMap();
        if (map && m_object->hasID() && map->find(m_object->getID()) == m_object.get())
            map->erase(m_object->getID(), m_object);
        m_object->setID(NO_OBJECT_ID);
    }

    // The map's factory makes the copy of the kind the saved record makes
    // of the object (an edited kind field, or the object's own where the
    // record leaves the kind out), and the copy's own packer fills it: a
    // kind's fields lie at offsets only its own packer knows.
    void makeCopy() {
        ObjectMap* map = ownerMap();
        IPacker* packer = m_object->getPacker();
        IObjectFactory* factory = map ? map->getFactory() : nullptr;
        if (!factory || !packer)
            return;
        kx::message record;
        packer->save(record, m_object.get());
        if (m_object->hasID()) {
            if (IMapModel* model = static_cast<IMapModel*>(map->cast(MAP_MODEL_ID)))
                record.setU32(kx::STD_NEXTID, model->nextID(m_object));
        }
        Reference<IObject> copy(factory->createLike(m_object, record));
        if (!copy)
            return;
        copy->setOwner(map);
        if (IPacker* own = copy->getPacker())
            own->load(record, copy.get());
        m_frame->openCopy(copy);
    }

    void toggleEnabled() {
        bool target = !isEnabled();
        if (m_pane->isChanged()) {
            askQuestion("Request for commit",
                        target ? "Do you want commit all the changes before enabling?"
                               : "Do you want commit all the changes before disabling?",
                        ASK_ENABLE, target);
        } else if (isNewInMap()) {
            m_frame->tell(m_object->getName() + " Error",
                          "Can not enable/disable not added object");
        } else {
            commitNow(CommitPlan{RELOAD_ON_SUCCESS, target ? 1 : 0, false});
        }
    }

    void remove() {
        if (ObjectMap* map = ownerMap())
            map->remove(m_object, nullptr);
        m_frame->closeWindow();
    }

    void askQuestion(char const* title, char const* text, Question question, bool target) {
        Reference<EventListener> answer(new AnswerListener(this, question, target));
        m_frame->ask(title, text, answer);
    }

    // The object left its map: removed on the device, or replaced under its
    // id by an object of another kind, which its form cannot show.
    void onRemoved() {
        ObjectMap* map = ownerMap();
        bool canKeep = m_object->canClone() && map && map->canAdd() && !isObjectReadOnly() &&
                       m_pane->isChanged();
        if (!canKeep) {
            m_frame->closeWindow();
            return;
        }
        IObject* successor = m_object->hasID() ? map->find(m_object->getID()) : nullptr;
        if (successor && successor != m_object.get())
            askQuestion((m_object->getName() + " changed kind").c_str(),
                        "Object changed kind. Do you want to make a copy of it?", ASK_REMOVED,
                        false);
        else
            askQuestion((m_object->getName() + " was removed").c_str(),
                        "Object was removed. Do you want to make a copy of it?", ASK_REMOVED,
                        false);
    }

    // A change of the object, or its add: the device now holds it.
    void onChanged() {
        m_frame->showFlags();
        if (!m_titleFixed)
            m_frame->showName(m_object->getName());
        m_frame->showRowCommands(offersRowCommands());
        if (isEditable() && hasRole(ROLE_ENABLED))
            m_frame->showEnabled(isEnabled());
    }

    Reference<IObjectPane> m_pane;
    Reference<IObject> m_object;
    IObjectWindowFrame* m_frame;
    // Held while followed: the object does not hold its owner.
    Reference<IObjectOwner> m_owner;
    Reference<OwnerListener> m_ownerListener;
    bool m_readOnly;
    bool m_titleFixed = false;
    // Commits sent whose answer has not come.
    unsigned int m_unanswered = 0;
    // The edits of the commit being made and the object's name, read
    // before its save.
    vector<string> m_edits;
    string m_editedName;
};

void ReplyListener::onEvent(IBase* event) {
    m_commands->onReply(event, m_success, m_token);
}

void ContinueListener::onEvent(IBase*) {
    m_commands->onRepaired(m_plan);
}

void AnswerListener::onEvent(IBase* event) {
    m_commands->onAnswer(m_question, asMessageBoxEvent(event)->getValue() == 1, m_target);
}

void OwnerListener::onEvent(IBase* event) {
    if (m_commands)
        m_commands->onOwnerEvent(event);
}

} // namespace

ObjectCommands* createObjectCommands(IObjectPane* pane, IObject* object, bool readOnly,
                                     IObjectWindowFrame* frame) {
    return new Commands(pane, object, readOnly, frame);
}
