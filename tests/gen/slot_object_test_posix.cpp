// The nested-object slot natively: its fields packed under the message key
// or into the outer message (and back), an "id" of another letter binding
// nothing, the form's group of nested fields (read-only forms included),
// no column, changes reaching the outer object's owner, copies keeping the
// nested values, and the group view's counted requests. Also the negation
// mark of tristate list elements in their views.
#include "base/message.h"
#include "data/change_events.h"
#include "data/object.h"
#include "data/packer.h"
#include "values/accessor.h"
#include "values/convertor.h"
#include "views/view.h"
#include "gen/container_item.h"
#include "gen/ctype.h"
#include "gen/field_factory.h"
#include "gen/slot_factory.h"
#include "gen/slot_multi.h"
#include "gen/slot_object.h"
#include "gen/slot_object_view.h"
#include "gen/views.h"
#include "objwin/object_pane.h"
#include "objwin/table_pane.h"
#include "objwin/table_window.h"
#include "log_capture.h"
#include "model_helpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// An outer type with a name, the nested "Limits" object (rate u1, burst
// u2) bound as the text gives, and a number after it.
std::string outerText(char const* limitsKey) {
    return std::string("{path:[40,1], c:[{type:'string', name:'Name', id:'s10'},"
                       " {type:'object', name:'Limits'") +
           limitsKey +
           ", c:[{type:'number', name:'Rate', id:'u1'}, {type:'number', name:'Burst', id:'u2'}]},"
           " {type:'number', name:'Ports', id:'u12'}]}";
}

struct Outer {
    explicit Outer(std::string const& text) : parsed(text), type(ctype()) {
        type->addSlotsFromNode(parsed.node, type->setupFromNode(parsed.node));
        realized = type->realize();
        if (!realized)
            return;
        limits = static_cast<SObject*>(type->slot("Limits"));
        object = type->create();
        object->addRef();
    }
    ~Outer() {
        if (object)
            object->release();
        type->release();
        delete type;
    }
    IObject* nested() { return limits->nestedIn(CType::recordOf(object)); }
    unsigned int& inner(char const* name) {
        Slot* slot = limits->lookupSlot(name);
        return *static_cast<unsigned int*>(slot->valueIn(CType::recordOf(nested())));
    }

    Parsed parsed;
    CType* type;
    bool realized = false;
    SObject* limits = nullptr;
    IObject* object = nullptr;
};

TEST(ObjectSlot, NestedFieldsTravelUnderTheKeyOrInTheOuterMessage) {
    struct Case {
        char const* key;
        bool underKey;
    } const cases[] = {
        {", id:'m11'", true},
        {"", false},
        // A key of another letter binds nothing: the fields go flat.
        {", id:'u11'", false},
        {", id:'s11'", false},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.key);
        Outer o(outerText(k.key));
        ASSERT_TRUE(o.realized);
        ASSERT_NE(o.limits, nullptr);
        // The inner item realizes at the owning type's path; the value is
        // one reference in the record, written back and never optional.
        CType* inner = o.limits->innerType();
        ASSERT_NE(inner->path(), nullptr);
        EXPECT_EQ(inner->path()[0], 40u);
        EXPECT_EQ(inner->path()[1], 1u);
        EXPECT_EQ(o.limits->valueSize(), sizeof(IObject*));
        ASSERT_NE(o.nested(), nullptr);
        EXPECT_EQ(o.nested()->getCType(), inner);

        kx::message values;
        values.setU32(kx::u32_id(1), 1000);
        values.setU32(kx::u32_id(2), 64);
        kx::message in;
        in.setString(kx::string_id(0x10), "edge");
        in.setU32(kx::u32_id(0x12), 4);
        if (k.underKey)
            in.setMessage(kx::message_id(0x11), values);
        else
            in.merge(values);
        o.object->getPacker()->load(in, o.object);
        EXPECT_EQ(o.inner("Rate"), 1000u);
        EXPECT_EQ(o.inner("Burst"), 64u);

        o.inner("Burst") = 128;
        kx::message out;
        // A nested message already under the key keeps what the nested
        // fields do not write.
        kx::message earlier;
        earlier.setU32(kx::u32_id(9), 7);
        out.setMessage(kx::message_id(0x11), earlier);
        o.object->getPacker()->save(out, o.object);
        kx::message nested(out.getMessageRef(kx::message_id(0x11)));
        kx::message const& where = k.underKey ? nested : out;
        EXPECT_EQ(where.getU32(kx::u32_id(1), 0), 1000u);
        EXPECT_EQ(where.getU32(kx::u32_id(2), 0), 128u);
        EXPECT_EQ(nested.getU32(kx::u32_id(9), 0), 7u);
        EXPECT_EQ(out.hasU32(kx::u32_id(2)), !k.underKey);
        EXPECT_EQ(out.getU32(kx::u32_id(0x12), 0), 4u);
    }
}

