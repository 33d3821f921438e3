// The comment manager (see comment_manager.h): the process's editors by
// object, the provider "cmnt" that reopens a saved editor, and the opener
// the object windows and table panes call.
//
// A saved editor names the commented object's provider (its type) and id;
// on restore the manager asks that provider for the object and answers
// with the object's editor, or with null when the object is gone.
#include "objwin/comment_manager.h"

#include "base/vector.h"
#include "data/object.h"
#include "objwin/comment_editor.h"
#include "uik/event.h"
#include "uik/provider.h"
#include "uik/window.h"
#include "uik/window_event.h"
#include "widgets/window_manager.h"

#include <stdint.h>

namespace {

struct EditorEntry {
    Reference<IObject> object;
    Reference<CommentEditor> editor;
};

class CommentManager : public IObjectProvider {
public:
    CommentManager()
        : m_destroyListener(createMemberListener(this, &CommentManager::windowDestroyed)) {
        registerProvider(COMMENT_EDITOR_TYPE, this);
    }
    ~CommentManager() override {
        unregisterProvider(COMMENT_EDITOR_TYPE, this);
        m_windows.clear();
    }

    void open(IObject* object) { openWindow(getWindow(object), nullptr); }
    CommentEditor* getWindow(IObject* object);
    void provide(string const& key, unsigned int id, IObjectConsumer* consumer) override;
    void deliver(IBase* found, IObjectConsumer* consumer);

private:
    unsigned int lowerBound(IObject* object);
    void windowDestroyed(IBase* event);

    // Ordered by the objects' addresses.
    vector<EditorEntry> m_windows;
    Reference<EventListener> m_destroyListener;
};

// Carries one restore answer from the object's provider back to the
// manager and on to the window manager's consumer.
class CommentLookup : public IObjectConsumer {
public:
    CommentLookup(CommentManager* manager, IObjectConsumer* consumer)
        : m_manager(manager), m_consumer(consumer) {}
    void consume(IBase* object) override { m_manager->deliver(object, m_consumer); }

private:
    Reference<CommentManager> m_manager;
    Reference<IObjectConsumer> m_consumer;
};

Reference<CommentManager> g_manager;

uintptr_t addressOf(IObject* object) {
    return reinterpret_cast<uintptr_t>(object);
}

unsigned int CommentManager::lowerBound(IObject* object) {
    unsigned int low = 0, high = m_windows.size();
    while (low < high) {
        unsigned int mid = low + (high - low) / 2;
        if (addressOf(m_windows[mid].object.get()) < addressOf(object))
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

CommentEditor* CommentManager::getWindow(IObject* object) {
    unsigned int at = lowerBound(object);
    if (at < m_windows.size() && m_windows[at].object.get() == object)
        return m_windows[at].editor.get();
    EditorEntry entry;
    entry.object = object;
    entry.editor = createCommentEditor(object);
    entry.editor->getWindow()->addDestroyListener(m_destroyListener);
    m_windows.insert(m_windows.begin() + at, entry);
    return entry.editor.get();
}

void CommentManager::provide(string const& key, unsigned int id, IObjectConsumer* consumer) {
    Reference<CommentLookup> lookup(new CommentLookup(this, consumer));
    lookupObject(key, string(), id, lookup);
}

void CommentManager::deliver(IBase* found, IObjectConsumer* consumer) {
    IObject* object = found ? static_cast<IObject*>(found->cast(OBJECT_INTERFACE_ID)) : nullptr;
    CommentEditor* editor = object ? getWindow(object) : nullptr;
    if (consumer)
        consumer->consume(editor ? static_cast<IWindowProducer*>(editor) : nullptr);
}

void CommentManager::windowDestroyed(IBase* event) {
    Reference<CommentManager> keep(this);
    IWindow* window = asWindowEvent(event)->getWindow();
    for (unsigned int i = 0; i < m_windows.size(); ++i) {
        if (m_windows[i].editor->getWindow() == window) {
            m_windows.erase(m_windows.begin() + i);
            return;
        }
    }
}

} // namespace

void initCommentManager() {
    if (!g_manager)
        g_manager = new CommentManager;
}

void openCommentFor(IObject* object) {
    initCommentManager();
    if (object)
        g_manager->open(object);
}
