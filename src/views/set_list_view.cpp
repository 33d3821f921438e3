// The value list view (see set_list_view.h). Items live in the form's field
// pane: each item's row is inserted after the one before it, the first
// after the list's own row (the header: the empty box and the add button),
// which hides while the list has items and passes its caption to the first
// item's row.

#include "views/set_list_view.h"

#include "values/accessor.h"
#include "values/convertor.h"
#include "views/editor_search.h"
#include "views/modifier_keys.h"
#include "views/view_base.h"
#include "uik/gdi.h"
#include "uik/panes.h"
#include "uik/window.h"
#include "widgets/combo_box.h"
#include "widgets/compact_buttons.h"
#include "widgets/field_pane.h"
#include "widgets/listener_list.h"
#include "widgets/static_box.h"
#include "widgets/text_edit.h"

#include <string.h>

namespace {

// FaceBoth, FaceNoRemove and FaceNoAdd are bitmap ids for the first icon of a button pair, picked
// by which of its buttons can be used. FaceSecond is always passed as the pair's second icon.
// face() loads them.
int const FaceBoth = 444;
int const FaceNoRemove = 445;
int const FaceNoAdd = 446;
int const FaceSecond = 449;
// CharBackspace and CharSpace are compared with the wParam of char events, KeyInsert and KeyDelete
// with the wParam of key events.
int const CharBackspace = 8;
int const CharSpace = 32;
int const KeyInsert = 45;
int const KeyDelete = 46;
// Indexes of the two buttons in every compact button pair: remove comes first, add second.
unsigned int const RemoveButton = 0;
unsigned int const AddButton = 1;

// Each icon is loaded on first use and cached in a function-static slot for the rest of the
// process. Any id other than FaceBoth, FaceNoRemove and FaceNoAdd maps to slot 3, the slot
// FaceSecond uses.
IIcon* face(int id) {
    static Reference<IIcon> icons[4];
    int slot = id == FaceBoth ? 0 : id == FaceNoRemove ? 1 : id == FaceNoAdd ? 2 : 3;
    if (!icons[slot])
        icons[slot] = loadIconFromBitmap(getInstanceHandle(), id, 0);
    return icons[slot];
}

// One element of the list with its editor row.
class Item : public IBase {
public:
    // At least one byte is allocated even for an element size of 0, so element is never null. The
    // bytes are zeroed before the list calls the accessor's construct on them. The list also calls
    // destroy; the Item only frees the bytes.
    explicit Item(unsigned int size) : element(new unsigned char[size ? size : 1]) {
        memset(element, 0, size ? size : 1);
    }
    ~Item() override { delete[] element; }

    // rowPane is the item's row in the field pane. focusWindow is the text edit or combo whose
    // keys are watched, and stays null when the widget has none. buttons stays null on a read-only
    // list.
    Reference<IWindow> rowPane;
    Reference<IView> view;
    Reference<IWindow> focusWindow;
    Reference<ICompactButtons> buttons;
    unsigned char* element;
};

class SetListView;

// What a click or a key of one item asks; the list finds the item's place
// when it happens.
class ItemListener : public EventListener {
public:
    // The item is held as a raw pointer. itemEvent looks up its index when the event arrives, so
    // an event for an item that is no longer in the list does nothing.
    enum Kind { Remove, AddAfter, Char, Key };
    ItemListener(SetListView* list, Item* item, Kind kind)
        : m_list(list), m_item(item), m_kind(kind) {}
    void onEvent(IBase* event) override;

private:
    SetListView* m_list;
    Item* m_item;
    Kind m_kind;
};

// m_items matches the stored list index for index after a reload. Each element is a scratch copy
// that reaches m_data only through refill when the list saves.
class SetListView : public ViewBase {
public:
    SetListView(string const& name, void* data, IAccessor* accessor, IItemViewFactory* factory,
                unsigned int minCount, unsigned int maxCount, bool hideWhenEmpty,
                unsigned char* optionalState, IConvertor* defaultConvertor)
        : ViewBase(name), m_data(data), m_accessor(accessor), m_factory(factory),
          m_minCount(minCount), m_maxCount(maxCount), m_reloading(false), m_hasItems(false),
          m_hideWhenEmpty(hideWhenEmpty), m_optionalState(optionalState),
          m_defaultConvertor(defaultConvertor), m_hiddenWhenEmpty(false), m_pending(false) {}

