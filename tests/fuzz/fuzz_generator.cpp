// Fuzz target of the descriptor generator as far as it is built: a container
// node is read into a type, realized, and its objects are filled from a
// message made of the input, packed back, copied, answered and destroyed.
// Each slot's text is read back into the other object as a form's Apply
// does. Every node's typed keys are bound as the slot kinds bind them and moved
// through the message, every "conv" copier is applied between the type's
// slots, and every "pred" is tested with the objects and with null.
// A type that realizes also gives its fields, reloaded, to a form, and its
// columns and its value filter to a table (each column and filter choice
// asked about an object; a column of a joined status map about the status
// object the form made for that object). Nothing the descriptor or the message says may crash,
// leak or read out of bounds, and a new object's request carries no password
// nobody typed.
//
// The same text is also read as enumeration holders (the root node, and the
// "values" of each slot node in its "c" list): their shared lists and the
// lists they make for one of the type's objects are walked whole.
//
// A list of container nodes is read as a whole set, in order, so that maps
// inherit from the generic maps before them and the keys that depend on
// each other across containers meet; each type that realizes is exercised.
// A family's shared model makes an object from the message, then gets the
// message again for it with each kind of the family: every view of the
// family reads the objects it then shows.
//
// Input: the descriptor text of one container node (or a list of them), a
// NUL, then the byte form of the message to unpack.
#include "base/message.h"
#include "data/object.h"
#include "data/object_map.h"
#include "gen/container_factory.h"
#include "gen/container_item.h"
#include "gen/container_map.h"
#include "gen/ctype.h"
#include "gen/enum_holder.h"
#include "gen/generic_packer.h"
#include "values/convertor.h"
#include "values/filter.h"
#include "gen/jsparser.h"
#include "gen/predicate.h"
#include "gen/slot_binding.h"
#include "gen/slot_convertor.h"
#include "gen/slot_object.h"
#include "gen/typedkey.h"
#include "gen/number_view.h"
#include "log_capture.h"
#include "native_font.h"
#include "objwin/object_pane.h"
#include "objwin/table_pane.h"
#include "objwin/table_pane_filter.h"
#include "uik/enumeration.h"
#include "widgets/table_column.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace {

unsigned int* somePath() {
    unsigned int* path = static_cast<unsigned int*>(malloc(2 * sizeof(unsigned int)));
    path[0] = 1;
    path[1] = 0xFFFFFFFFu;
    return path;
}

// A value of the type bound through the binder over the node, moved from the
// reply into it and back into a request.
template <class T>
void bindValue(IField* (*bind)(JSNode*, member const&), JSNode* node, member_type* type,
               kx::message const& reply) {
    T value = T();
    member m;
    init(m, 0, type);
    Reference<IField> field(bind(node, m));
    destroy(m);
    if (!field)
        return;
    field->load(reply, &value);
    kx::message request;
    field->save(request, &value);
    (void)field->has(reply);
    field->unset(request);
}

IField* bindRangeKeys(JSNode* node, member const& m) {
    return bindKeyPair(node, "highid", m);
}

// Every object node of the tree, the node itself first.
void eachObject(JSNode* node, vector<JSNode*>& out) {
    if (node->type == JSNode::OBJECT)
        out.push_back(node);
    if (node->type == JSNode::OBJECT || node->type == JSNode::ARRAY)
        for (JSNode* child = node->firstChild(); child; child = child->next)
            eachObject(child, out);
}

