// Test aids of the object maps: a small record type with a packer, an
// in-process table that answers like a device (with switches for failures,
// page sizes and the credit policy), and recorders of container events,
// write results and error boxes.
#pragma once

#include "base/keys.h"
#include "data/change_events.h"
#include "data/field_kinds.h"
#include "data/held_bytes.h"
#include "data/login_info.h"
#include "data/map_registry.h"
#include "data/object_map.h"
#include "link/link_test_util.h"
#include "link/local_handler.h"
#include "data/error_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace maptest {

// Keys of the name and value fields, shared by the packer, record() and the table's fieldsOf.
kx::string_id const NAME_KEY(0x10);
kx::u32_id const VALUE_KEY(0x11);

// A device record: a name and a number.
class Item : public IObject {
public:
    IPacker* getPacker() override;
    string toString() override { return name; }
    // Counts the object's own size plus the bytes held by its name.
    unsigned long long footprint() override { return sizeof(Item) + heldBytes(name); }
    string name;
    unsigned int value = 0;
};

// Builds the packer once per process; later calls return the same one.
inline IPacker* Item::getPacker() {
    static Reference<IPacker> packer;
    if (!packer) {
        Item probe;
        // Offsets are taken from the IObject base of a probe, not from the Item address, so the
        // packer works on IObject pointers such as those makeItem returns.
        char* base = reinterpret_cast<char*>(static_cast<IObject*>(&probe));
        member name, value;
        init(name, (unsigned int)(reinterpret_cast<char*>(&probe.name) - base), mbr_type_string());
        init(value, (unsigned int)(reinterpret_cast<char*>(&probe.value) - base),
             mbr_type_generic(4));
        packer = createPacker();
        // Element 10 maps the name string to NAME_KEY, and element 11 maps the 4-byte value to
        // VALUE_KEY.
        packer->add(10, createStringElement(name, NAME_KEY));
        packer->add(11, createU32Element(value, VALUE_KEY));
        // The member descriptions are released once the elements have been made from them.
        destroy(name);
        destroy(value);
    }
    return packer;
}

// Returns the new Item as an IObject* turned into void*, so the caller has to turn it back into
// IObject* before any use.
inline void* makeItem(kx::message const&) {
    return static_cast<IObject*>(new Item);
}

// Valid only for objects that are Items, such as those makeItem makes.
inline Item* item(IObject* object) {
    return static_cast<Item*>(object);
}

inline kx::message record(char const* name, unsigned int value) {
    kx::message m;
    m.setString(NAME_KEY, name);
    m.setU32(VALUE_KEY, value);
    return m;
}

// Flattens a message and copies the bytes into a std::vector, which gtest can compare and print.
inline std::vector<unsigned char> bytesOf(kx::message const& m) {
    vector<unsigned char> b;
    m.flatten(b);
    return std::vector<unsigned char>(b.begin(), b.end());
}

// An in-process table that answers set, add, remove, get and credit like a
// device, records every request, and fails on demand.
class TableHandler : public LocalHandler {
public:
    explicit TableHandler(unsigned int id) : LocalHandler(id) {}

    void dispatch(kx::message const& request) override {
        // Every request is recorded first, held and failed ones included, so count() sees each
        // attempt.
        requests.push_back(request);
        unsigned int command = request.getU32(kx::SYS_CMD, 0);
        if (command == kx::CMD_ADDOBJ && holdAdds) {
            heldAdds.push_back(request);
            return;
        }
        // With policiesFail the policy request fails with ERROR_NOTALLOWED; otherwise
        // creditAllowed answers with a list that includes credit; with neither set, the base
        // handler answers.
        if (command == kx::CMD_GETPOLICIES && (policiesFail || creditAllowed)) {
            kx::message reply =
                policiesFail ? errorMessage(kx::ERROR_NOTALLOWED, string()) : policiesWithCredit();
            getHandler()->reply(request, reply);
            return;
        }
        // One failure only: failGetAll is cleared, so the next load is answered normally.
        if (command == kx::CMD_GETALL && failGetAll != 0) {
            kx::message reply = errorMessage(failGetAll, string());
            failGetAll = 0;
            getHandler()->reply(request, reply);
            return;
        }
        LocalHandler::dispatch(request);
        // Runs after the base handler has answered, so the hook sees the table as that page left
        // it.
        if (command == kx::CMD_GETALL && afterGetAll)
            afterGetAll();
    }

