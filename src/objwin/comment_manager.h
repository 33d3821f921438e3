// The comment manager: one small editor window per commented object, reached
// from an object window's "Comment" button and a table pane's Comment
// command, and reopened with the session through the object provider "cmnt"
// (the window manager saves an editor as type "cmnt", the commented object's
// type as subtype and its id as "tid").
#pragma once

class IObject;

// Makes the process's manager and registers it as "cmnt"; later calls do
// nothing. The main window calls it before it starts the window manager.
void initCommentManager();
// Opens, or raises, the object's comment editor.
void openCommentFor(IObject* object);
