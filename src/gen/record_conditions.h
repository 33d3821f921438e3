// The "hide" and "makero" conditions of a form's fields follow the form's
// object: a form may be built before its object's first record arrives (a
// window restored at session start, or opened before the device answered),
// and the device may change the values a condition reads while the form is
// open. So such a field is always built, and hidden or disabled while its
// condition, judged on the object's record, says so; the form re-judges at
// every change of the object.
#pragma once

class IObjectPane;
class Views;

// Makes the form's fields that the views list marked as following the
// record follow it; the list forgets them. Nothing without such fields.
void followRecordConditions(IObjectPane* pane, void* record, Views& views);