void exerciseNodes(CType& type, JSNode* root, kx::message const& reply) {
    vector<JSNode*> nodes;
    eachObject(root, nodes);
    IObject* a = type.create();
    IObject* b = type.create();
    a->addRef();
    b->addRef();
    if (IPacker* packer = a->getPacker())
        packer->load(reply, a);
    unsigned int slots = type.slotCount() < 8 ? type.slotCount() : 8;
    for (JSNode* node : nodes) {
        bindValue<unsigned int>(bindNumberKey, node, mbr_type_generic(4), reply);
        bindValue<NumberPair>(bindRangeKeys, node, mbr_type_NumberPair(), reply);
        bindValue<NumberPair>(bindSetKey, node, mbr_type_NumberPair(), reply);
        bindValue<NumberPair>(bindDateTimeKey, node, mbr_type_NumberPair(), reply);
        bindValue<Network6>(bindNetwork6Key, node, mbr_type_generic(sizeof(Network6)), reply);
        JSNode* id = node->child("id");
        if (id && isTypedKey(id, 'U'))
            bindValue<vector<unsigned int>>(bindListKey, node, mbr_type_Array(), reply);
        if (JSNode* pred = node->child("pred")) {
            Predicate* predicate = createPredicate(pred);
            (void)predicate->test(nullptr);
            // An object is what a predicate over objects is tested with;
            // the others are bound to slots of their own kind.
            if (predicate->reads() == PRED_ANY || predicate->reads() == PRED_OBJECT)
                (void)predicate->test(a);
            delete predicate;
        }
        SlotLink link;
        readSlotLink(node, link);
        Reference<SlotConvertor> carrier(slotConvertor());
        for (unsigned int i = 0; i < slots; ++i)
            for (unsigned int j = 0; j < slots; ++j) {
                Slot* from = type.slotAt(i);
                Slot* to = type.slotAt(j);
                if (!from || !to)
                    continue;
                if (link.convertor)
                    link.convertor->convert(from, CType::recordOf(a), to, CType::recordOf(b));
                carrier->convert(from, CType::recordOf(a), to, CType::recordOf(b));
            }
    }
    a->release();
    b->release();
}

// Every slot of the type and every slot they hold, with its owner in the walk.
void eachHeld(Slot* slot, Slot* holder, vector<std::pair<Slot*, Slot*>>& out) {
    out.push_back(std::make_pair(slot, holder));
    vector<Slot*> inner;
    slot->innerSlots(inner);
    for (Slot* held : inner)
        eachHeld(held, slot, out);
}

bool listed(vector<Slot*> const& list, Slot* slot) {
    for (Slot* s : list)
        if (s == slot)
            return true;
    return false;
}

// The slots that hold this one, as its owner or in the walk, at any depth.
vector<Slot*> holdersOf(vector<std::pair<Slot*, Slot*>> const& all, Slot* slot) {
    vector<Slot*> up;
    up.push_back(slot);
    for (unsigned int i = 0; i < up.size(); ++i) {
        Slot* s = up[i];
        if (s->owner() && !listed(up, s->owner()))
            up.push_back(s->owner());
        for (std::pair<Slot*, Slot*> const& entry : all)
            if (entry.first == s && entry.second && !listed(up, entry.second))
                up.push_back(entry.second);
    }
    return up;
}

// Every slot that writes into the type's messages: those held, and the
// fields of a nested object (the kind that maps a record of its own and
// packs it), which lie in the nested object's record but may write keys of
// the same message.
void eachWriter(Slot* slot, vector<Slot*>& out, unsigned int depth) {
    out.push_back(slot);
    vector<Slot*> inner;
    slot->innerSlots(inner);
    for (Slot* held : inner)
        eachWriter(held, out, depth);
    if (!slot->mapsRecord() || !slot->getField() || depth > 32)
        return;
    CType* nested = static_cast<SObject*>(slot)->innerType();
    for (unsigned int i = 0; i < nested->slotCount(); ++i)
        if (Slot* field = nested->slotAt(i))
            eachWriter(field, out, depth + 1);
}

// Nothing a user did not type is packed: a new object's request carries no
// password that is still empty, at whatever depth the password sits. A key
// that another slot of the descriptor also writes is left unjudged.
void checkUntypedStayOut(CType& type) {
    if (!type.packer())
        return;
    vector<std::pair<Slot*, Slot*>> all;
    vector<Slot*> writers;
    for (unsigned int i = 0; i < type.slotCount(); ++i)
        if (Slot* slot = type.slotAt(i)) {
            eachHeld(slot, nullptr, all);
            eachWriter(slot, writers, 0);
        }
    Reference<IObject> fresh(type.create());
    Reference<IObject> typed(type.create());
    void* record = CType::recordOf(fresh.get());
    kx::message request;
    fresh->getPacker()->save(request, fresh.get());
    for (std::pair<Slot*, Slot*> const& entry : all) {
        Slot* password = entry.first;
        IField* field = password->getField();
        if (!field || !password->withheld(record))
            continue;
        *static_cast<string*>(password->valueIn(CType::recordOf(typed.get()))) = "typed";
        kx::message own;
        field->save(own, typed.get());
        vector<Slot*> holders = holdersOf(all, password);
        bool shared = false;
        for (Slot* other : writers)
            if (!listed(holders, other) && other->getField() && other->getField()->has(own))
                shared = true;
        if (!shared && field->has(request))
            abort();
    }
}

