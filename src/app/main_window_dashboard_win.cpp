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

void addDashboardItem(char const* slotName, char const* label, IObject* object) {
    CType* type = object ? object->getCType() : nullptr;
    Slot* slot = type ? type->slot(slotName) : nullptr;
    if (!slot) {
        logStream << "dashboard: no slot \"" << slotName << "\" for " << label << endl;
        return;
    }
    IConvertor* convertor = slot->getConvertor();
    if (convertor && slot->postfix() && *slot->postfix())
        convertor = postfixConvertor(convertor, slot->postfix());
    member field = slot->getMbr();
    addToDashboard(monitorApplet(string(label) + ":", object, field, convertor), label);
    destroy(field);
}

void MainWindow::buildDashboard() {
    IObject* clock = deviceObjectAt(CLOCK_PATH);
    addDashboardItem("Time", "Time", clock);
    addDashboardItem("Date", "Date", clock);
    addDashboardItem("CPU Load", "CPU", m_resourceObject);
    addDashboardItem("Free Memory", "Memory", m_resourceObject);
    addDashboardItem("Uptime", "Uptime", m_resourceObject);
}
