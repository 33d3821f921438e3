// Finding the editor inside a field view's widget: the views that watch
// their editor's keys (the optional views, the value list) look for the
// first text edit or combo box in the widget's tree.
#pragma once

class IWindow;

// The first of the window and its descendants that the test accepts.
IWindow* findInTree(IWindow* window, bool (*accept)(IWindow*));
// A text edit or a combo box.
bool isEditor(IWindow* window);