void exercise(CType& type, kx::message const& reply) {
    IObject* a = type.create();
    IObject* b = type.create();
    a->addRef();
    b->addRef();
    if (IPacker* packer = a->getPacker()) {
        packer->load(reply, a);
        kx::message request;
        packer->save(request, a);
        packer->load(request, b);
        string text;
        packer->get(4, a, &text);
    }
    for (unsigned int i = 0; i < type.slotCount(); ++i)
        if (Slot* slot = type.slotAt(i))
            slot->copy(CType::recordOf(b), CType::recordOf(a));
    // Each value's text read back as a form's Apply does, into the other
    // object.
    for (unsigned int i = 0; i < type.slotCount(); ++i) {
        Slot* slot = type.slotAt(i);
        IConvertor* conv = slot ? slot->getConvertor() : nullptr;
        if (!conv || !conv->readsText())
            continue;
        string text = conv->toString(slot->valueIn(CType::recordOf(a)));
        if (conv->isValid(text))
            conv->fromString(slot->valueIn(CType::recordOf(b)), text);
    }
    a->setID(1);
    (void)a->toString();
    (void)a->getName();
    (void)a->getAlias();
    (void)a->getColor();
    (void)a->getAttrs();
    (void)a->getParentID();
    vector<IFlag*> flags;
    a->getFlags(flags);
    a->setToDefaults();
    a->release();
    b->release();
    checkUntypedStayOut(type);
}

// A form that has a view of every slot name, showing one number.
class AnyViewPane : public IObjectPane {
public:
    AnyViewPane() : m_view(new NumberView(1)) {}
    IView* lookupView(char const*, void*) override { return m_view.get(); }

private:
    Reference<NumberView> m_view;
};

// A table that keeps the columns and the value filter it is given.
class KeepingTable : public ITablePane {
public:
    // Columns added while a joined source is set read that source's objects
    // (a status map's, say), never the table's own rows: they are kept apart
    // with their source.
    void addColumn(IColumn* column, string const&, unsigned int, string const&, bool,
                   IFilterFactory*) override {
        if (joined)
            joinedColumns.push_back(std::make_pair(Reference<IColumn>(column), joined));
        else
            columns.push_back(Reference<IColumn>(column));
    }
    void addFilter(string const&, IFilterFactory* factory) override {
        filters.push_back(Reference<IFilterFactory>(factory));
    }
    void setColumnVisible(int, bool) override {}
    void setColumnVisible(string const&, bool) override {}
    void setFilter(ITableFilter* f, IEnum* values) override {
        filter = f;
        choices = values;
    }
    void setFilter(bool (*)(IObject*, IEnum*, unsigned int const*),
                   void (*)(IObject*, IEnum*, unsigned int const*), IEnum*) override {}
    void addToTopBar(IWindow*) override {}
    void setMargins(Insets const&) override {}
    void setContainer(IGenericMap*) override {}
    void addSource(IBase* source) override {
        joined = source ? static_cast<IMapModel*>(source->cast(MAP_MODEL_ID)) : nullptr;
    }
    void setSelector(IMapFamily*, IEnum*) override {}
    void addLinkedSource(IMapFamily*) override {}
    IGenericMap* getContainer() override { return nullptr; }
    IWindow* getTable() override { return nullptr; }
    void setTreeMode(bool) override {}
    void addFreezeButton() override {}
    void setToolbar(IToolbar*) override {}
    int addMenuItem(string const&, EventListener*, bool) override { return -1; }
    void setMenuItemEnabled(int, bool) override {}
    // The field's convertor comes with no reference: a pane takes one.
    void addStatusField(IObject*, member const&, IConvertor* convertor, bool,
                        unsigned int) override {
        Reference<IConvertor> hold(convertor);
    }
    void setCopyHooks(ICopyHooks*) override {}
    void setPasteHooks(IPasteHooks*) override {}
    void load(IMessage*) override {}
    void save(IMessage*, unsigned int) override {}