TEST(ObjectSlot, ABrokenInnerTypeRefusesTheOuterOne) {
    LogCapture log;
    Outer o("{path:[1], c:[{type:'object', name:'o', id:'m1', c:[{type:'number', name:'n'}]}]}");
    EXPECT_FALSE(o.realized);
    EXPECT_TRUE(o.type->refused());
    EXPECT_TRUE(log.contains("ASSERT in")) << log.text();
}

TEST(ObjectSlot, AMessageWithoutTheKeyLeavesTheNestedValues) {
    Outer o(outerText(", id:'m11'"));
    ASSERT_TRUE(o.realized);
    o.inner("Rate") = 5;
    kx::message in;
    in.setU32(kx::u32_id(1), 1000); // the nested key at the outer level
    o.object->getPacker()->load(in, o.object);
    EXPECT_EQ(o.inner("Rate"), 5u);
}

// Counts what the outer object's owner hears.
class CountingOwner : public IObjectOwner {
public:
    void addListener(IObject*, EventListener*) override {}
    void removeListener(IObject*, EventListener*) override {}
    void commit(IObject* object, EventListener*) override { committed = object; }
    void refresh(IObject*, unsigned int) override {}
    bool canChange() override { return changeable; }
    string getProviderName() override { return string(); }
    void changed(IObject* object) override { changes.push_back(object); }
    std::vector<IObject*> changes;
    IObject* committed = nullptr;
    bool changeable = true;
};

class CountingListener : public EventListener {
public:
    void onEvent(IBase* event) override {
        ContainerEvent* e = asContainerEvent(event);
        kinds.push_back(e->getKind());
    }
    std::vector<unsigned int> kinds;
};

TEST(ObjectSlot, ANestedChangeReachesTheOuterObjectsOwner) {
    Outer o(outerText(", id:'m11'"));
    ASSERT_TRUE(o.realized);
    CountingOwner owner;
    o.object->setOwner(&owner);
    IObjectOwner* nestedOwner = o.nested()->getOwner();
    ASSERT_NE(nestedOwner, nullptr);
    Reference<CountingListener> listener(new CountingListener);
    nestedOwner->addListener(o.nested(), listener);

    kx::message values;
    values.setU32(kx::u32_id(1), 9);
    kx::message in;
    in.setMessage(kx::message_id(0x11), values);
    o.object->getPacker()->load(in, o.object);
    EXPECT_EQ(listener->kinds, std::vector<unsigned int>{CONTAINER_CHANGED});
    ASSERT_EQ(owner.changes.size(), 1u);
    EXPECT_EQ(owner.changes[0], o.object);

    // A form's edit of the nested object is announced the same way; its
    // commit and its read-only state are the outer object's.
    nestedOwner->changed(o.nested());
    EXPECT_EQ(owner.changes.size(), 2u);
    nestedOwner->commit(o.nested(), nullptr);
    EXPECT_EQ(owner.committed, o.object);
    owner.changeable = false;
    EXPECT_TRUE(o.limits->innerType()->formReadOnly(o.nested()));
    nestedOwner->removeListener(o.nested(), listener);

    // A form that outlives the outer object keeps a detached owner.
    Reference<IObjectOwner> kept(nestedOwner);
    Reference<IObject> nested(o.nested());
    o.object->setOwner(nullptr);
    o.object->release();
    o.object = nullptr;
    kept->changed(nested);
    EXPECT_EQ(owner.changes.size(), 2u);
}

