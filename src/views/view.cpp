// The defaults of the field view interface and the validation message texts
// (see view.h).
#include "views/view.h"

void* IView::value() {
    return nullptr;
}

void IView::addValueListener(EventListener*) {}

void IView::removeValueListener(EventListener*) {}

string IView::describeEdit() {
    return string();
}

void IView::update() {
    if (!isChanged())
        reload();
}

void IView::show() {}

void IView::hide() {}

bool IView::resolve(EventListener*) {
    return false;
}

void IView::cancelResolve() {}

string errorTitle(string const& name) {
    return string("Wrong ") + name;
}

string errorText(string const& name, string const& what) {
    return string("Error in ") + name + " - " + what + " expected!";
}