    void receive(kx::message const& message) override {
        if (message.getU32(kx::SYS_CMD, 0) == kx::CMD_GETALL)
            ++getAllsReceived;
        LocalHandler::receive(message);
    }

    kx::message getAll(kx::message const& request) override {
        // With a page size the reply is one page from pageOf, and extraLoadRecords are not added
        // to it.
        if (pageSize != 0)
            return pageOf(request);
        // With onePage every object goes into a single STD_OBJS list built here. Otherwise the
        // base handler's reply is used, and the loop below adds nothing because its condition
        // tests onePage.
        kx::message reply = onePage ? kx::message() : LocalHandler::getAll(request);
        vector<vector<unsigned char>>& records = reply.editMessageArray(kx::STD_OBJS);
        for (auto it = objects().begin(); onePage && it != objects().end(); ++it) {
            vector<unsigned char> b;
            it->second.flatten(b);
            records.push_back(b);
        }
        // Extra records go at the end of the reply in both cases, with no check against the stored
        // ids.
        for (kx::message const& extra : extraLoadRecords) {
            vector<unsigned char> b;
            extra.flatten(b);
            records.push_back(b);
        }
        return reply;
    }

    kx::message onAddObj(kx::message const& request) override {
        // Add and set fail with ERROR_FAILED and a text, whereas remove fails with
        // ERROR_NOTALLOWED and no text.
        if (failWrites)
            return errorMessage(kx::ERROR_FAILED, "device says no");
        // Only the name and value are kept; the request's system fields do not reach the stored
        // object.
        kx::message object = fieldsOf(request);
        unsigned int id = addObject(object);
        kx::message reply;
        // addReplyId lets a test give the map an id other than the one just stored.
        reply.setU32(kx::STD_ID, addReplyId != 0 ? addReplyId : id);
        return reply;
    }

    kx::message onSetObj(kx::message const& request) override {
        if (failWrites)
            return errorMessage(kx::ERROR_FAILED, "device says no");
        unsigned int id = request.getU32(kx::STD_ID, 0);
        // Setting an id that the table lacks is refused with ERROR_UNKNOWNID rather than creating
        // it.
        if (!objects().contains(id))
            return errorMessage(kx::ERROR_UNKNOWNID, string());
        kx::message object = fieldsOf(request);
        setObject(id, object);
        return kx::message();
    }

    kx::message onRemoveObj(kx::message const& request) override {
        if (failWrites)
            return errorMessage(kx::ERROR_NOTALLOWED, string());
        // Removing an unknown id answers ERROR_UNKNOWNID.
        if (!removeObject(request.getU32(kx::STD_ID, 0)))
            return errorMessage(kx::ERROR_UNKNOWNID, string());
        return kx::message();
    }

    kx::message onCommand(unsigned int command, kx::message const& request) override {
        if (command == kx::CMD_CREDIT) {
            // Credit requests are only recorded, as 0 when SYS_CREDIT is absent, and are answered
            // with an empty message.
            credits.push_back(request.getU32(kx::SYS_CREDIT, 0));
            return kx::message();
        }
        if (command == kx::CMD_GETOBJ) {
            // A single-object fetch answers with the stored record itself, or with
            // ERROR_UNKNOWNID.
            auto it = objects().find(request.getU32(kx::STD_ID, 0));
            if (it == objects().end())
                return errorMessage(kx::ERROR_UNKNOWNID, string());
            return it->second;
        }
        // Any other command is left to notImplemented.
        return notImplemented(request);
    }

    // Answers the adds held so far, as a device that took its time would.
    void answerHeldAdds() {
        // holdAdds is cleared first, or dispatch would hold each add again. The swap empties
        // heldAdds before the requests are dispatched again, and each held add is recorded in
        // requests a second time.
        holdAdds = false;
        std::vector<kx::message> held;
        held.swap(heldAdds);
        for (kx::message const& request : held)
            dispatch(request);
    }