TEST(ObjectSlot, CopiesKeepTheirOwnNestedValues) {
    Outer o(outerText(", id:'m11'"));
    ASSERT_TRUE(o.realized);
    o.inner("Rate") = 77;
    IObject* copy = o.type->create();
    copy->addRef();
    unsigned char* to = CType::recordOf(copy);
    for (unsigned int i = 0; i < o.type->slotCount(); ++i)
        if (Slot* slot = o.type->slotAt(i))
            slot->copy(to, CType::recordOf(o.object));
    IObject* nested = o.limits->nestedIn(to);
    ASSERT_NE(nested, o.nested());
    Slot* rate = o.limits->lookupSlot("Rate");
    EXPECT_EQ(*static_cast<unsigned int*>(rate->valueIn(CType::recordOf(nested))), 77u);
    copy->release();
}

// Records each field the form adds with the object current at the time.
class NestingPane : public IObjectPane {
public:
    explicit NestingPane(IObject* object) : current(object) {}
    ~NestingPane() override {
        for (Field& field : fields)
            field.view->release();
    }
    IView* lookupView(char const*, void*) override { return nullptr; }
    void addView(char const* name, IView* view, string const&) override {
        view->addRef();
        fields.push_back({name ? name : "", view, current});
    }
    IObject* setObject(IObject* object) override {
        IObject* previous = current;
        current = object;
        return previous;
    }
    struct Field {
        std::string name;
        IView* view;
        IObject* object;
    };
    IObject* current;
    std::vector<Field> fields;
};

std::string kindOf(IBase* made) {
    StandIn const* record = standInOf(made);
    return record ? record->kind.c_str() : "";
}

TEST(ObjectSlot, TheFormShowsTheNestedFieldsAsOneGroup) {
    struct Case {
        bool readOnly;
        char const* editor;
    } const cases[] = {{false, "fieldNumberView"}, {true, "fieldTextBoxView"}};
    for (Case const& k : cases) {
        SCOPED_TRACE(k.readOnly);
        Outer o(outerText(", id:'m11'"));
        ASSERT_TRUE(o.realized);
        NestingPane pane(o.object);
        Views views(o.type->slotCount());
        o.type->addViews(&pane, o.object, k.readOnly, views);
        ASSERT_EQ(pane.fields.size(), 6u);
        std::vector<std::string> names;
        for (NestingPane::Field const& field : pane.fields)
            names.push_back(field.name);
        EXPECT_EQ(names,
                  (std::vector<std::string>{"Name", "", "Rate", "Burst", "Limits", "Ports"}));
        // A heading with the slot's name above the nested fields; the
        // nested fields belong to the nested object, the heading and the
        // group to the outer one, and the pane is back on the outer object.
        IView* heading = pane.fields[1].view;
        EXPECT_EQ(kindOf(heading), "fieldHeadingView");
        EXPECT_EQ(std::string(standInOf(heading)->caption.c_str()), "Limits");
        EXPECT_EQ(pane.fields[1].object, o.object);
        EXPECT_EQ(pane.fields[2].object, o.nested());
        EXPECT_EQ(pane.fields[3].object, o.nested());
        EXPECT_EQ(pane.fields[4].object, o.object);
        EXPECT_EQ(pane.current, o.object);
        EXPECT_EQ(kindOf(pane.fields[2].view), k.editor);
        EXPECT_EQ(kindOf(pane.fields[3].view), k.editor);
        IView* group = pane.fields[4].view;
        EXPECT_EQ(views.at(o.limits->index()), group);
        // Hiding the group hides its heading with the fields.
        group->hide();
        EXPECT_FALSE(standInOf(heading)->flag);
        group->show();
        EXPECT_TRUE(standInOf(heading)->flag);
    }
}

