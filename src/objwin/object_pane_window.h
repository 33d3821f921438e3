// The base of the windows built on one object pane (object, action, doit
// windows): it holds the pane and answers every pane operation by passing it
// on, so descriptor slots can fill the window as if it were the pane. It also
// gives the window operations that slots ask of the window itself (a title
// view, status fields, a row at the bottom); a window without such a place
// ignores them.
#pragma once

#include "values/text_convertors.h"
#include "objwin/object_pane.h"

class ObjectPaneWindow : public IObjectPane {
public:
    explicit ObjectPaneWindow(IObjectPane* pane) : pane(pane) {}

    IView* lookupView(char const* slotName, void* record) override {
        return pane->lookupView(slotName, record);
    }
    void setFieldInsets(Insets const& insets) override { pane->setFieldInsets(insets); }
    void addView(char const* name, IView* view, string const& caption) override {
        pane->addView(name, view, caption);
    }
    void addView(IView* view, ConditionGroup* condition, string const& caption) override {
        pane->addView(view, condition, caption);
    }
    void registerView(char const* name, IView* view) override { pane->registerView(name, view); }
    void addRow(IWindow* row) override { pane->addRow(row); }
    void addPersistent(IPersistent* child) override { pane->addPersistent(child); }
    void setToolbar(IWindow* toolbar) override { pane->setToolbar(toolbar); }
    IView* findView(IObject* object, char const* name) override {
        return pane->findView(object, name);
    }
    ConditionGroup* createCondition(bool hide) override { return pane->createCondition(hide); }
    IObject* setObject(IObject* object) override { return pane->setObject(object); }
    IObject* addHolder(IObject* object, unsigned int const* path, unsigned int command) override {
        return pane->addHolder(object, path, command);
    }
    bool isChanged() override { return pane->isChanged(); }
    void describeEdits(vector<string>& out) override { pane->describeEdits(out); }
    void reload() override { pane->reload(); }
    void update() override { pane->update(); }
    bool save(bool showErrors) override { return pane->save(showErrors); }
    bool waitForResolve(EventListener* listener) override { return pane->waitForResolve(listener); }
    void cancelResolve() override { pane->cancelResolve(); }
    void addTab(string const& title, IBase* page) override { pane->addTab(title, page); }
    void addFieldTab(string const& title, unsigned int order) override {
        pane->addFieldTab(title, order);
    }
    void useFieldTab(string const& title) override { pane->useFieldTab(title); }
    void selectTab(int index) override { pane->selectTab(index); }
    void addGridCell() override { pane->addGridCell(); }
    SubObjectList* addSubList(IView* discriminator) override {
        return pane->addSubList(discriminator);
    }
    SubObjectList* addSubList(IObject* object, member const& field) override {
        return pane->addSubList(object, field);
    }
    SubObjectList* addSubListTab(string const& title, IView* discriminator) override {
        return pane->addSubListTab(title, discriminator);
    }
    SubObjectList* addSubListTab(string const& title, IObject* object,
                                 member const& field) override {
        return pane->addSubListTab(title, object, field);
    }
    ObjectGrid* addObjectGrid(string const& title, unsigned int columns) override {
        return pane->addObjectGrid(title, columns);
    }
    FieldSection* addSection(string const& title, bool* expanded) override {
        return pane->addSection(title, expanded);
    }
    void setRedirect(SubObjectList* list) override { pane->setRedirect(list); }

    // A view whose widget goes into the window's title area, registered
    // under the name; the title becomes the window's text.
    virtual void setTitleView(char const*, IView* view, string const&) {
        Reference<IView> drop(view);
    }
    // A status bar field showing the field through the convertor (held);
    // blankIfNone shows nothing for a field without a value; width 0 keeps
    // the bar's default share.
    virtual void addStatusField(void*, IConvertor* convertor, bool, int) {
        Reference<IConvertor> drop(convertor);
    }
    // A window at the bottom, beside the status bar.
    virtual void addBottom(IWindow*) {}
    // A status field over a text field of the window's object.
    virtual void addStatusText(void* field) {
        addStatusField(field, textConvertor(0, 0xFFFFFFFFu, false), false, 0);
    }
    // A fixed text in a status field; the field refers to the caller's
    // string, which must live as long as the window.
    void addStatus(string const& text) { addStatusText(const_cast<string*>(&text)); }

protected:
    Reference<IObjectPane> pane;
};
