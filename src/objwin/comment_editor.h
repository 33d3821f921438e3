// The comment editor: an MDI pane titled "Comment for " and the object's
// name, with a multi-line edit of the object's comment (its tag-4 field) and
// "OK" and "Cancel". It is its own window producer, so the window manager
// raises an open editor instead of making a second and saves it with the
// session. The comment manager keeps one per object.
#pragma once

#include "widgets/window_manager.h"

class IObject;
class IWindow;

// The editor's producer interface answers this cast id.
unsigned int const COMMENT_EDITOR_CAST_ID = 110;
extern char const COMMENT_EDITOR_TYPE[]; // "cmnt"

class CommentEditor : public IWindowProducer {
public:
    // The pane (cast(1) of the editor).
    virtual IWindow* getWindow() = 0;
};

// A new editor showing the object's current comment; it holds itself until
// its pane is destroyed.
CommentEditor* createCommentEditor(IObject* object);