    vector<Reference<IColumn>> columns;
    vector<std::pair<Reference<IColumn>, Reference<IMapModel>>> joinedColumns;
    Reference<IMapModel> joined;
    vector<Reference<IFilterFactory>> filters;
    Reference<ITableFilter> filter;
    Reference<IEnum> choices;
};

// A form that keeps the fields placed in it, as a form does.
class KeepingForm : public AnyViewPane {
public:
    void addView(char const*, IView* view, string const&) override {
        views.push_back(Reference<IView>(view));
    }
    void addView(IView* view, ConditionGroup*, string const&) override {
        views.push_back(Reference<IView>(view));
    }
    void registerView(char const*, IView* view) override {
        views.push_back(Reference<IView>(view));
    }
    vector<Reference<IView>> views;
};

void exerciseColumn(IColumn* column, IObject* row) {
    (void)column->toString(row);
    (void)column->hasValue(row);
    (void)column->less(row, row);
    (void)column->getCategory(row);
}

// The object, with an id, fills a form first: its status objects are then
// in their maps under that id, where the table's joined columns find them.
void exerciseWindows(CType& type, kx::message const& reply) {
    if (type.refused())
        return;
    Reference<IObject> object(type.create());
    if (IPacker* packer = object->getPacker())
        packer->load(reply, object.get());
    if (!object->hasID())
        object->setID(1);
    for (bool readOnly : {false, true}) {
        Reference<KeepingForm> pane(new KeepingForm);
        type.addViews(pane.get(), object.get(), readOnly);
        for (Reference<IView>& view : pane->views) {
            view->reload();
            view->hide();
            view->show();
        }
    }
    Reference<KeepingTable> table(new KeepingTable);
    type.addColumns(table.get());
    for (Reference<IColumn>& column : table->columns)
        exerciseColumn(column.get(), object.get());
    for (auto& joined : table->joinedColumns)
        if (IObject* row = joined.second->find(object->getID()))
            exerciseColumn(joined.first.get(), row);
    if (table->filter && table->choices) {
        vector<unsigned int> values;
        table->choices->getValues(values);
        values.push_back(0x12345678u);
        for (unsigned int i = 0; i < values.size() && i < 16; ++i) {
            (void)table->filter->accept(object.get(), table->choices, values[i]);
            table->filter->prepare(object.get(), table->choices, values[i]);
        }
    }
}

void walk(IEnum* list) {
    if (!list)
        return;
    vector<unsigned int> values;
    list->getValues(values);
    for (unsigned int i = 0; i < values.size() && i < 64; ++i) {
        string name;
        list->getName(values[i], &name);
        (void)list->getDescription(values[i]);
        (void)list->getStyle(values[i]);
    }
    list->getName(0xFFFFFFFFu, nullptr);
}

void exerciseHolder(JSNode* node, CType& type) {
    std::unique_ptr<CEnum> holder(enumFromNode(node));
    if (!holder)
        return;
    walk(holder->getEnum());
    Reference<IObject> object(type.create());
    Reference<IObjectPane> pane(new AnyViewPane);
    Reference<IEnum> perObject(holder->getEnum(object.get(), pane.get()));
    walk(perObject.get());
}

void exerciseHolders(JSNode* node, JSNode* list, CType& type) {
    exerciseHolder(node, type);
    for (JSNode* element = list ? list->firstChild() : nullptr; element; element = element->next)
        if (JSNode* values = element->child("values"))
            exerciseHolder(values, type);
}

// The family of a generic map, the map first, depth first.
void familyOf(CMap* map, vector<CMap*>& out, unsigned int depth) {
    out.push_back(map);
    if (depth < 16)
        for (CMap* sub : map->inheritors())
            familyOf(sub, out, depth + 1);
}

// Every view of the family reads the objects it shows with its columns.
void readFamilyViews(vector<CMap*> const& family) {
    for (CMap* map : family) {
        IGenericMap* shown = map->tableModel();
        IMapModel* rows = shown ? static_cast<IMapModel*>(shown->cast(MAP_MODEL_ID)) : nullptr;
        if (!rows)
            continue;
        Reference<KeepingTable> table(new KeepingTable);
        map->addColumns(table.get());
        Reference<MapIterator> walk(rows->createIterator());
        while (IObject* object = walk ? walk->next() : nullptr)
            for (Reference<IColumn>& column : table->columns)
                exerciseColumn(column.get(), object);
    }
}

