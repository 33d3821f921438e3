// The per-object lists that read the object's own fields: ids offered when
// predicates accept another field's value (FilteredEnum), an inner list
// whose value texts add an offset field (OffsetEnum), and a list kept in
// the object itself, values in one slot and names in another
// (SlotValuesEnum).
//
// The slots are named by the device's descriptor, which may name a slot of
// another kind than the list reads; such a slot reads as absent rather than
// being read as the wrong type.
#include "gen/object_enums.h"

#include "base/member.h"
#include "base/stream.h"
#include "data/object.h"
#include "values/convertor.h"
#include "values/notifier_join.h"
#include "gen/ctype.h"
#include "gen/enum_kinds.h"
#include "gen/predicate.h"
#include "gen/slot.h"
#include "gen/slot_ref.h"
#include "objwin/object_pane.h"
#include "uik/watched_notifier.h"
#include "values/value_faces.h"

namespace {

// Fires the all-changed event while watched, whenever a view's value or the
// object changes.
class SourceWatch : public WatchedNotifier {
public:
    SourceWatch(IValue* view, IObject* object) : m_view(view), m_object(object) {
        m_listener = createMemberListener(this, &SourceWatch::onChange);
    }
    ~SourceWatch() override {
        if (isWatched())
            onLastListener();
    }

private:
    void onFirstListener() override {
        if (m_view)
            m_view->addValueListener(m_listener);
        else if (m_object && m_object->getOwner())
            m_object->getOwner()->addListener(m_object.get(), m_listener);
    }
    void onLastListener() override {
        if (m_view)
            m_view->removeValueListener(m_listener);
        else if (m_object && m_object->getOwner())
            m_object->getOwner()->removeListener(m_object.get(), m_listener);
    }
    void onChange(IBase*) {
        Reference<IBase> changed(createAllChangedEvent());
        notify(changed.get());
    }

    Reference<IValue> m_view;
    Reference<IObject> m_object;
    Reference<EventListener> m_listener;
};

// The list of texts of a names slot: the member type says so for some
// kinds, the slot itself for text lists that report a raw member.
vector<string>* textListOf(ASlotRef const& ref, IObject* object) {
    if (!object || !object->getCType())
        return nullptr;
    Slot* slot = ref.lookupSlot(object);
    if (!slot)
        return nullptr;
    member m = slot->getMbr();
    bool fitting = slot->holdsTextList() || m.type == mbr_type_StringArray();
    destroy(m);
    return fitting ? static_cast<vector<string>*>(slot->valueIn(CType::recordOf(object))) : nullptr;
}

string decimalText(unsigned int value) {
    ostringstream text;
    text << value;
    return text.str();
}

class FilteredEnum : public IEnum {
public:
    FilteredEnum(IEnum* inner, IObject* object, IValue* onView,
                 vector<EnumFilterEntry> const* filters)
        : m_inner(inner), m_object(object), m_onView(onView), m_filters(filters),
          m_source(new SourceWatch(onView, onView ? nullptr : object)) {}

    void getValues(vector<unsigned int>& values) override {
        void const* tested = m_onView ? m_onView->value() : static_cast<void*>(m_object.get());
        for (EnumFilterEntry const& filter : *m_filters) {
            if (!filter.pred || filter.pred->test(tested))
                values.push_back(filter.id);
        }
    }
    bool getName(unsigned int value, string* name) override {
        return m_inner && m_inner->getName(value, name);
    }
    Notifier* getChangeSource() override {
        return m_notifier.get(m_inner ? m_inner->getChangeSource() : nullptr, m_source.get());
    }

private:
    Reference<IEnum> m_inner;
    Reference<IObject> m_object;
    Reference<IValue> m_onView;
    vector<EnumFilterEntry> const* m_filters;
    Reference<Notifier> m_source;
    NotifierJoin m_notifier;
};

class OffsetEnum : public IEnum {
public:
    OffsetEnum(IObject* object, IEnum* inner, char const* offsetSlot)
        : m_object(object), m_inner(enumOrEmpty(inner)), m_offset(offsetSlot) {}

    void getValues(vector<unsigned int>& values) override { m_inner->getValues(values); }
    bool getName(unsigned int value, string* name) override {
        return m_inner->getName(value, name);
    }
    string getDescription(unsigned int value) override {
        unsigned int* offset = static_cast<unsigned int*>(
            typedFieldPtr(m_offset, m_object.get(), mbr_type_generic(sizeof(unsigned int))));
        if (!offset || *offset == 0)
            return string();
        return decimalText(*offset + value);
    }
    int getStyle(unsigned int value) override { return m_inner->getStyle(value); }
    Notifier* getChangeSource() override { return m_inner->getChangeSource(); }

private:
    Reference<IObject> m_object;
    Reference<IEnum> m_inner;
    ASlotRef m_offset;
};

class SlotValuesEnum : public IEnum {
public:
    SlotValuesEnum(IObject* object, char const* valuesSlot, char const* namesSlot)
        : m_object(object), m_values(valuesSlot), m_names(namesSlot),
          m_source(new SourceWatch(nullptr, object)) {}

    // Appends, as every list does: replacing the output would drop what a
    // list made over this one (a default entry, a pair's first half) put
    // there first.
    void getValues(vector<unsigned int>& values) override {
        vector<unsigned int>* listed = valueList();
        if (listed)
            values.insert(values.end(), listed->begin(), listed->end());
    }
    bool getName(unsigned int value, string* name) override {
        vector<unsigned int>* listed = valueList();
        vector<string>* names = textListOf(m_names, m_object.get());
        if (!listed)
            return false;
        for (unsigned int i = 0; i < listed->size(); ++i) {
            if ((*listed)[i] != value)
                continue;
            if (!names || i >= names->size())
                return false;
            if (name)
                *name = (*names)[i];
            return true;
        }
        return false;
    }
    Notifier* getChangeSource() override { return m_source.get(); }

private:
    vector<unsigned int>* valueList() {
        return static_cast<vector<unsigned int>*>(
            typedFieldPtr(m_values, m_object.get(), mbr_type_Array()));
    }

    Reference<IObject> m_object;
    ASlotRef m_values;
    ASlotRef m_names;
    Reference<Notifier> m_source;
};

} // namespace

IEnum* createFilteredEnum(IEnum* inner, IObject* object, IValue* onView,
                          vector<EnumFilterEntry> const* filters) {
    return new FilteredEnum(inner, object, onView, filters);
}

IEnum* createOffsetEnum(IObject* object, IEnum* inner, char const* offsetSlot) {
    return new OffsetEnum(object, inner, offsetSlot);
}

IEnum* createSlotValuesEnum(IObject* object, char const* valuesSlot, char const* namesSlot) {
    return new SlotValuesEnum(object, valuesSlot, namesSlot);
}
