// The toolbar window: its buttons in two groups kept in id order, measuring
// their texts, its size answers and layout through the toolbar arithmetic,
// and the vertical toolbar's "More..." list of overflowed buttons.
#include "uik/toolbar.h"

#include "uik/dc.h"
#include "uik/menu.h"
#include "uik/placement.h"
#include "uik/toolbar_button.h"
#include "uik/toolbar_layout.h"

ToolbarEvent::ToolbarEvent(IToolbar* toolbar, int buttonId, int menuItemId)
    : m_toolbar(toolbar), m_buttonId(buttonId), m_menuItemId(menuItemId) {}

IToolbar* ToolbarEvent::getToolbar() {
    // m_toolbar is held as an IWindow, so the toolbar is found again through cast. A null toolbar,
    // as when a button's parent is not a toolbar, answers null.
    return m_toolbar ? static_cast<IToolbar*>(m_toolbar->cast(IToolbar::ID)) : nullptr;
}

int ToolbarEvent::getButtonID() {
    return m_buttonId;
}

int ToolbarEvent::getMenuItemID() {
    return m_menuItemId;
}

namespace {

class Toolbar : public IToolbar {
public:
    explicit Toolbar(bool vertical)
        : m_vertical(vertical), m_margins(2, 2, 2, 2), m_leadingCount(0), m_default(nullptr),
          m_measured(false), m_nextID(FirstAutomaticID), m_more(nullptr) {
        // The shared pens and arrow are made once, by the first toolbar built; sysColorsChanged
        // remakes them for new system colours.
        static bool drawingObjectsMade = false;
        if (!drawingObjectsMade) {
            drawingObjectsMade = true;
            makeToolbarDrawingObjects();
        }
        if (vertical) {
            // A vertical toolbar gets the More button at once, in the trailing group. m_more
            // points into m_buttons, which owns the button, and its choices go to onMoreChosen.
            addTrailingButton(MoreButtonID, "More...", nullptr, string());
            m_more = find(MoreButtonID);
            Reference<EventListener> more(createMemberListener(this, &Toolbar::onMoreChosen));
            m_more->setListener(more);
        }
    }

    void realize(IWindow* parent) override { createLightweight(parent); }
    void sysColorsChanged() override { makeToolbarDrawingObjects(); }
    void* cast(unsigned int id) override {
        return id == IToolbar::ID ? static_cast<IToolbar*>(this) : IWindow::cast(id);
    }
    // Clearing m_measured makes the next size query or layout measure every text again.
    void dpiChanged() override { m_measured = false; }

    Point computeSize(int width, int height) override {
        ToolbarItems items = measuredItems();
        return toolbarComputeSize(items, m_vertical, m_margins, currentToolbarMetrics(), width,
                                  height);
    }

    int getBaseline(int) override {
        ToolbarItems items = measuredItems();
        return toolbarBaseline(items, m_vertical, m_margins, currentToolbarMetrics());
    }

    // A first pass places the buttons without overflow; when it reports overflow, a second pass
    // with the overflow flag set recomputes the slots. Slot i belongs to m_buttons[i], since items
    // are built in that order, and only placed slots move their button.
    void layout() override {
        ToolbarItems items = measuredItems();
        ToolbarMetrics metrics = currentToolbarMetrics();
        Rect client = getClientAreaBounds();
        vector<ToolbarSlot> slots;
        bool overflowed = placeToolbarButtons(items, m_leadingCount, m_vertical, false, client,
                                              m_margins, metrics, slots);
        if (overflowed)
            placeToolbarButtons(items, m_leadingCount, m_vertical, true, client, m_margins, metrics,
                                slots);
        for (unsigned int i = 0; i < slots.size(); ++i) {
            if (slots[i].placed)
                m_buttons[i]->setBounds(nullptr, slots[i].rect, 0);
        }
        // Each overflowing layout gives the More button a new list built from this layout's slots.
        if (overflowed && m_more)
            m_more->setMenu(overflowMenu(items, slots));
    }

    // An id that names no button leaves the toolbar without a default; the old default is cleared
    // first.
    void setDefaultButton(int id) override {
        if (m_default)
            m_default->setButtonFlag(ToolbarButton::Default, false);
        m_default = find(id);
        if (m_default)
            m_default->setButtonFlag(ToolbarButton::Default, true);
    }

    bool hasDefaultButton() override { return m_default != nullptr; }
    // The margins take effect on the next size query or layout.
    void setMargins(Insets const& margins) override { m_margins = margins; }