    // Elements are destroyed through the accessor here because ~Item only frees their bytes.
    ~SetListView() override {
        for (unsigned int i = 0; i < m_items.size(); ++i) {
            if (m_itemListener)
                m_items[i]->view->removeValueListener(m_itemListener);
            m_accessor->destroy(m_items[i]->element);
        }
    }

    // Id 211 is answered by a pointer to m_hasItems, first recomputed from the accessor's count of
    // the stored list rather than from the editors.
    void* cast(unsigned int id) override {
        if (id != 211)
            return ViewBase::cast(id);
        m_hasItems = m_accessor->count(m_data) != 0;
        return &m_hasItems;
    }

    // While item views are being listened to, publish keeps the factory's buffer current, so it is
    // returned as it is. Otherwise it is refilled from the editors on every call.
    void* value() override {
        void* buffer = m_factory->valueBuffer();
        if (!m_itemListener)
            refill(buffer);
        return buffer;
    }

    // The per-item listener exists only while the list has listeners of its own. The first
    // listener creates it and attaches it to every existing item view; addItem attaches it to
    // items created later.
    void addValueListener(EventListener* listener) override {
        m_listeners.add(listener);
        if (m_itemListener)
            return;
        m_itemListener = createMemberListener(this, &SetListView::itemChanged);
        for (unsigned int i = 0; i < m_items.size(); ++i)
            m_items[i]->view->addValueListener(m_itemListener);
    }

    // When the last listener goes, the item listener is detached from every item and dropped.
    // value() then refills the buffer on each call again.
    void removeValueListener(EventListener* listener) override {
        m_listeners.remove(listener);
        if (!m_listeners.empty() || !m_itemListener)
            return;
        for (unsigned int i = 0; i < m_items.size(); ++i)
            m_items[i]->view->removeValueListener(m_itemListener);
        m_itemListener = nullptr;
    }

    // The header row holds the empty box and, unless the list is read-only, a button pair whose
    // remove button stays disabled. A click, char or key on the box, or the add button, starts the
    // first element. Item rows are later inserted after this header in the field pane.
    IWindow* createWidget(IWindow* label) override {
        m_header = createFlowPane(1, true, false);
        attach(label, m_header);
        m_emptyBox = createStaticBox("", 0);
        if (!readOnly()) {
            m_emptyBox->setClickListener(listener(&SetListView::emptyClicked));
            m_emptyBox->setCharListener(listener(&SetListView::emptyChar));
            m_emptyBox->setKeyListener(listener(&SetListView::emptyKey));
        }
        m_header->add(m_emptyBox);
        if (!readOnly()) {
            m_headerButtons = createCompactButtons(face(FaceNoRemove), face(FaceSecond), 2);
            m_header->add(m_headerButtons);
            m_headerButtons->setButtonEnabled(RemoveButton, false);
            m_headerButtons->setButtonTooltip(AddButton, "Add new value");
            m_headerButtons->addButtonListener(AddButton, listener(&SetListView::emptyClicked));
        }
        return m_header;
    }

    // Nothing happens until the header has a parent window. Existing items are refilled in place,
    // extras are removed from the end and missing ones are appended. Example: with 5 items and 3
    // stored, items 0 to 2 reload and items 4 then 3 are removed. While m_reloading is set,
    // addItem and removeItem neither relayout nor move focus.
    void reload() override {
        if (!m_header || !m_header->getParent())
            return;
        m_reloading = true;
        m_pending = false;
        unsigned int stored = storedCount();
        unsigned int before = m_items.size();
        for (unsigned int i = 0; i < m_items.size() && i < stored; ++i) {
            m_accessor->get(m_data, i, m_items[i]->element);
            m_items[i]->view->reload();
        }
        while (m_items.size() > stored)
            removeItem(m_items.size() - 1);
        while (m_items.size() < stored)
            addItem(m_items.size());
        if (m_items.size() != before)
            relayoutGrid();
        if (m_itemListener)
            publish(false);
        // Validity is judged on the stored count, before padding. If padding follows, the field
        // becomes changed and m_pending marks those editors as not the user's. Example: with a
        // minimum of 3 and 1 stored, two empty editors are added and the state is FIELD_CHANGED.
        setState(outOfBounds(stored) ? FIELD_INVALID : FIELD_UNCHANGED);
        if (m_minCount != NO_MINIMUM && m_items.size() < m_minCount) {
            // Padding stops after MAX_PADDING_EDITORS editors. A minimum above what that reaches
            // leaves the state FIELD_CHANGED_INVALID.
            for (unsigned int added = 0; m_items.size() < m_minCount && added < MAX_PADDING_EDITORS;
                 ++added)
                addItem(m_items.size());
            relayoutGrid();
            setState(m_items.size() < m_minCount ? FIELD_CHANGED_INVALID : FIELD_CHANGED);
            m_pending = true;
        }
        // The empty box shows the default convertor's text only when the state byte is 2; for any
        // other state it is cleared.
        if (m_optionalState)
            m_emptyBox->setText(*m_optionalState == 2 && m_defaultConvertor
                                    ? m_defaultConvertor->toString(m_optionalState)
                                    : string());
        m_reloading = false;
        // Visibility follows m_hasItems, which addItem and removeItem keep current.
        // m_hiddenWhenEmpty makes hide and show run only when that changes.
        if (m_hideWhenEmpty) {
            if (!m_hasItems && !m_hiddenWhenEmpty) {
                m_hiddenWhenEmpty = true;
                hide();
            } else if (m_hasItems && m_hiddenWhenEmpty) {
                m_hiddenWhenEmpty = false;
                show();
            }
        }
    }

