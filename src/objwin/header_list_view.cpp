// The header-list view (see header_list_view.h). The rows stay disabled
// while the list is not editing, so nothing is edited by accident; saving
// stores the rows only once editing was switched on.
#include "objwin/header_list_view.h"

#include "base/vector.h"
#include "objwin/view_placement.h"
#include "uik/keynav.h"
#include "widgets/field_pane.h"
#include "widgets/header.h"

namespace {

class HeaderList : public HeaderListView {
public:
    HeaderList(IFieldPane* form, string const& title)
        : m_header(createHeader(title)), m_list(createFieldPane(false)) {
        m_listener = createMemberListener(this, &HeaderList::onHeaderButton);
        m_header->setListener(m_listener);
        // The list is a row of its own under the header's row, so that its
        // captions line up with the form's: the form shares its caption
        // column with it, and the list adds no margin of its own.
        m_list->setInsets(Insets());
        if (form) {
            form->insertWideAfter(m_header, nullptr);
            form->insertWideAfter(m_list, m_header);
        }
    }

    ~HeaderList() override { m_header->removeListener(m_listener); }

    void addRow(IView* view) override {
        Reference<IView> hold(view);
        if (!view)
            return;
        m_rows.push_back(hold);
        // The view's own label is the row's caption; no unit after it.
        placeView(m_list, view, string());
        if (!m_editing)
            view->disable();
    }

    unsigned int rowCount() override { return m_rows.size(); }
    bool isEditing() override { return m_editing; }
    IWindow* getHeader() override { return m_header; }

    void setListEnabled(bool enabled) override {
        if (m_list)
            m_list->setEnabled(enabled);
    }

    IWindow* createLabel() override { return nullptr; }
    IWindow* createWidget(IWindow*) override { return nullptr; }

    void reload() override {
        for (Reference<IView>& view : m_rows)
            view->reload();
    }

    void save() override {
        if (!m_editing)
            return;
        for (Reference<IView>& view : m_rows)
            view->save();
    }

    bool isChanged() override { return m_editing; }
    void enable() override {}
    void disable() override {}
    bool isActive() override { return true; }
    bool isValid() override { return true; }
    void explainError(string&, string&) override {}

private:
    void onHeaderButton(IBase*) {
        if (m_editing)
            return;
        Reference<HeaderList> keep(this);
        m_editing = true;
        for (Reference<IView>& view : m_rows)
            view->enable();
        focusNext(m_header->getTopParent(), m_header);
        if (IWindow* parent = m_header->getParent())
            parent->relayout();
    }

    Reference<IHeader> m_header;
    Reference<EventListener> m_listener;
    Reference<IFieldPane> m_list;
    vector<Reference<IView>> m_rows;
    bool m_editing = false;
};

} // namespace

HeaderListView* createHeaderListView(IFieldPane* form, string const& title) {
    return new HeaderList(form, title);
}
