// The simulated device's page objects (see page_objects.h).
#include "devsim/core/page_objects.h"

#include "devsim/core/table_service.h"

namespace devsim {

namespace {

kx::bool_id const PAGE_INACTIVE_KEY(kx::STD_INACTIVE);

} // namespace

TableService* addPageObjects(DeviceSession& session, PageConfig const& config) {
    TableConfig table;
    table.path = config.path;
    table.objects = config.pages;
    TableService* pages = new TableService(table);
    for (unsigned int id = 1; id <= config.pages; ++id) {
        pages->rename(id, "page" + std::to_string(id));
        pages->setFlag(id, PAGE_INACTIVE_KEY, id != 1);
    }
    session.addService(pages);
    return pages;
}

bool activatePage(TableService& pages, unsigned int id) {
    if (!pages.has(id))
        return false;
    // One notice for the whole switch: never two active pages, nor none.
    for (unsigned int page : pages.order())
        pages.setFlag(page, PAGE_INACTIVE_KEY, page != id, false);
    pages.flush();
    return true;
}

} // namespace devsim
