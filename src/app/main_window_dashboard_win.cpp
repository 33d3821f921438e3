// The main window's dashboard items (see main_window_dashboard.h).
#include <windows.h>

#include "app/main_window_dashboard.h"

#include "app/main_window_private.h"
#include "base/member.h"
#include "base/stream.h"
#include "data/map_registry.h"
#include "data/object_holder.h"
#include "values/wrapper_convertors.h"
#include "gen/container_item.h"
#include "gen/ctype.h"
#include "gen/slot.h"
#include "link/handler.h"

namespace {

unsigned int const CLOCK_PATH[] = {24, 0, PATH_END};

string pathText(unsigned int const* path) {
    string text;
    for (; *path != PATH_END; ++path)
        text += (text.empty() ? "" : ",") + toString(*path);
    return "{" + text + "}";
}

} // namespace

IObject* deviceObjectAt(unsigned int const* path) {
    IObjectHolder* holder = static_cast<IObjectHolder*>(getObjectHolder(path));
    IObject* object = holder ? holder->getObject() : nullptr;
    if (!object) {
        logStream << "no device object at " << pathText(path) << endl;
        return nullptr;
    }
    // The holder keeps the object current from now on.
    readHeldObject(holder);
    return object;
}

bool addDashboardItem(char const* slotName, char const* label, IObject* object) {
    CType* type = object ? object->getCType() : nullptr;
    Slot* slot = type ? type->slot(slotName) : nullptr;
    if (!slot) {
        logStream << "dashboard: no slot \"" << slotName << "\" for " << label << endl;
        return false;
    }
    IConvertor* convertor = slot->getConvertor();
    if (convertor && slot->postfix() && *slot->postfix())
        convertor = postfixConvertor(convertor, slot->postfix());
    member field = slot->getMbr();
    addToDashboard(monitorApplet(string(label) + ":", object, field, convertor), label);
    destroy(field);
    return true;
}

void MainWindow::buildDashboard() {
    IObject* clock = deviceObjectAt(CLOCK_PATH);
    unsigned int added = 0;
    added += addDashboardItem("Time", "Time", clock);
    added += addDashboardItem("Date", "Date", clock);
    added += addDashboardItem("CPU Load", "CPU", m_resourceObject);
    added += addDashboardItem("Free Memory", "Memory", m_resourceObject);
    added += addDashboardItem("Uptime", "Uptime", m_resourceObject);
    // The strip puts the first shown applet at its right end: shown last
    // first, the items read from the left in the order they were added.
    while (added > 0)
        m_dashboard->show(--added);
}
