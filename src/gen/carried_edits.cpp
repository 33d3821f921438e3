// Carried values as a form's pending edits (see carried_edits.h). A view
// shows a value only from the record it was made over, the shared object's:
// the carried value is put there for one reload, its text taken, the
// device's value put back and reloaded, and the text handed to the view as
// a pending edit, the way views of one value show each other's edits. All
// of it runs within one call, so nothing else sees the record meanwhile.
#include "gen/carried_edits.h"

#include "base/stream.h"
#include "data/object.h"
#include "data/packer.h"
#include "views/shared_edit.h"
#include "views/view.h"
#include "gen/ctype.h"
#include "gen/field_factory.h"
#include "gen/slot.h"
#include "gen/slot_convertor.h"
#include "objwin/object_pane.h"

namespace {

struct Offer {
    Reference<IObject> target;
    Reference<IObject> copy;
    vector<Slot*> slots;
};

Offer& offer() {
    static Offer* waiting = new Offer;
    return *waiting;
}

// The open forms by object, the latest one kept; never destroyed, so a
// window that goes at exit still finds it.
struct OpenForm {
    IObject* object;
    IObjectPane* form;
    IWindow* window;
};

vector<OpenForm>& openForms() {
    static vector<OpenForm>* forms = new vector<OpenForm>;
    return *forms;
}

class FormGone : public EventListener {
public:
    explicit FormGone(IWindow* window) : m_window(window) {}
    void onEvent(IBase*) override {
        vector<OpenForm>& forms = openForms();
        for (unsigned int i = 0; i < forms.size(); ++i)
            if (forms[i].window == m_window) {
                forms.erase(forms.begin() + i);
                return;
            }
    }

private:
    IWindow* m_window;
};

// Only a form whose end is heard of is kept.
void remember(IObject* object, IObjectPane* form, IWindow* window) {
    if (!window)
        return;
    vector<OpenForm>& forms = openForms();
    for (unsigned int i = 0; i < forms.size(); ++i)
        if (forms[i].object == object) {
            forms.erase(forms.begin() + i);
            break;
        }
    if (fieldWatchDestroy(window, Reference<EventListener>(new FormGone(window)).get()))
        forms.push_back(OpenForm{object, form, window});
}

// The value itself where the slot has a field, so that the device's value
// comes back exactly; else through the slot's text.
void copySlot(Slot* slot, IObject* from, IObject* to) {
    if (IField* field = slot->getField()) {
        field->set(CType::recordOf(to), slot->valueIn(CType::recordOf(from)));
        return;
    }
    static Reference<SlotConvertor> copier(slotConvertor());
    copier->convert(slot, CType::recordOf(from), slot, CType::recordOf(to));
}

// spare holds the device's value meanwhile.
void showAsEdit(Slot* slot, IObject* object, IObject* carried, IObject* spare, IView* view) {
    ISharedEdit* edit = view ? static_cast<ISharedEdit*>(view->cast(SHARED_EDIT_ID)) : nullptr;
    if (!edit) {
        logStream << "context menu: field " << (slot->name() ? slot->name() : "")
                  << " shows no carried value" << endl;
        return;
    }
    copySlot(slot, object, spare);
    copySlot(slot, carried, object);
    view->reload();
    string text = edit->editText();
    copySlot(slot, spare, object);
    view->reload();
    edit->followEdit(text);
}

} // namespace

IObject* copyOfObject(IObject* object) {
    CType* type = object ? object->getCType() : nullptr;
    IObject* copy = type ? type->create() : nullptr;
    IPacker* packer = copy ? object->getPacker() : nullptr;
    if (!packer)
        return copy;
    kx::message values;
    packer->save(values, object);
    packer->load(values, copy);
    return copy;
}

void offerCarriedEdits(IObject* target, IObject* copy, vector<Slot*> const& slots) {
    Offer& waiting = offer();
    waiting.target = target;
    waiting.copy = copy;
    waiting.slots = slots;
}

void takeCarriedEdits(IObject* object, IObjectPane* form, IWindow* window) {
    if (!object || !form)
        return;
    remember(object, form, window);
    Offer& waiting = offer();
    if (waiting.target.get() != object)
        return;
    Offer taken = waiting;
    waiting = Offer();
    CType* type = object->getCType();
    Reference<IObject> spare(type ? type->create() : nullptr);
    if (!spare)
        return;
    for (Slot* slot : taken.slots)
        showAsEdit(slot, object, taken.copy, spare,
                   form->lookupView(slot->name(), CType::recordOf(object)));
}

void deliverCarriedEdits() {
    Offer& waiting = offer();
    if (!waiting.target)
        return;
    vector<OpenForm> const& forms = openForms();
    for (OpenForm const& open : forms)
        if (open.object == waiting.target.get()) {
            takeCarriedEdits(open.object, open.form, nullptr);
            break;
        }
    waiting = Offer();
}