// An object of a family's shared model made from the reply, then the reply
// sent again for the same id with each kind of the family and with a kind
// none takes, as a device does when a user changes a rule's kind there: the
// object the model holds is then of the new kind, and no view reads it with
// another kind's slots. A form left open on an object of the old kind
// reads it with that kind's own.
void exerciseKinds(CMap* generic, kx::message const& reply) {
    ObjectMap* model = asObjectMap(generic->tableModel());
    Slot* typeSlot = generic->typeSlot();
    IField* typeField = typeSlot ? typeSlot->getField() : nullptr;
    if (!model || !typeField)
        return;
    vector<CMap*> family;
    familyOf(generic, family, 0);
    vector<unsigned int> kinds;
    for (CMap* map : family)
        kinds.push_back(map->typeValue());
    kinds.push_back(0x7FFFFFFEu);
    kx::message first(reply);
    first.setU32(kx::STD_ID, 1);
    model->applyUpdate(first, false);
    for (unsigned int i = 0; i < kinds.size(); ++i) {
        Reference<IObject> before(model->find(1));
        Reference<IObject> scratch(generic->create());
        memcpy(typeSlot->valueIn(CType::recordOf(scratch.get())), &kinds[i], sizeof kinds[i]);
        kx::message again(reply);
        typeField->save(again, CType::recordOf(scratch.get()));
        again.setU32(kx::STD_ID, 1);
        model->applyUpdate(again, i % 2 == 1);
        readFamilyViews(family);
        if (before && before->getCType()) {
            Reference<KeepingTable> table(new KeepingTable);
            before->getCType()->addColumns(table.get());
            for (Reference<IColumn>& column : table->columns)
                exerciseColumn(column.get(), before.get());
        }
    }
}

// Every container of the list made, then realized in order, exercised,
// and let go as a service lets its containers go.
void exerciseSet(JSNode* list, kx::message const& reply) {
    vector<CType*> types;
    unsigned int count = 0;
    for (JSNode* element = list->firstChild(); element && count < 16; element = element->next)
        if (CType* type = createCType(element)) {
            types.push_back(type);
            ++count;
        }
    for (CType* type : types)
        if (type->realize()) {
            type->init();
            exercise(*type, reply);
            exerciseWindows(*type, reply);
        }
    for (JSNode* element = list->firstChild(); element; element = element->next) {
        JSNode* name = element->child("generic");
        CMap* generic =
            name && name->type == JSNode::STRING ? findGenericMap(name->value.text) : nullptr;
        if (generic && !generic->refused())
            exerciseKinds(generic, reply);
    }
    for (CType* type : types)
        type->release();
    for (unsigned int i = static_cast<unsigned int>(types.size()); i > 0; --i)
        delete types[i - 1];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LogCapture quiet;
    char const* text = reinterpret_cast<char const*>(data);
    size_t textSize = strnlen(text, size);
    std::string descriptor(text, textSize);
    descriptor += " ";
    JSParser parser;
    if (parser.feed(descriptor.data(), static_cast<unsigned>(descriptor.size())) <= 0 ||
        !parser.result())
        return 0;
    JSNode* node = parser.result();
    size_t rest = textSize < size ? textSize + 1 : size;
    kx::message reply(data + rest, static_cast<unsigned int>(size - rest));

    if (node->type == JSNode::ARRAY) {
        exerciseSet(node, reply);
        return 0;
    }
    // A node with a container "type" is made by the container factory.
    CType* made = createCType(node);
    std::unique_ptr<CType> type(made ? made : ctype());
    JSNode* list = made ? node->child("c") : type->setupFromNode(node);
    if (!type->path())
        type->setPath(somePath());
    if (!made)
        type->addSlotsFromNode(node, list);
    type->realize();
    exercise(*type, reply);
    exerciseWindows(*type, reply);
    exerciseHolders(node, list, *type);
    exerciseNodes(*type, node, reply);

    // A type inheriting the first lays out after it and shares its slots.
    std::unique_ptr<CType> child(ctype());
    child->inherit(type.get());
    child->addSlotsFromNode(node, list);
    child->realize();
    exercise(*child, reply);
    child->release();
    type->release();
    return 0;
}
