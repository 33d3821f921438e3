// The group view of a nested object in a form: it has no widget of its own
// and stands for the nested object's heading row and field views, so that a
// condition on the nested-object slot enables, disables, shows and hides all
// of them. Each request is counted, as every form view counts them.
#pragma once

class IView;
class Views;

// A new view (count 0) over the heading (may be null) and the views of the
// list (each held).
IView* objectView(IView* heading, Views const& members);
