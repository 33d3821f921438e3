// Fakes for the object window's commands: a form whose test says whether
// it is changed and valid and whether it repairs itself in the background,
// a window frame that records the questions, notes and copies it gets, and
// an owner that holds commits without answering.
#pragma once

#include "data/object.h"
#include "objwin/object_commands.h"
#include "objwin/object_pane.h"
#include "widgets/message_box.h"

#include <functional>
#include <string>
#include <vector>

namespace commandfakes {

// The form: a test says whether it is changed and valid and whether an
// invalid field repairs itself in the background.
class FakePane : public IObjectPane {
public:
    IView* lookupView(char const*, void*) override { return nullptr; }
    void setFieldInsets(Insets const&) override {}
    void addView(char const*, IView*, string const&) override {}
    void addView(IView*, ConditionGroup*, string const&) override {}
    void registerView(char const*, IView*) override {}
    void addRow(IWindow*) override {}
    void addPersistent(IPersistent*) override {}
    void setToolbar(IWindow*) override {}
    IView* findView(IObject*, char const*) override { return nullptr; }
    ConditionGroup* createCondition(bool) override { return nullptr; }
    IObject* setObject(IObject*) override { return nullptr; }
    IObject* addHolder(IObject*, unsigned int const*, unsigned int) override { return nullptr; }
    bool isChanged() override { return changed; }
    void describeEdits(vector<string>& out) override {
        if (changed)
            for (std::string const& line : edits)
                out.push_back(line.c_str());
    }
    void reload() override {
        ++reloads;
        changed = false;
    }
    void update() override {}
    bool save(bool showErrors) override {
        saves.push_back(showErrors);
        if (!valid) {
            if (showErrors)
                ++errorsShown;
            return false;
        }
        if (edit)
            edit();
        changed = false;
        return true;
    }
    bool waitForResolve(EventListener* listener) override {
        if (!repairing)
            return false;
        resume = listener;
        return true;
    }
    void cancelResolve() override {}
    void addTab(string const&, IBase*) override {}
    void addFieldTab(string const&, unsigned int) override {}
    void useFieldTab(string const&) override {}
    void selectTab(int) override {}
    void addGridCell() override {}
    FieldSection* addSection(string const&, bool*) override { return nullptr; }

    // The repair ends and the field is valid.
    void finishRepair() {
        valid = true;
        repairing = false;
        Reference<EventListener> l(resume);
        resume = nullptr;
        Reference<IBase> event(createEvent());
        l->onEvent(event);
    }

    bool changed = false;
    // What describeEdits tells while changed.
    std::vector<std::string> edits;
    bool valid = true;
    bool repairing = false;
    int reloads = 0;
    int errorsShown = 0;
    std::vector<bool> saves;
    std::function<void()> edit; // what a successful save stores
    Reference<EventListener> resume;
};

class FakeFrame : public IObjectWindowFrame {
public:
    void closeWindow() override { ++closes; }
    void ask(string const& title, string const& text, EventListener* l) override {
        questions.push_back(std::string(title.c_str()) + "|" + text.c_str());
        answer = l;
    }
    void tell(string const& title, string const& text) override {
        notes.push_back(std::string(title.c_str()) + "|" + text.c_str());
    }
    void showName(string const& name) override { shownName = name.c_str(); }
    void showEnabled(bool enabled) override { shownEnabled = enabled ? 1 : 0; }
    void showRowCommands(bool shown) override { rowCommands = shown ? 1 : 0; }
    void showFlags() override { ++flagShows; }
    void openCopy(IObject* copy) override { copies.push_back(Reference<IObject>(copy)); }
    void openComment(IObject*) override { ++comments; }

    void reply(bool yes) {
        Reference<EventListener> l(answer);
        answer = nullptr;
        Reference<IBase> event(new MessageBoxEvent(yes ? 1 : 0));
        l->onEvent(event);
    }

    int closes = 0;
    int flagShows = 0;
    int comments = 0;
    int shownEnabled = -1;
    int rowCommands = -1;
    std::string shownName;
    std::vector<std::string> questions, notes;
    std::vector<Reference<IObject>> copies;
    Reference<EventListener> answer;
};

// An owner that keeps each commit's listener until the test answers it
// (or never does).
class WaitingOwner : public IObjectOwner {
public:
    void addListener(IObject*, EventListener*) override {}
    void removeListener(IObject*, EventListener*) override {}
    void commit(IObject*, EventListener* done) override {
        waiting.push_back(Reference<EventListener>(done));
    }
    void refresh(IObject*, unsigned int) override {}
    string getProviderName() override { return "rules"; }
    void changed(IObject*) override {}
    std::vector<Reference<EventListener>> waiting;
};

} // namespace commandfakes