    // One CMD_NOTIFY with these records to every subscriber of the path.
    void notifyRecords(unsigned int clientId, std::vector<kx::message> const& records) {
        kx::message message;
        // Addressed by SYS_TO to the one client id passed in, which subscriber() or the subscribe
        // request's SYS_FROM gives.
        message.setU32Array(kx::SYS_TO, &clientId, 1);
        message.setU32(kx::SYS_CMD, kx::CMD_NOTIFY);
        vector<vector<unsigned char>>& list = message.editMessageArray(kx::STD_OBJS);
        for (kx::message const& r : records) {
            vector<unsigned char> b;
            r.flatten(b);
            list.push_back(b);
        }
        getHandler()->send(0u, message);
    }

    // The map endpoint's id, from its last subscription (SYS_FROM [0, id]).
    unsigned int subscriber() const {
        // Searches from the newest request, so a resubscription's id wins; gives 0 when there was
        // no subscribe.
        for (auto r = requests.rbegin(); r != requests.rend(); ++r)
            if (r->getU32(kx::SYS_CMD, 0) == kx::CMD_SUBSCRIBE)
                return r->getU32Array(kx::SYS_FROM)[1];
        return 0;
    }

    // Counts recorded requests of one command, held and failed ones included.
    unsigned int count(unsigned int command) const {
        unsigned int n = 0;
        for (kx::message const& r : requests)
            n += r.getU32(kx::SYS_CMD, 0) == command;
        return n;
    }

    std::vector<kx::message> requests;
    // The SYS_CREDIT value of each credit request, in arrival order.
    std::vector<unsigned int> credits;
    bool failWrites = false;
    // While set, add requests wait unanswered in heldAdds.
    bool holdAdds = false;
    std::vector<kx::message> heldAdds;
    bool onePage = false;
    bool policiesFail = false;
    bool creditAllowed = false;
    unsigned int failGetAll = 0;
    // Appended to every load page.
    std::vector<kx::message> extraLoadRecords;
    // When not 0, add replies name this id instead of the new object's.
    unsigned int addReplyId = 0;
    // Runs after each load page has been answered.
    std::function<void()> afterGetAll;
    // When not 0, load pages of this many records, continued by the id of
    // the next object.
    unsigned int pageSize = 0;
    // Load requests that reached the table, answered or still queued.
    unsigned int getAllsReceived = 0;

private:
    // Starts at the object named by STD_GETALLID, or at the first object, and refuses an unknown
    // continuation id with ERROR_UNKNOWNID. With five objects and pageSize 2 the pages hold 2, 2
    // and 1 records, and the first two name the id of the next object. A last page that is exactly
    // full names none.
    kx::message pageOf(kx::message const& request) {
        auto at = objects().begin();
        if (request.hasU32(kx::STD_GETALLID))
            at = objects().find(request.getU32(kx::STD_GETALLID));
        kx::message reply;
        if (at == objects().end() && request.hasU32(kx::STD_GETALLID))
            return errorMessage(kx::ERROR_UNKNOWNID, string());
        vector<vector<unsigned char>>& records = reply.editMessageArray(kx::STD_OBJS);
        for (; at != objects().end(); ++at) {
            if (records.size() == pageSize) {
                reply.setU32(kx::STD_GETALLID, at->first);
                break;
            }
            vector<unsigned char> b;
            at->second.flatten(b);
            records.push_back(b);
        }
        return reply;
    }
    // Copies just the two Item fields, with 0 for a missing value.
    static kx::message fieldsOf(kx::message const& request) {
        kx::message object;
        object.setString(NAME_KEY, request.getString(NAME_KEY));
        object.setU32(VALUE_KEY, request.getU32(VALUE_KEY, 0));
        return object;
    }
    // Marks the load, write and credit commands true under bool key 2, the record shape that
    // policyReply builds in the model tests.
    static kx::message policiesWithCredit() {
        kx::message reply;
        vector<vector<unsigned char>>& list = reply.editMessageArray(kx::STD_OBJS);
        unsigned int commands[] = {kx::CMD_GETALL, kx::CMD_SETOBJ, kx::CMD_ADDOBJ,
                                   kx::CMD_REMOVEOBJ, kx::CMD_CREDIT};
        for (unsigned int c : commands) {
            kx::message r;
            r.setU32(kx::STD_ID, c);
            r.setBool(kx::bool_id(2), true);
            vector<unsigned char> b;
            r.flatten(b);
            list.push_back(b);
        }
        return reply;
    }
};