    // An inactive list keeps what is stored: a hidden or disabled field is
    // never rewritten.
    void save() override {
        if (!m_header)
            return;
        // An inactive list reloads, dropping any editor contents, so m_data keeps what was stored.
        if (!isActive()) {
            reload();
            return;
        }
        // refill saves every item view into its element, clears m_data and appends the elements in
        // row order.
        refill(m_data);
        setState(FIELD_UNCHANGED);
    }

    // The list reloads when it is unchanged. It also reloads when the only change is pending
    // padding that no item view has edited. A real user edit survives the update.
    void update() override {
        if (isChanged() && !(m_pending && !anyItemChanged()))
            return;
        reload();
    }

    // The list counts as changed when its own state says so or when any item view holds edits.
    bool isChanged() override { return ViewBase::isChanged() || anyItemChanged(); }

    bool isValid() override {
        if (!ViewBase::isValid())
            return false;
        for (unsigned int i = 0; i < m_items.size(); ++i)
            if (!m_items[i]->view->isValid())
                return false;
        return true;
    }

    // isActive is ViewBase's (enabled and shown): a hidden list keeps what
    // is stored.
    void enable() override {
        ViewBase::enable();
        for (unsigned int i = 0; i < m_items.size(); ++i)
            m_items[i]->view->enable();
    }

    void disable() override {
        ViewBase::disable();
        for (unsigned int i = 0; i < m_items.size(); ++i)
            m_items[i]->view->disable();
    }

    void explainError(string& title, string& text) override {
        // With no items, the text names a missing entry whatever the minimum is.
        if (m_items.empty()) {
            title = errorTitle(name());
            text = errorText(name(), "at least one entry");
            return;
        }
        // The first item that is invalid says why; else the first item.
        for (unsigned int i = 0; i < m_items.size(); ++i) {
            if (!m_items[i]->view->isValid()) {
                m_items[i]->view->explainError(title, text);
                return;
            }
        }
        m_items[0]->view->explainError(title, text);
    }

    // The item's index is found when the event happens, because inserts and removes shift the
    // rows. Remove deletes the row and AddAfter inserts at index + 1. Backspace or Delete in an
    // empty editor removes the row, and Insert adds a row before it. Keys pressed with Shift or
    // Control held are ignored here.
    void itemEvent(Item* item, ItemListener::Kind kind, IBase* event) {
        int i = indexOf(item);
        if (i < 0)
            return;
        unsigned int at = static_cast<unsigned int>(i);
        switch (kind) {
        case ItemListener::Remove:
            userRemove(at);
            break;
        case ItemListener::AddAfter:
            userAdd(at + 1, 0);
            break;
        case ItemListener::Char:
            // Backspace removes the row only once its editor is already empty: it deletes
            // characters first, then the row.
            if (static_cast<int>(asMsgEvent(event)->getWParam()) == CharBackspace &&
                editorEmpty(item))
                userRemove(at);
            break;
        case ItemListener::Key: {
            if (shiftOrControlHeld())
                break;
            int key = static_cast<int>(asMsgEvent(event)->getWParam());
            if (key == KeyDelete && editorEmpty(item))
                userRemove(at);
            else if (key == KeyInsert)
                userAdd(at, 0);
            break;
        }
        }
    }

protected:
    // The list's own buttons; each item view keeps its own count.
    void enableWidgets(bool enabled) override { enableControls(enabled); }

