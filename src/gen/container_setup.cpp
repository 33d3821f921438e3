// The setup container (see container_setup.h).
#include "gen/container_setup.h"

#include "data/setup_manager.h"
#include "gen/container_item.h"
#include "gen/container_open_button.h"
#include "gen/field_factory.h"
#include "gen/jsnode.h"
#include "objwin/object_pane.h"
#include "uik/window.h"

// Pairs with the addRef in realize(); release() nulls the pointer, so a manager dropped there is
// not released again here.
CSetup::CSetup() : m_manager(nullptr) {}

CSetup::~CSetup() {
    if (m_manager)
        m_manager->release();
}

CSetup* csetup(char const* title) {
    CSetup* setup = new CSetup;
    setup->title(title);
    return setup;
}

CSetup& CSetup::path(unsigned int first, unsigned int second, unsigned int third) {
    setPath(containerPath(first, second, third));
    return *this;
}

CSetup& CSetup::path(unsigned int first, unsigned int second) {
    return path(first, second, PATH_END);
}

bool CSetup::realize() {
    // A repeated call answers the first outcome and makes no second manager.
    if (realized())
        return !refused();
    defaultNameToTitle(*this);
    if (!requirePath(*this) || !CType::realize())
        return false;
    // create() needs the record layout that CType::realize has just built, so the manager can only
    // be made after it; the reference taken here is dropped in release() or the destructor.
    m_manager = createSetupManager(create(), path());
    m_manager->addRef();
    return true;
}

void CSetup::release() {
    // Once the manager is gone, getObject, createWindow and openPane all answer null until the
    // next realization.
    CType::release();
    if (m_manager) {
        m_manager->release();
        m_manager = nullptr;
    }
}

void CSetup::addTo(IBase* window) {
    addOpenObjectButton(window, this);
}

IBase* CSetup::createWindow(bool) {
    return getObject() ? openPane() : nullptr;
}

IObject* CSetup::getObject() {
    return m_manager ? m_manager->getObject() : nullptr;
}

// The object passed in is ignored: the window always shows the manager's own object.
IWindow* CSetup::openObject(IObject*, bool) {
    IObjectPane* pane = openPane();
    return pane ? static_cast<IWindow*>(pane->cast(IWindow::ID)) : nullptr;
}

IObjectPane* CSetup::openPane() {
    if (!m_manager)
        return nullptr;
    IObjectPane* pane = fieldSetupWindow(m_manager);
    addViews(pane, m_manager->getObject(), false);
    // The views are added before the reload, so the form is filled only after the pane has them.
    pane->reload();
    return pane;
}

CType* setupContainerFromNode(JSNode* node) {
    CSetup* setup = new CSetup;
    setup->addSlotsFromNode(node, setup->setupFromNode(node));
    return setup;
}