    int addButton(int id, string const& text, IIcon* icon, string const& tooltip) override {
        return insert(false, id, text, icon, tooltip);
    }
    int addTrailingButton(int id, string const& text, IIcon* icon, string const& tooltip) override {
        return insert(true, id, text, icon, tooltip);
    }
    int addIconButton(int id, string const& tooltip, IIcon* icon) override {
        return addButton(id, string(), icon, tooltip);
    }
    int addTrailingIconButton(int id, string const& tooltip, IIcon* icon) override {
        return addTrailingButton(id, string(), icon, tooltip);
    }
    int addSeparator(int id) override { return addButton(id, string(), nullptr, string()); }
    int addTrailingSeparator(int id) override {
        return addTrailingButton(id, string(), nullptr, string());
    }
    int addGap(int id, int size) override {
        // Negative sizes become -1, the standard separator size, and large ones are capped: a size
        // of -5 gives -1, and 40 stays 40.
        int along = size < 0 ? -1 : size > MaximumWindowSize ? +MaximumWindowSize : size;
        return insert(false, id, string(), nullptr, string(), along);
    }
    int addButton(int id, string const& text, EventListener* listener) override {
        // Uses the answered id, so an id of -1 gets its listener on the new automatic id.
        int added = addButton(id, text, nullptr, string());
        setListener(added, listener);
        return added;
    }

    void setButtonEnabled(int id, bool enabled) override {
        if (ToolbarButton* b = find(id))
            b->setEnabled(enabled);
    }

    void removeButton(int id) override {
        unsigned int i = indexOf(id);
        if (i == m_buttons.size())
            return;
        // The local reference keeps the button alive through destroy and remove. m_default and
        // m_more do not own it and are cleared so they cannot dangle.
        Reference<ToolbarButton> button(m_buttons[i]);
        if (m_default == button)
            m_default = nullptr;
        if (m_more == button)
            m_more = nullptr;
        button->destroy();
        if (button->getParent() == this)
            remove(button); // an unrealised button is not destroyed by destroy()
        m_buttons.erase(m_buttons.begin() + i);
        // Leading buttons sit before index m_leadingCount, so removing one shrinks that group.
        if (i < m_leadingCount)
            --m_leadingCount;
        layout();
    }

    void setButtonVisible(int id, bool visible) override {
        ToolbarButton* b = find(id);
        // An unchanged state returns early, without a relayout.
        if (!b || b->isVisible() == visible)
            return;
        b->setVisible(visible);
        relayout();
    }

    void setButtonMenu(int id, IMenu* menu) override {
        if (ToolbarButton* b = find(id))
            b->setMenu(menu);
    }

    void setButtonText(int id, string const& text) override {
        ToolbarButton* b = find(id);
        if (!b)
            return;
        // Only the measurement is invalidated; the new width applies at the next size query or
        // layout.
        b->replaceText(text);
        m_measured = false;
    }

    void setToggle(int id) override {
        if (ToolbarButton* b = find(id))
            b->setButtonFlag(ToolbarButton::Toggle, true);
    }

    bool isChecked(int id) override {
        ToolbarButton* b = find(id);
        return b && b->hasButtonFlag(ToolbarButton::Checked);
    }

    void setChecked(int id, bool checked) override {
        if (ToolbarButton* b = find(id))
            b->setButtonFlag(ToolbarButton::Checked, checked);
    }

    void click(int id) override {
        // Held so that a listener which removes the button during the click does not free it
        // midway.
        Reference<ToolbarButton> b(find(id));
        if (b && b->isVisible() && b->isEnabled())
            b->click();
    }

    void setListener(int id, EventListener* listener) override {
        if (ToolbarButton* b = find(id))
            b->setListener(listener);
    }

    void removeListener(int id) override { setListener(id, nullptr); }

    void removeAllListeners() override {
        for (unsigned int i = 0; i < m_buttons.size(); ++i)
            m_buttons[i]->setListener(nullptr);
    }

    void setTabStop(int id, bool tabStop) override {
        if (ToolbarButton* b = find(id))
            b->IWindow::setTabStop(tabStop);
    }

private:
    unsigned int indexOf(int id) const {
        unsigned int i = 0;
        // Linear search: answers the size when no button has the id, and the first match when ids
        // repeat.
        while (i < m_buttons.size() && m_buttons[i]->getId() != id)
            ++i;
        return i;
    }

    ToolbarButton* find(int id) const {
        unsigned int i = indexOf(id);
        return i < m_buttons.size() ? m_buttons[i].get() : nullptr;
    }

