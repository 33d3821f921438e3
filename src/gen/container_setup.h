// The setup container: a set-up wizard whose steps the device decides. It
// owns the setup manager, made at realization over one object of its type,
// and opens the setup window over it, one form page per step.
#pragma once

#include "gen/ctype.h"

class IObjectPane;
class ISetupManager;
struct JSNode;

class CSetup : public CType {
public:
    CSetup();
    ~CSetup() override;

    using CType::path;
    CSetup& path(unsigned int first, unsigned int second, unsigned int third);
    CSetup& path(unsigned int first, unsigned int second);

    bool realize() override;
    void release() override;
    void addTo(IBase* window) override;
    IBase* createWindow(bool embedded) override;
    using CType::getObject;
    IObject* getObject() override;
    IWindow* openObject(IObject* object, bool embedded) override;

    // The setup window filled with the form of the manager's object, through
    // its pane face; null without a manager.
    IObjectPane* openPane();
    ISetupManager* manager() const { return m_manager; }

private:
    ISetupManager* m_manager;
};

// A new setup container with the title.
CSetup* csetup(char const* title);
// The setup container of a descriptor node (common keys, "c" and "alias");
// never null.
CType* setupContainerFromNode(JSNode* node);
