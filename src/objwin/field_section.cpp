// The collapsible section (see field_section.h). The header shows icon 447
// of the program's bitmap while collapsed and 448 while open.
#include "objwin/field_section.h"

#include "base/vector.h"
#include "values/convertor.h"
#include "views/optional_views.h"
#include "views/view_group.h"
#include "objwin/condition_group.h"
#include "objwin/view_placement.h"
#include "uik/gdi.h"
#include "uik/keynav.h"
#include "widgets/field_pane.h"
#include "widgets/header.h"

namespace {

int const COLLAPSED_ICON = 447;
int const EXPANDED_ICON = 448;

class Section : public FieldSection {
public:
    // An untitled section has no header and starts expanded. reload never toggles it, and addView
    // never disables its views.
    Section(ViewGroup* group, IFieldPane* fieldPane, string const& title, bool* expandedFlag)
        : m_group(group), m_fieldPane(fieldPane), m_expandedFlag(expandedFlag) {
        if (title.empty()) {
            m_expanded = true;
            return;
        }
        m_header = createHeader(title);
        m_header->setIcon(loadIconFromBitmap(getInstanceHandle(), COLLAPSED_ICON, 0));
        m_clickListener = createMemberListener(this, &Section::onHeaderClicked);
        m_header->setListener(m_clickListener);
        m_fieldPane->insertWideAfter(m_header, nullptr);
    }

    ~Section() override {
        if (m_header)
            m_header->removeListener(m_clickListener);
    }

    // The view is held for the whole call, including a null check. Presence views are recorded
    // first, for expectedState and save. Each view starts hidden, and under a header also
    // disabled, until toggle opens the section.
    void addView(IView* view, string const& caption) override {
        Reference<IView> hold(view);
        if (!view)
            return;
        if (view->cast(PRESENCE_INTERFACE_ID))
            m_presence.push_back(Reference<IView>(view));
        m_group->add(nullptr, view);
        m_views.push_back(Reference<IView>(view));
        placeView(m_fieldPane, view, caption);
        view->hide();
        if (m_header)
            view->disable();
    }

    // hold keeps the view alive for condition->addView after addView has stored it.
    void addView(IView* view, ConditionGroup* condition, string const& caption) override {
        Reference<IView> hold(view);
        addView(view, caption);
        if (view && condition)
            condition->addView(view);
    }

    // The presence byte and inner view are wrapped in one optional-value view, which is then added
    // like any other.
    void addOptional(unsigned char* presence, IView* inner, string const& caption) override {
        addView(optionalValueView(presence, string(), inner, string(), nullptr), caption);
    }

    void addOptional(unsigned char* presence, IView* inner, ConditionGroup* condition,
                     string const& caption) override {
        addView(optionalValueView(presence, string(), inner, string(), nullptr), condition,
                caption);
    }

    // Null convertors or fields are ignored.
    void addOptionalField(IConvertor* convertor, void* field) override {
        if (convertor && field)
            m_optionalFields.push_back(OptionalField{convertor, field});
    }

    void setHeaderEnabled(bool enabled) override {
        if (m_header)
            m_header->setEnabled(enabled);
    }

    bool isExpanded() override { return m_expanded; }

    IWindow* createLabel() override { return nullptr; }
    IWindow* createWidget(IWindow*) override { return nullptr; }

    // Only a section with a header toggles, and only when its state differs from expectedState. A
    // reload also forgets earlier header clicks.
    void reload() override {
        if (m_header && expectedState() != m_expanded)
            toggle();
        m_toggled = false;
    }

    // Expanded sections leave their values alone. Collapsed ones zero every presence byte and set
    // every optional field to none.
    void save() override {
        m_toggled = false;
        if (m_expandedFlag)
            *m_expandedFlag = m_expanded;
        if (m_expanded)
            return;
        for (Reference<IView>& view : m_presence)
            *static_cast<unsigned char*>(view->cast(PRESENCE_INTERFACE_ID)) = 0;
        for (OptionalField& optional : m_optionalFields)
            optional.convertor->setNone(optional.field);
    }

    // True only when the header was clicked since the last reload or save.
    bool isChanged() override { return m_toggled; }
    void enable() override {}
    void disable() override {}
    // Shown while no condition hides the group; hidden, the header goes
    // with the fields (which follow the same conditions themselves).
    bool isActive() override { return m_shown > 0; }
    void show() override {
        if (++m_shown == 1)
            showHeader(true);
    }
    void hide() override {
        if (--m_shown == 0)
            showHeader(false);
    }
    bool isValid() override { return true; }
    void explainError(string&, string&) override {}

private:
    struct OptionalField {
        Reference<IConvertor> convertor;
        void* field;
    };

    // Checked in order: the stored flag alone decides when given. Otherwise any set presence byte,
    // any optional field with a value, or any changed view opens the section. Example: with no
    // flag and one presence byte at 1, the section opens.
    bool expectedState() {
        if (m_expandedFlag)
            return *m_expandedFlag;
        for (Reference<IView>& view : m_presence)
            if (*static_cast<unsigned char*>(view->cast(PRESENCE_INTERFACE_ID)) != 0)
                return true;
        for (OptionalField& optional : m_optionalFields)
            if (optional.convertor->hasValue(optional.field))
                return true;
        for (Reference<IView>& view : m_views)
            if (view->isChanged())
                return true;
        return false;
    }

    void showHeader(bool shown) {
        if (!m_header)
            return;
        m_header->setVisible(shown);
        if (IWindow* parent = m_header->getParent())
            parent->relayout();
    }

    // Opening enables and shows every view; closing disables and hides them. The icon and the
    // parent's layout are updated to match.
    void toggle() {
        m_expanded = !m_expanded;
        for (Reference<IView>& view : m_views) {
            if (m_expanded) {
                view->enable();
                view->show();
            } else {
                view->disable();
                view->hide();
            }
        }
        m_header->setIcon(loadIconFromBitmap(getInstanceHandle(),
                                             m_expanded ? EXPANDED_ICON : COLLAPSED_ICON, 0));
        if (IWindow* parent = m_header->getParent())
            parent->relayout();
    }

    // keep holds the section during the callbacks below. m_toggled makes isChanged report the
    // click, and focus moves past the header.
    void onHeaderClicked(IBase*) {
        Reference<Section> keep(this);
        m_toggled = true;
        toggle();
        focusNext(m_header->getTopParent(), m_header);
    }

    ViewGroup* m_group;
    Reference<IFieldPane> m_fieldPane;
    Reference<IHeader> m_header;
    // Not owned; null when the caller keeps no state, and then expectedState looks at the values
    // instead.
    bool* m_expandedFlag;
    vector<Reference<IView>> m_presence;
    vector<OptionalField> m_optionalFields;
    bool m_toggled = false;
    bool m_expanded = false;
    // Nestable, from 1: two conditions hiding the group need two shows.
    int m_shown = 1;
    vector<Reference<IView>> m_views;
    Reference<EventListener> m_clickListener;
};

} // namespace

// The section registers nothing itself; its caller adds it to the group as a view.
FieldSection* createFieldSection(ViewGroup* group, IFieldPane* fieldPane, string const& title,
                                 bool* expanded) {
    return new Section(group, fieldPane, title, expanded);
}
