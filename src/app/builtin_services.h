// The main window's own launcher entries: "New Tolvex" starts another copy
// of the program, "Exit" closes the session as Session > Exit does, and
// "Manual" opens the device manual in a browser pane of the workspace. They
// are window producers like the descriptor services (answering the service
// interface id with themselves), but they live with the main window and
// never join the descriptor services' list.
#pragma once

#include "base/string.h"
#include "widgets/window_manager.h"

class BuiltinService : public IWindowProducer {
public:
    // The window producer's side: the type is the provider name through
    // which a saved window is reopened, the subtype the key.
    string getType() override { return getProviderName(); }
    string getSubtype() override { return getKey(); }
    unsigned int getTypeId() override { return 0xFFFFFFFFu; }
    using IWindowProducer::produce;
    IBase* produce(void*) override { return nullptr; }
    // The service interface id answers the BuiltinService itself (it is no
    // DescriptorService: callers that take one must not cast these).
    void* cast(unsigned int id) override;

    virtual string getKey() = 0;
    virtual string getProviderName() = 0;
    // The session's start: init before the services start, start after.
    virtual void init() {}
    virtual void start() {}
    virtual void reset() {}
    // Itself for its own key, else null.
    IWindowProducer* getProducer(string const& key);
};

// Starts the program's own file again as "tolvex", no arguments.
BuiltinService* createNewInstanceService();
// The same for another program file (tests start a harmless one).
BuiltinService* createNewInstanceServiceFor(string const& program);
// Sends WM_CLOSE to the window given (the main window); its start also lays
// the window out again, so the launcher shows the new entry.
BuiltinService* createExitService(IWindow* mainWindow);
// Provider "manual", key "man": the manual pane at the device's manual
// address (or the manual site's contents page).
BuiltinService* createManualService();
