// The simulated device's file table at [72]: one row per file and folder
// under the transfer service's folder, with the fields of the file window's
// descriptor: "type" (u32 1, 5 for a folder), "container" (u32 2, the
// folder row's id, 0xFFFFFFFF at the top), "File Name" (string 3, the path
// from the top with "/"), "Size" (u32 4) and "basename" (string 5). Ids stay
// with a name for the life of the service. The table is read again when an
// upload is stored or a folder made (the transfer service says so) and
// subscribers hear of what changed; a set of "container" moves the file or
// folder on disk into that folder row (or to the top), refused when the
// target is no folder or lies inside the row.
//
// Hostile rows, for the program's defences: a folder "hostile" holding
// files named "..", "C:x", "a/b", "CON", "nul.txt", "x." and one of 300
// characters, and a folder "hostile/self" that is its own container. They
// are never on disk.
#pragma once

#include "base/message.h"
#include "devsim/core/device_session.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace devsim {

struct FileTableConfig {
    std::string folder;
    bool hostile = false;
};

class FileTableService : public IDeviceService {
public:
    explicit FileTableService(FileTableConfig const& config);
    bool handle(DeviceSession& session, kx::message const& request, kx::message& reply) override;

    // Reads the folder again and tells subscribers of every row that
    // appeared, changed or went.
    void rescan(DeviceSession& session);

    // The row's id for a name from the top ("a/b"), or 0xFFFFFFFF.
    unsigned int idOf(std::string const& name) const;

    struct Row {
        unsigned int type = 0;
        unsigned int container = 0xFFFFFFFFu;
        std::string name;
        unsigned int size = 0;
        std::string basename;
        bool onDisk = true;
    };

private:
    kx::message recordOf(unsigned int id, Row const& row) const;
    kx::message getAll() const;
    kx::message move(DeviceSession& session, kx::message const& request);
    void walk(std::string const& relative, unsigned int container, unsigned int depth,
              std::map<unsigned int, Row>& rows);
    unsigned int idFor(std::string const& name);
    void addHostileRows();

    FileTableConfig m_config;
    std::map<std::string, unsigned int> m_ids;
    std::map<unsigned int, Row> m_rows;
    unsigned int m_nextId = 1;
    std::vector<unsigned int> m_subscriber;
    bool m_subscribed = false;
};

} // namespace devsim

namespace devsim {

// Reads --file-table DIR (the table and the transfers over DIR) and
// --file-table-hostile (the hostile rows too) out of the arguments.
bool takeFileTableOptions(std::vector<std::string>& args, FileTableConfig& config, bool& wanted,
                          std::string& error);
// Adds the table to the session; the transfer service's "changed" that
// makes it read its folder again.
std::function<void(DeviceSession&)> addFileTable(DeviceSession& session,
                                                 FileTableConfig const& config);

} // namespace devsim