    // A gap size of -1 gives a separator the standard size.
    int insert(bool trailing, int id, string const& text, IIcon* icon, string const& tooltip,
               int gapSize = -1) {
        // An id of -1 takes the next automatic id; other ids are used as given.
        if (id == -1)
            id = m_nextID++;
        vector<int> ids;
        for (unsigned int i = 0; i < m_buttons.size(); ++i)
            ids.push_back(m_buttons[i]->getId());
        // The ids are gathered in order so the arithmetic can pick the position within the chosen
        // group.
        unsigned int at = toolbarInsertIndex(ids, m_leadingCount, id, trailing);
        ToolbarButton* button =
            new ToolbarButton(id, text, icon, tooltip, m_vertical ? ToolbarButton::InVertical : 0);
        button->setGapSize(gapSize);
        m_buttons.insert(m_buttons.begin() + at, Reference<ToolbarButton>(button));
        // Counting the leading buttons keeps m_buttons split into the leading group, then the
        // trailing one.
        if (!trailing)
            ++m_leadingCount;
        add(button);
        // Only a text changes measured widths; icons and separators do not.
        if (text.size() > 0)
            m_measured = false;
        if (isRealized())
            layout();
        return id;
    }

    // The buttons as the arithmetic sees them, with their text widths
    // measured again when a text or the DPI changed.
    ToolbarItems measuredItems() {
        if (!m_measured) {
            // Texts are measured in the GUI font that paint uses, so widths match the drawn text.
            // Without a DC every text width is 0.
            Reference<IDC> dc(createWindowDC(this));
            if (dc)
                dc->selectFont(getDefaultGUIFont());
            for (unsigned int i = 0; i < m_buttons.size(); ++i) {
                ToolbarButton* b = m_buttons[i];
                // Buttons without text keep their stored width.
                if (b->hasText())
                    b->setTextWidth(dc ? dc->getTextSize(b->buttonText()).x : 0);
            }
        }
        ToolbarItems items;
        for (unsigned int i = 0; i < m_buttons.size(); ++i) {
            ToolbarButton* b = m_buttons[i];
            ToolbarItem item;
            item.id = b->getId();
            item.visible = b->isVisible();
            item.hasText = b->hasText();
            item.hasIcon = b->hasIcon();
            item.hasMenu = b->getMenu() != nullptr;
            item.isMore = b == m_more;
            item.textWidth = b->getTextWidth();
            item.gapSize = b->getGapSize();
            items.push_back(item);
        }
        // The shared widths are written back, so later calls, which skip measuring, read them from
        // the buttons and do not share them again.
        if (!m_measured) {
            shareToolbarTextWidths(items, m_vertical, currentToolbarMetrics());
            for (unsigned int i = 0; i < items.size(); ++i)
                m_buttons[i]->setTextWidth(items[i].textWidth);
            m_measured = true;
        }
        return items;
    }

    // Entries index m_buttons. Each item and separator takes its button's id, which onMoreChosen
    // looks up when an item is chosen.
    IMenu* overflowMenu(ToolbarItems const& items, vector<ToolbarSlot> const& slots) {
        IMenu* menu = createPopupMenu();
        vector<OverflowEntry> entries = toolbarOverflowEntries(items, m_leadingCount, slots);
        for (unsigned int i = 0; i < entries.size(); ++i) {
            ToolbarButton* b = m_buttons[entries[i].index];
            unsigned int id = static_cast<unsigned int>(b->getId());
            if (entries[i].separator)
                menu->addSeparator(id);
            else
                menu->addItem(id, b->buttonText(), false);
        }
        return menu;
    }

    // A choice in the "More..." list clicks the button it names.
    void onMoreChosen(IBase* event) {
        // A plain click of More carries -1, which no button has because insert replaces it, so
        // nothing happens.
        Reference<ToolbarButton> b(find(asToolbarEvent(event)->getMenuItemID()));
        if (b)
            b->click();
    }

    bool m_vertical;
    Insets m_margins;
    // The leading group (the first m_leadingCount), then the trailing one.
    vector<Reference<ToolbarButton>> m_buttons;
    unsigned int m_leadingCount;
    // Points into m_buttons without owning the button; removeButton clears it.
    ToolbarButton* m_default;
    bool m_measured;
    int m_nextID;
    // Like m_default, points into m_buttons without owning: the More button of a vertical toolbar,
    // else null.
    ToolbarButton* m_more;
};

} // namespace

IToolbar* createToolbar(bool vertical) {
    return new Toolbar(vertical);
}
