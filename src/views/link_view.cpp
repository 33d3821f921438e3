// The link view: a read-only field holding the id of another device object,
// shown as that object's name in a link that opens the object's window.

#include "views/address_views.h"

#include "data/object_map.h"
#include "values/convertor.h"
#include "values/enum_convertors.h"
#include "views/view_base.h"
#include "uik/enumeration.h"
#include "widgets/hyperlink.h"

namespace {

// The hook that opens an object's window. It starts null and is replaced only through
// setLinkOpener; while it is null, a click does nothing.
LinkOpener linkOpener = nullptr;

class LinkView : public ViewBase {
public:
    // names may be null. The convertor is then built from null and no change listener is
    // registered.
    LinkView(string const& name, unsigned int* data, IEnum* names)
        : ViewBase(name), m_data(data), m_enum(names), m_convertor(enumConvertor(names, 0, false)) {
        // When the enumeration announces a change, enumChanged reloads the text, so the shown name
        // follows the enumeration.
        m_enumNotifier = names ? names->getNotifier() : nullptr;
        if (m_enumNotifier) {
            m_enumListener = createMemberListener(this, &LinkView::enumChanged);
            m_enumNotifier->add(m_enumListener);
        }
    }

    // Both registrations are undone, so neither the notifier nor the link can call back into a
    // destroyed view.
    ~LinkView() override {
        if (m_enumNotifier)
            m_enumNotifier->remove(m_enumListener);
        if (m_link)
            m_link->setListener(nullptr);
    }

    IWindow* createWidget(IWindow* label) override {
        Reference<IWindow> caption(label ? label : createLabel());
        // The link starts empty; the first reload after creation fills in the name.
        m_link = new Hyperlink("");
        m_link->setListener(
            Reference<EventListener>(createMemberListener(this, &LinkView::linkClicked)));
        attach(caption, m_link);
        return m_link;
    }

    // A new name needs a new width.
    void reload() override {
        if (!m_link)
            return;
        // If the text is unchanged, reload stops before setText. For example, id 7 named "Pump"
        // twice causes no second layout pass.
        string text = m_convertor->toString(m_data);
        if (text == m_text)
            return;
        m_text = text;
        m_link->setText(text);
        // A link not yet placed in a parent has nothing to lay out.
        if (m_link->getParent())
            m_link->relayout();
    }

    // The field is read-only: saving does nothing, it never counts as changed or active, and it is
    // always valid.
    void save() override {}
    bool isChanged() override { return false; }
    void enable() override {}
    void disable() override {}
    bool isActive() override { return false; }
    bool isValid() override { return true; }
    void explainError(string&, string&) override {}

private:
    void enumChanged(IBase*) { reload(); }

    void linkClicked(IBase*) {
        // Only an enumeration that is an object map can turn the id into an object. An id with no
        // object, or no opener set, ends the click silently.
        ObjectMap* map = asObjectMap(m_enum);
        IObject* object = map ? map->find(*m_data) : nullptr;
        if (object && linkOpener)
            linkOpener(object);
    }

    // The caller owns the id this points at; it is read on every reload and click.
    unsigned int* m_data;
    Reference<IEnum> m_enum;
    Reference<Notifier> m_enumNotifier;
    Reference<EventListener> m_enumListener;
    Reference<IConvertor> m_convertor;
    Reference<Hyperlink> m_link;
    // The last text given to the link, compared on reload.
    string m_text;
};

} // namespace

IView* hyperlinkView(string const& name, unsigned int* data, IEnum* names) {
    return new LinkView(name, data, names);
}

LinkOpener setLinkOpener(LinkOpener opener) {
    LinkOpener previous = linkOpener;
    linkOpener = opener;
    return previous;
}