// A member view that counts what it is asked.
class CountingView : public IView {
public:
    IWindow* createLabel() override { return nullptr; }
    IWindow* createWidget(IWindow*) override { return nullptr; }
    void reload() override {}
    void save() override {}
    bool isChanged() override { return false; }
    void enable() override { ++enabled; }
    void disable() override { --enabled; }
    void show() override { ++shown; }
    void hide() override { --shown; }
    bool isActive() override { return enabled >= 0 && shown > 0; }
    bool isValid() override { return false; }
    void explainError(string&, string&) override {}
    int enabled = 0;
    int shown = 1;
};

TEST(ObjectSlot, TheGroupViewCountsAndPassesOnItsRequests) {
    Outer o(outerText(", id:'m11'"));
    ASSERT_TRUE(o.realized);
    CType* inner = o.limits->innerType();
    Reference<CountingView> rate(new CountingView), burst(new CountingView);
    Views members(inner->slotCount());
    members.add(inner->slot("Rate"), rate);
    members.add(inner->slot("Burst"), burst);
    Reference<IView> group(objectView(nullptr, members));
    group->disable();
    group->disable();
    group->enable();
    EXPECT_FALSE(group->isActive());
    group->enable();
    EXPECT_TRUE(group->isActive());
    group->hide();
    EXPECT_FALSE(group->isActive());
    EXPECT_EQ(rate->shown, 0);
    group->show();
    EXPECT_TRUE(group->isActive());
    for (CountingView* member : {rate.get(), burst.get()}) {
        EXPECT_EQ(member->enabled, 0);
        EXPECT_EQ(member->shown, 1);
    }
    // The members validate in their own group of the form, not through it.
    EXPECT_TRUE(group->isValid());
    EXPECT_EQ(group->createWidget(nullptr), nullptr);
}

TEST(ObjectSlot, TheNestedObjectHasNoColumn) {
    Outer o(outerText(", id:'m11'"));
    ASSERT_TRUE(o.realized);
    EXPECT_EQ(o.limits->createColumn(), nullptr);
    EXPECT_EQ(o.limits->getConvertor(), nullptr);
    EXPECT_EQ(o.limits->getFilterFactory(), nullptr);
    Reference<ITableWindow> window(fieldTableWindow("t", false));
    o.type->addColumns(static_cast<ITablePane*>(window->cast(ITablePane::ID)));
    EXPECT_EQ(std::string(standInOf(window)->caption.c_str()), "Name;Ports;");
}

// --- tristate lists ---

TEST(TristateLists, NegatedElementsShowAndEditTheirMark) {
    struct Case {
        char const* list;
        bool readOnly;
        char const* element;
        char const* inner;
    } const cases[] = {
        {"{type:'multitristate', name:'l', id:'u1', maskid:'u2', c:[{type:'number'}]}", false,
         "fieldNotToggleView", "fieldNumberView"},
        {"{type:'multitristate', name:'l', id:'u1', maskid:'u2', c:[{type:'number'}]}", true,
         "fieldTextBoxView", ""},
        {"{type:'multitristatearray', name:'l', id:'U1', oid:'U2', c:[{type:'number'}]}", false,
         "fieldNotToggleView", "fieldNumberView"},
        // The bits list has no negated elements.
        {"{type:'multibits', name:'l', id:'u1', maskid:'u2', c:[{type:'number'}]}", false,
         "fieldNumberView", ""},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.list);
        Parsed parsed(std::string("{path:[1], c:[") + k.list + "]}");
        std::unique_ptr<CType> type(ctype());
        type->addSlotsFromNode(parsed.node, type->setupFromNode(parsed.node));
        ASSERT_TRUE(type->realize());
        IObject* object = type->create();
        object->addRef();
        Slot* list = type->slot("l");
        Reference<IView> view(list->createView(CType::recordOf(object), k.readOnly));
        StandIn const* made = standInOf(view);
        ASSERT_NE(made, nullptr);
        ASSERT_NE(made->inner, nullptr);
        EXPECT_EQ(kindOf(made->inner), k.element);
        StandIn const* element = standInOf(made->inner);
        EXPECT_EQ(kindOf(element->inner), k.inner);
        if (k.readOnly) {
            TristateEntry negated = {3, true};
            EXPECT_EQ(std::string(element->convertor->toString(&negated).c_str()), "!3");
        }
        object->release();
        type->release();
    }
}

} // namespace