    // Hiding takes the caption and every row of the list.
    void showWidgets(bool visible) override {
        if (label())
            label()->setVisible(visible);
        // The header shows only while the list is shown and has no items.
        if (m_header)
            m_header->setVisible(visible && m_items.empty());
        for (unsigned int i = 0; i < m_items.size(); ++i)
            m_items[i]->rowPane->setVisible(visible);
        relayoutGrid();
    }

private:
    typedef void (SetListView::*Handler)(IBase*);
    Reference<EventListener> listener(Handler handler) {
        return Reference<EventListener>(createMemberListener(this, handler));
    }

    bool readOnly() const { return m_maxCount == 0; }

    // A state byte other than 1 means the list is not the object's own, so it counts as empty
    // whatever the accessor holds.
    unsigned int storedCount() {
        if (m_optionalState && *m_optionalState != 1)
            return 0;
        return m_accessor->count(m_data);
    }

    // NO_MINIMUM turns off the lower bound and 0 the upper one. Example: with a minimum of 1 and a
    // maximum of 3, counts 0 and 4 are out of bounds.
    bool outOfBounds(unsigned int n) const {
        return (m_minCount != NO_MINIMUM && n < m_minCount) || (m_maxCount != 0 && n > m_maxCount);
    }

    int indexOf(Item* item) {
        for (unsigned int i = 0; i < m_items.size(); ++i)
            if (m_items[i].get() == item)
                return static_cast<int>(i);
        return -1;
    }

    bool anyItemChanged() {
        for (unsigned int i = 0; i < m_items.size(); ++i)
            if (m_items[i]->view->isChanged())
                return true;
        return false;
    }

    bool editorEmpty(Item* item) {
        return item->focusWindow && item->focusWindow->getText().empty();
    }

    // The search walks up from the header's parent to the nearest field pane. Before the header is
    // placed it returns null, and addItem then inserts no row.
    IFieldPane* grid() {
        for (IWindow* w = m_header ? m_header->getParent() : nullptr; w; w = w->getParent())
            if (IFieldPane* pane = static_cast<IFieldPane*>(w->cast(IFieldPane::ID)))
                return pane;
        return nullptr;
    }

    void relayoutGrid() {
        if (IFieldPane* pane = grid())
            pane->relayout();
    }

    // The anchor is taken before the insert: the header for index 0, else the row of the previous
    // item. The element is constructed and then, during a reload within the stored count, filled
    // from m_data. The new row is inserted before the view builds its widget, and the view is
    // given the list's label.
    void addItem(unsigned int at) {
        IFieldPane* pane = grid();
        IWindow* anchor = at == 0 ? m_header.get() : m_items[at - 1]->rowPane.get();
        Reference<Item> item(new Item(m_accessor->elementSize()));
        m_items.insert(m_items.begin() + at, item);
        m_accessor->construct(item->element);
        // Only a reload fills an item from the stored list: an element the
        // user adds starts empty, whatever the list held before.
        if (m_reloading && m_items.size() <= storedCount())
            m_accessor->get(m_data, at, item->element);

        item->rowPane = createFlowPane(1, true, false);
        // A list that is hidden adds its new rows hidden.
        if (!isShownCount())
            item->rowPane->setVisible(false);
        if (pane)
            pane->insertAfter(SameLabel, item->rowPane, nullptr, anchor);

        item->view = m_factory->createItemView(item->element);
        IWindow* widget = item->view->createWidget(label());
        // wholeRowMarker() is not a window, so it is never added to the row.
        if (widget && widget != wholeRowMarker())
            item->rowPane->add(widget);
        item->view->reload();
        if (m_itemListener)
            item->view->addValueListener(m_itemListener);
        if (widget && widget != wholeRowMarker())
            watchEditor(item, widget);
        // The list's enable count is replayed onto the new item view, so its nested enables and
        // disables match the list's. Example: an enableCount of -2 calls disable twice; a count of
        // 1 calls enable once.
        for (int i = enableCount(); i < 0; ++i)
            item->view->disable();
        for (int i = enableCount(); i > 0; --i)
            item->view->enable();

        if (!readOnly()) {
            item->buttons = createCompactButtons(face(FaceBoth), face(FaceSecond), 2);
            item->rowPane->add(item->buttons);
            item->buttons->setButtonTooltip(RemoveButton, "Remove value");
            item->buttons->setButtonTooltip(AddButton, "Add new value");
            item->buttons->addButtonListener(
                RemoveButton,
                Reference<EventListener>(new ItemListener(this, item, ItemListener::Remove)));
            item->buttons->addButtonListener(AddButton, Reference<EventListener>(new ItemListener(
                                                            this, item, ItemListener::AddAfter)));
            if (!isEnabledCount())
                item->buttons->setEnabled(false);
            updateButtons();
        }
        // The header hides as soon as any item exists. During a reload the caller relayouts once,
        // so only additions outside a reload relayout and take focus here.
        m_header->setVisible(false);
        m_hasItems = true;
        if (!m_reloading) {
            relayoutGrid();
            focusItem(item, widget);
        }
    }