// One container event: its kind, argument and flag, compared as a whole by the tests.
struct Seen {
    unsigned int kind;
    unsigned int arg;
    bool flag;
    bool operator==(Seen const& o) const {
        return kind == o.kind && arg == o.arg && flag == o.flag;
    }
};

// Lets gtest print Seen values when a comparison fails.
inline std::ostream& operator<<(std::ostream& out, Seen const& s) {
    return out << "{" << s.kind << "," << s.arg << "," << s.flag << "}";
}

// Collects container events.
class EventLog : public EventListener {
public:
    void onEvent(IBase* event) override {
        // Every event given to this listener is taken as a container event.
        ContainerEvent* e = asContainerEvent(event);
        seen.push_back(Seen{e->getKind(), e->getArg(), e->getFlag()});
    }
    // Hands over the events so far and empties the log, so the next take or count starts afresh.
    std::vector<Seen> take() {
        std::vector<Seen> out;
        out.swap(seen);
        return out;
    }
    // Counts only the events not yet taken.
    unsigned int count(unsigned int kind) const {
        unsigned int n = 0;
        for (Seen const& s : seen)
            n += s.kind == kind;
        return n;
    }
    std::vector<Seen> seen;
};

// Collects write results.
class ResultLog : public EventListener {
public:
    // failed and texts grow together, one entry per result, so entries at the same index belong to
    // one result.
    void onEvent(IBase* event) override {
        ObjectResultEvent* r = asResultEvent(event);
        failed.push_back(r->failed());
        texts.push_back(r->getText().c_str());
    }
    std::vector<bool> failed;
    std::vector<std::string> texts;
};

// The error boxes shown while it lives.
class BoxCapture {
public:
    // Both lists are statics shared by all captures; each new capture clears them and takes over
    // the presenter, and its end unsets the presenter.
    BoxCapture() {
        boxes().clear();
        captions().clear();
        setErrorBoxPresenter(&BoxCapture::present);
    }
    ~BoxCapture() { setErrorBoxPresenter(nullptr); }
    // Function statics, so present and the tests see the same list.
    static std::vector<std::string>& boxes() {
        static std::vector<std::string> shown;
        return shown;
    }
    static std::vector<std::string>& captions() {
        static std::vector<std::string> shown;
        return shown;
    }

private:
    // Copies the caption and text into std::string so that they outlive the call.
    static void present(string const& caption, string const& text) {
        captions().push_back(caption.c_str());
        boxes().push_back(text.c_str());
    }
};

// The login's policy word.
inline void setPolicy(unsigned int bits) {
    // Registers admin with an empty password and these policy bits, then logs in as that user.
    kx::message identity;
    identity.setU32(identity::POLICY, bits);
    linktest::LogCapture quiet;
    getLogin()->setLogin("admin", "", identity);
    getLogin()->login("admin", "", nullptr);
}

// A fresh looper, manual clock and login for each test.
class MapTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The looper and login are released first so that no state of an earlier test reaches this
        // one; all policy bits are then granted.
        releaseLooper();
        releaseLogin();
        setPolicy(0xFFFFFFFFu);
    }
    void TearDown() override {
        // The login is released before the looper, the reverse of the set-up order.
        releaseLogin();
        releaseLooper();
    }
    // Runs every zero-delay timer (the in-process handlers' queues).
    void settle() { clock.advance(0); }

    // Timers fire only as the tests advance this clock.
    linktest::ManualClock clock;
    // Held as a member, so every test of a fixture derived from this one runs with error boxes
    // captured and the lists emptied.
    BoxCapture boxes;
};

} // namespace maptest
