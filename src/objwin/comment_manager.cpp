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
    void windowDestroyed(IBase* event);

    // One editor per object, in opening order.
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

CommentEditor* CommentManager::getWindow(IObject* object) {
    for (EditorEntry const& open : m_windows)
        if (open.object.get() == object)
            return open.editor.get();
    EditorEntry entry;
    entry.object = object;
    entry.editor = createCommentEditor(object);
    entry.editor->getWindow()->addDestroyListener(m_destroyListener);
    m_windows.push_back(entry);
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