    // The first editor in the widget's tree is watched. For a combo with a text edit, the edit
    // gets both listeners. A combo without one gets only the key listener and becomes the focus
    // window. A read-only list records the focus window but listens to nothing.
    void watchEditor(Item* item, IWindow* widget) {
        IWindow* editor = findInTree(widget, &isEditor);
        if (!editor)
            return;
        ITextEdit* edit = static_cast<ITextEdit*>(editor->cast(ITextEdit::ID));
        if (IComboBox* combo = static_cast<IComboBox*>(editor->cast(IComboBox::ID))) {
            edit = combo->getTextEdit();
            if (!edit) {
                item->focusWindow = editor;
                if (!readOnly())
                    combo->addKeyListener(
                        Reference<EventListener>(new ItemListener(this, item, ItemListener::Key)));
                return;
            }
        }
        item->focusWindow = static_cast<IWindow*>(edit->cast(IWindow::ID));
        if (readOnly())
            return;
        edit->addCharListener(
            Reference<EventListener>(new ItemListener(this, item, ItemListener::Char)));
        edit->addKeyListener(
            Reference<EventListener>(new ItemListener(this, item, ItemListener::Key)));
    }

    // Without a focus window, focus goes to the widget's first child, if any.
    void focusItem(Item* item, IWindow* widget) {
        if (item->focusWindow)
            item->focusWindow->requestFocus();
        else if (IWindow* child = widget ? widget->getChild(nullptr) : nullptr)
            child->requestFocus();
    }

    void removeItem(unsigned int at) {
        // The local reference keeps the item alive after it is erased from m_items, until the end
        // of the method. The view is saved into the element before the accessor destroys it.
        Reference<Item> item(m_items[at]);
        // Removing the last item brings the header back, but only while the list is shown.
        if (m_items.size() == 1 && isShownCount())
            m_header->setVisible(true);
        if (m_itemListener)
            item->view->removeValueListener(m_itemListener);
        item->view->save();
        item->rowPane->destroy();
        m_accessor->destroy(item->element);
        m_items.erase(m_items.begin() + at);
        if (!readOnly())
            updateButtons();
        if (m_items.empty())
            m_hasItems = false;
        if (!m_reloading) {
            relayoutGrid();
            if (!m_items.empty()) {
                // Focus moves to the item that took the removed one's place, or else to the new
                // last item. Example: removing index 2 of 3 focuses index 1.
                Item* next = m_items[at < m_items.size() ? at : m_items.size() - 1];
                focusItem(next, next->rowPane);
            } else if (IWindow* first = m_header->getChild(nullptr)) {
                first->requestFocus();
            }
        }
    }

    // The faces and enabled buttons follow the count: no remove at the
    // minimum, no add at the maximum.
    void updateButtons() {
        unsigned int n = m_items.size();
        bool canRemove = m_minCount == NO_MINIMUM || n > m_minCount;
        bool canAdd = m_maxCount == 0 || n < m_maxCount;
        // With the list full, the no-add face wins. Example: a minimum of 1, a maximum of 3 and 3
        // items give FaceNoAdd, remove enabled and add disabled.
        int faceId = !canAdd ? FaceNoAdd : !canRemove ? FaceNoRemove : FaceBoth;
        for (unsigned int i = 0; i < n; ++i) {
            ICompactButtons* b = m_items[i]->buttons;
            b->setIcon(face(faceId));
            b->setButtonEnabled(RemoveButton, canRemove);
            b->setButtonEnabled(AddButton, canAdd);
        }
        if (m_headerButtons)
            m_headerButtons->setButtonEnabled(AddButton, canAdd);
    }

    // A user add or remove confirms any padding, so m_pending is cleared. With listeners, the
    // value is published, and the state is then set to FIELD_CHANGED if ViewBase still reports
    // valid.
    void afterUserEdit() {
        unsigned int n = m_items.size();
        setState(outOfBounds(n) ? FIELD_CHANGED_INVALID : FIELD_CHANGED);
        m_pending = false;
        if (!m_listeners.empty()) {
            publish(true);
            if (ViewBase::isValid())
                setState(FIELD_CHANGED);
        }
    }

