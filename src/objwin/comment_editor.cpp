// The comment editor (see comment_editor.h). The text shown follows the
// object's owner until the user types; "OK" writes the text into the
// object's comment field and commits the object, and closes once the device
// has taken it, so a refused set leaves the user's text on screen.
#include "objwin/comment_editor.h"

#include "data/change_events.h"
#include "data/object.h"
#include "data/packer.h"
#include "objwin/object_commands.h"
#include "uik/mdi.h"
#include "uik/toolbar.h"
#include "widgets/text_edit.h"

char const COMMENT_EDITOR_TYPE[] = "cmnt";

namespace {

enum { OK_BUTTON = 0, CANCEL_BUTTON = 1 };
int const EDIT_COLUMNS = 20;
int const EDIT_ROWS = 5;
int const PANE_HGAP = 6;

class CommentWindow;

// Hears the reply to the set request of "OK"; holds the editor, which may
// have been closed by the time the reply comes.
class CommitReply : public EventListener {
public:
    explicit CommitReply(CommentWindow* editor) : m_editor(editor) {}
    void onEvent(IBase* event) override;

private:
    Reference<CommentWindow> m_editor;
};

class CommentWindow : public CommentEditor {
public:
    explicit CommentWindow(IObject* object);
    ~CommentWindow() override {}

    void* cast(unsigned int id) override {
        if (id == COMMENT_EDITOR_CAST_ID || id == WINDOW_PRODUCER_ID)
            return static_cast<IWindowProducer*>(this);
        return m_pane ? m_pane->cast(id) : nullptr;
    }
    IBase* produce() override { return this; }
    IBase* produce(void*) override { return nullptr; }
    string getType() override { return COMMENT_EDITOR_TYPE; }
    string getSubtype() override { return m_owner ? m_object->getType() : string(); }
    unsigned int getTypeId() override { return m_object->getID(); }
    IWindow* getWindow() override { return m_pane.get(); }

    void committed(IBase* event);

private:
    void reload();
    void onObjectChanged(IBase*) { reload(); }
    void markEdited(IBase*) { m_edited = true; }
    void accept(IBase*);
    void cancel(IBase*) { close(); }
    void paneDestroyed(IBase*);
    void close();
    ITextEdit* textEdit() { return static_cast<ITextEdit*>(m_edit->cast(ITextEdit::ID)); }

    Reference<IObject> m_object;
    // Held, so that the listener can still be removed from it at the end.
    Reference<IObjectOwner> m_owner;
    Reference<IMDIPane> m_pane;
    Reference<IWindow> m_edit;
    Reference<EventListener> m_reloadListener;
    Reference<EventListener> m_changeListener;
    Reference<EventListener> m_destroyListener;
    // Held from construction until the pane is destroyed.
    Reference<CommentWindow> m_self;
    bool m_edited;
    bool m_closed;
};

CommentWindow::CommentWindow(IObject* object)
    : m_object(object), m_owner(object->getOwner()), m_self(this), m_edited(false),
      m_closed(false) {
    m_changeListener = createMemberListener(this, &CommentWindow::markEdited);
    m_reloadListener = createMemberListener(this, &CommentWindow::onObjectChanged);
    m_pane = createMDIPane("Comment for " + object->getName(), object->getIcon(), PANE_HGAP, 0);
    m_destroyListener = createMemberListener(this, &CommentWindow::paneDestroyed);
    static_cast<IWindow*>(m_pane->cast(1))->addDestroyListener(m_destroyListener);

    m_edit = createTextEdit(true, true);
    textEdit()->setColumns(EDIT_COLUMNS);
    textEdit()->setRows(EDIT_ROWS);
    m_pane->setCenter(m_edit);
    textEdit()->addChangeListener(m_changeListener);

    IToolbar* toolbar = createToolbar(true);
    m_pane->setRight(toolbar);
    toolbar->addButton(OK_BUTTON, "OK", createMemberListener(this, &CommentWindow::accept));
    toolbar->addButton(CANCEL_BUTTON, "Cancel", createMemberListener(this, &CommentWindow::cancel));
    toolbar->setDefaultButton(OK_BUTTON);

    if (m_owner)
        m_owner->addListener(object, m_reloadListener);
    reload();
}

// Never marks the editor edited: the change listener is off meanwhile.
void CommentWindow::reload() {
    if (m_edited || m_closed)
        return;
    string comment;
    if (IPacker* packer = m_object->getPacker())
        packer->get(ROLE_COMMENT, m_object.get(), &comment);
    textEdit()->removeChangeListener(m_changeListener);
    m_edit->setText(comment);
    textEdit()->addChangeListener(m_changeListener);
}

void CommentWindow::accept(IBase*) {
    Reference<CommentWindow> keep(this);
    string text = m_edit->getText();
    IPacker* packer = m_object->getPacker();
    bool written = packer && packer->set(ROLE_COMMENT, m_object.get(), &text);
    if (written && m_object->hasID() && m_owner) {
        // Closed by the reply: a refusal keeps the user's text.
        Reference<EventListener> reply(new CommitReply(this));
        m_owner->commit(m_object, reply);
        return;
    }
    close();
}

void CommentWindow::committed(IBase* event) {
    if (!m_closed && !asResultEvent(event)->failed())
        close();
}

void CommentWindow::close() {
    if (m_closed)
        return;
    Reference<CommentWindow> keep(this);
    static_cast<IWindow*>(m_pane->cast(1))->destroy();
}

void CommentWindow::paneDestroyed(IBase*) {
    if (m_closed)
        return;
    m_closed = true;
    if (m_owner)
        m_owner->removeListener(m_object, m_reloadListener);
    m_self = nullptr;
}

void CommitReply::onEvent(IBase* event) {
    m_editor->committed(event);
}

} // namespace

CommentEditor* createCommentEditor(IObject* object) {
    return new CommentWindow(object);
}