    // Nothing is added when the list is read-only, disabled or already at its maximum. The char
    // that started the element is passed on to its new editor, so the keystroke is not lost. A
    // space only starts the element and is not passed on.
    void userAdd(unsigned int at, int typed) {
        if (readOnly() || !isEnabledCount())
            return;
        if (m_maxCount != 0 && m_items.size() >= m_maxCount)
            return;
        addItem(at);
        afterUserEdit();
        Item* item = m_items[at];
        if (typed && typed != CharSpace && item->focusWindow)
            item->focusWindow->onChar(static_cast<char>(typed), 0);
    }

    void userRemove(unsigned int at) {
        if (readOnly() || !isEnabledCount())
            return;
        removeItem(at);
        afterUserEdit();
    }

    // A click on the empty box or the header's add button appends at the end.
    void emptyClicked(IBase*) { userAdd(m_items.size(), 0); }

    void emptyChar(IBase* event) {
        int c = static_cast<int>(asMsgEvent(event)->getWParam());
        // Backspace in the empty box adds nothing.
        if (c != CharBackspace)
            userAdd(0, c);
    }

    void emptyKey(IBase* event) {
        if (static_cast<int>(asMsgEvent(event)->getWParam()) == KeyInsert)
            userAdd(0, 0);
    }

    // Any edit in an item view confirms the padding editors, so m_pending is cleared.
    void itemChanged(IBase*) {
        m_pending = false;
        publish(true);
        if (ViewBase::isValid())
            setState(FIELD_CHANGED);
    }

    // Fills a field-shaped buffer with the elements, none while inactive.
    void refill(void* field) {
        saveItems();
        m_accessor->clear(field);
        // An inactive list yields an empty field, but its item views have still saved into their
        // elements.
        if (!isActive())
            return;
        for (unsigned int i = 0; i < m_items.size(); ++i)
            m_accessor->append(field, m_items[i]->element);
    }

    // Each item view stores its editor into its element; the list's own
    // listener is off meanwhile, so saving publishes nothing back to it.
    void saveItems() {
        for (unsigned int i = 0; i < m_items.size(); ++i) {
            IView* view = m_items[i]->view;
            if (m_itemListener)
                view->removeValueListener(m_itemListener);
            view->save();
            if (m_itemListener)
                view->addValueListener(m_itemListener);
        }
    }

    // Does nothing without listeners. Otherwise the factory's buffer is refilled and every
    // listener is told.
    void publish(bool) {
        if (m_listeners.empty())
            return;
        refill(m_factory->valueBuffer());
        m_listeners.fireEvent();
    }

    void enableControls(bool enabled) {
        for (unsigned int i = 0; i < m_items.size(); ++i)
            if (m_items[i]->buttons)
                m_items[i]->buttons->setEnabled(enabled);
        if (m_headerButtons)
            m_headerButtons->setEnabled(enabled);
        if (m_emptyBox)
            m_emptyBox->setEnabled(enabled);
    }

    void* m_data;
    Reference<IAccessor> m_accessor;
    Reference<IItemViewFactory> m_factory;
    unsigned int m_minCount;
    unsigned int m_maxCount;
    ListenerList m_listeners;
    Reference<EventListener> m_itemListener;
    Reference<IStaticBox> m_emptyBox;
    Reference<IFlowPane> m_header;
    Reference<ICompactButtons> m_headerButtons;
    vector<Reference<Item>> m_items;
    bool m_reloading;
    bool m_hasItems;
    bool m_hideWhenEmpty;
    unsigned char* m_optionalState;
    Reference<IConvertor> m_defaultConvertor;
    bool m_hiddenWhenEmpty;
    // Editors added to reach the minimum that the user has not confirmed.
    bool m_pending;
};

void ItemListener::onEvent(IBase* event) {
    // hold keeps the list alive through itemEvent, which may remove items and fire listeners.
    Reference<IBase> hold(m_list);
    m_list->itemEvent(m_item, m_kind, event);
}

} // namespace

IView* setListView(string const& name, void* data, IAccessor* accessor, IItemViewFactory* factory,
                   unsigned int minCount, unsigned int maxCount, bool hideWhenEmpty,
                   unsigned char* optionalState, IConvertor* defaultConvertor) {
    return new SetListView(name, data, accessor, factory, minCount, maxCount, hideWhenEmpty,
                           optionalState, defaultConvertor);
}
