// The simulated device's file table (see file_table_service.h).

#include "devsim/core/file_table_service.h"

#include "base/keys.h"
#include "devsim/core/service_util.h"

#include <dirent.h>
#include <stdio.h>
#include <sys/stat.h>

namespace devsim {

namespace {

// The table's own address; handle() answers only requests sent here, and rescan() sends its
// notices from it.
std::vector<unsigned int> const TABLE_PATH = {72};
// Marks "no container" for rows at the top, and is what idOf() and the request reads return when
// there is no id.
unsigned int const NO_ROW = 0xFFFFFFFFu;
unsigned int const FOLDER = 5;
// The type values are sent as they are in each record's "type" field.
unsigned int const PLAIN_FILE = 1;
// Folders deeper than this are not listed.
unsigned int const DEEPEST = 16;
kx::u32_id const TYPE_KEY(1);
kx::u32_id const CONTAINER_KEY(2);
kx::string_id const NAME_KEY(3);
kx::u32_id const SIZE_KEY(4);
kx::string_id const BASENAME_KEY(5);
// The suffix the transfer service gives an upload until its last piece, so walk() leaves
// half-written files out of the table.
char const* const UNFINISHED = ".devsim-part";

// For example, "a.txt.devsim-part" ends with UNFINISHED, while a name shorter than the tail never
// matches.
bool endsWith(std::string const& s, char const* tail) {
    std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// Uses lstat, which does not follow the link, so walk() skips symbolic links instead of listing or
// descending into what they point at. On Windows nothing counts as a link.
bool isLink(std::string const& path) {
#ifdef _WIN32
    (void)path;
    return false;
#else
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
#endif
}

} // namespace

// Builds the rows in a local map and then assigns it, so the disk rows are in place before the
// hostile rows are added on top.
FileTableService::FileTableService(FileTableConfig const& config) : m_config(config) {
    std::map<unsigned int, Row> rows;
    walk(std::string(), NO_ROW, 0, rows);
    m_rows = rows;
    if (m_config.hostile)
        addHostileRows();
}

// Hands out ids from m_nextId upward in the order names are first seen. No entry is ever erased,
// so a name that goes and comes back gets its old id again, and no id is used twice.
unsigned int FileTableService::idFor(std::string const& name) {
    auto it = m_ids.find(name);
    if (it != m_ids.end())
        return it->second;
    unsigned int id = m_nextId++;
    m_ids[name] = id;
    return id;
}

// Unlike idFor() it never creates an id. A name counts as known once it has ever been seen, even
// if its row is gone now.
unsigned int FileTableService::idOf(std::string const& name) const {
    auto it = m_ids.find(name);
    return it == m_ids.end() ? NO_ROW : it->second;
}

// Adds one row for each entry of the folder `relative` below the configured folder, where an empty
// `relative` means the top, and descends into subfolders. If the folder cannot be opened, nothing
// is added.
void FileTableService::walk(std::string const& relative, unsigned int container, unsigned int depth,
                            std::map<unsigned int, Row>& rows) {
    std::string folder = relative.empty() ? m_config.folder : m_config.folder + "/" + relative;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    // Collects every name first and closes the directory before any recursion, so only one
    // directory handle is open at a time.
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != ".." && !endsWith(name, UNFINISHED))
            names.push_back(name);
    }
    closedir(dir);
    for (std::string const& name : names) {
        std::string path = folder + "/" + name;
        struct stat info;
        // Entries that vanish between readdir and stat are skipped, like links.
        if (isLink(path) || stat(path.c_str(), &info) != 0)
            continue;
        Row row;
        row.name = relative.empty() ? name : relative + "/" + name;
        row.basename = name;
        row.container = container;
        row.type = S_ISDIR(info.st_mode) ? FOLDER : PLAIN_FILE;
        // Folders always report size 0.
        row.size = row.type == FOLDER ? 0 : static_cast<unsigned int>(info.st_size);
        unsigned int id = idFor(row.name);
        rows[id] = row;
        // The top is listed at depth 0 and a folder found at depth d is listed at depth d + 1 only
        // while that stays below DEEPEST. So 16 levels are listed, and folders found on the last
        // level get a row but no children.
        if (row.type == FOLDER && depth + 1 < DEEPEST)
            walk(row.name, id, depth + 1, rows);
    }
}

// Rows with onDisk false, which move() refuses to touch and rescan() carries over unchanged.
void FileTableService::addHostileRows() {
    Row folder;
    folder.type = FOLDER;
    folder.name = folder.basename = "hostile";
    folder.onDisk = false;
    // The "\x01" prefix keeps these ids apart from the names walk() uses, so a real folder called
    // "hostile" on disk keeps an id of its own.
    unsigned int top = idFor("\x01hostile");
    // This folder keeps the default container, so it sits at the top.
    m_rows[top] = folder;
    // The last name is 300 'n' characters long.
    std::vector<std::string> names = {
        "..", "C:x", "a/b", "CON", "nul.txt", "x.", std::string(300, 'n')};
    for (std::string const& name : names) {
        Row row;
        row.type = PLAIN_FILE;
        row.container = top;
        row.name = "hostile/" + name;
        row.basename = name;
        row.size = 4;
        row.onDisk = false;
        m_rows[idFor("\x01hostile/" + name)] = row;
    }
    Row self;
    self.type = FOLDER;
    self.name = "hostile/self";
    self.basename = "self";
    self.onDisk = false;
    unsigned int id = idFor("\x01hostile/self");
    // The folder names itself as its container. move()'s walk up the containers stops on such a
    // row instead of looping forever.
    self.container = id;
    m_rows[id] = self;
}

kx::message FileTableService::recordOf(unsigned int id, Row const& row) const {
    kx::message record;
    record.setU32(kx::STD_ID, id);
    record.setU32(TYPE_KEY, row.type);
    record.setU32(CONTAINER_KEY, row.container);
    record.setString(NAME_KEY, string(row.name.c_str()));
    record.setU32(SIZE_KEY, row.size);
    record.setString(BASENAME_KEY, string(row.basename.c_str()));
    return record;
}

// Records come out in ascending id order because m_rows is a map, each flattened to bytes in the
// STD_OBJS array, with STD_TOTAL giving the count.
kx::message FileTableService::getAll() const {
    kx::message reply;
    reply.setU32(kx::STD_TOTAL, m_rows.size());
    vector<vector<unsigned char>>& records = reply.editMessageArray(kx::STD_OBJS);
    for (auto const& row : m_rows) {
        vector<unsigned char> bytes;
        recordOf(row.first, row.second).flatten(bytes);
        records.push_back(bytes);
    }
    return reply;
}

void FileTableService::rescan(DeviceSession& session) {
    // A fresh walk reuses the ids in m_ids, so a file that is still there keeps its id. The rows
    // that are not on disk are then copied over because walk() never produces them.
    std::map<unsigned int, Row> rows;
    walk(std::string(), NO_ROW, 0, rows);
    for (auto const& row : m_rows)
        if (!row.second.onDisk)
            rows[row.first] = row.second;
    std::vector<kx::message> notices;
    // A row is reported when it is new or when its name, container, size or type differs. A change
    // of basename alone is not compared.
    for (auto const& row : rows) {
        auto before = m_rows.find(row.first);
        Row const& now = row.second;
        if (before == m_rows.end() || before->second.name != now.name ||
            before->second.container != now.container || before->second.size != now.size ||
            before->second.type != now.type)
            notices.push_back(recordOf(row.first, now));
    }
    // Ids that were in the old table but not in the new one are reported as dead records holding
    // only the id.
    for (auto const& row : m_rows)
        if (!rows.count(row.first)) {
            kx::message dead;
            dead.setU32(kx::STD_ID, row.first);
            dead.setU32(kx::STD_DEAD, 1);
            notices.push_back(dead);
        }
    m_rows.swap(rows);
    session.log(("file table rows " + std::to_string(m_rows.size()) + ", " +
                 std::to_string(notices.size()) + " changed")
                    .c_str());
    // Notices go to the single stored subscriber with the new row count, and only when something
    // changed.
    if (m_subscribed && !notices.empty()) {
        unsigned int total = m_rows.size();
        sendNotice(session, TABLE_PATH, m_subscriber, notices, &total);
    }
}

kx::message FileTableService::move(DeviceSession& session, kx::message const& request) {
    // A request without an id reads as NO_ROW, which is never a row, so it gets "unknown id".
    unsigned int id = request.getU32(kx::STD_ID, NO_ROW);
    auto it = m_rows.find(id);
    if (it == m_rows.end())
        return errorReply(kx::ERROR_UNKNOWNID);
    // A set without a container, or one that names the current container, changes nothing and gets
    // an empty reply.
    if (!request.hasU32(CONTAINER_KEY))
        return kx::message();
    unsigned int target = request.getU32(CONTAINER_KEY, NO_ROW);
    Row const row = it->second;
    if (target == row.container)
        return kx::message();
    std::string into;
    // A target of NO_ROW means the top, so `into` stays empty. Any other target must be an
    // existing folder that is on disk.
    if (target != NO_ROW) {
        auto folder = m_rows.find(target);
        if (folder == m_rows.end() || folder->second.type != FOLDER || !folder->second.onDisk)
            return errorReply(kx::ERROR_FAILED, "no such folder");
        // Never into itself or a folder inside it.
        for (unsigned int up = target; up != NO_ROW;) {
            if (up == id)
                return errorReply(kx::ERROR_FAILED, "a folder cannot go inside itself");
            auto at = m_rows.find(up);
            up = at == m_rows.end() || at->second.container == up ? NO_ROW : at->second.container;
        }
        into = folder->second.name + "/";
    }
    if (!row.onDisk)
        return errorReply(kx::ERROR_FAILED, "not a file");
    std::string to = into + row.basename;
    // Only names that have a current row block the move. A name remembered from a file that is
    // gone does not block it.
    if (m_ids.count(to) && m_rows.count(m_ids[to]))
        return errorReply(kx::ERROR_FAILED, "a file of that name is there");
    if (rename((m_config.folder + "/" + row.name).c_str(), (m_config.folder + "/" + to).c_str()))
        return errorReply(kx::ERROR_FAILED, "cannot move");
    // The row and everything inside it keep their ids under the new names.
    std::map<std::string, unsigned int> renamed;
    for (auto const& entry : m_ids) {
        std::string const& name = entry.first;
        if (name == row.name)
            renamed[to] = entry.second;
        else if (name.compare(0, row.name.size() + 1, row.name + "/") == 0)
            renamed[to + name.substr(row.name.size())] = entry.second;
        else
            renamed[name] = entry.second;
    }
    m_ids.swap(renamed);
    session.log(("file table moved " + row.name + " to " + to).c_str());
    // The rescan then finds the same ids with new names and containers and reports them as
    // changed.
    rescan(session);
    return kx::message();
}

bool FileTableService::handle(DeviceSession& session, kx::message const& request,
                              kx::message& reply) {
    // Returns false for requests addressed elsewhere so another service can take them. Everything
    // addressed here is answered, and it returns true.
    if (!addressedTo(request, TABLE_PATH))
        return false;
    switch (request.getU32(kx::SYS_CMD, 0)) {
    case kx::CMD_GETPOLICIES:
        reply.merge(policiesReply({{kx::CMD_GETALL, true},
                                   {kx::CMD_GETOBJ, true},
                                   {kx::CMD_SETOBJ, true},
                                   {kx::CMD_ADDOBJ, false},
                                   {kx::CMD_REMOVEOBJ, false}}));
        break;
    case kx::CMD_GETALL:
        reply.merge(getAll());
        session.log(("file table sent " + std::to_string(m_rows.size()) + " rows").c_str());
        break;
    case kx::CMD_GETOBJ: {
        auto it = m_rows.find(request.getU32(kx::STD_ID, NO_ROW));
        reply.merge(it == m_rows.end() ? errorReply(kx::ERROR_UNKNOWNID)
                                       : recordOf(it->first, it->second));
        break;
    }
    case kx::CMD_SETOBJ:
        reply.merge(move(session, request));
        break;
    // Only one subscriber is kept; each subscribe replaces the stored return path.
    case kx::CMD_SUBSCRIBE:
        m_subscribed = true;
        m_subscriber = returnPathOf(request);
        break;
    case kx::CMD_UNSUBSCRIBE:
        m_subscribed = false;
        break;
    // Credit is accepted with an empty reply.
    case kx::CMD_CREDIT:
        break;
    default:
        reply.merge(errorReply(kx::ERROR_NOTIMP));
        break;
    }
    return true;
}

} // namespace devsim

namespace devsim {

// Removes the options it recognises from args and keeps the other arguments in their order.
// `wanted` is set only by --file-table, and a later --file-table overrides an earlier one. On a
// missing folder it returns false before args are changed.
bool takeFileTableOptions(std::vector<std::string>& args, FileTableConfig& config, bool& wanted,
                          std::string& error) {
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--file-table-hostile") {
            config.hostile = true;
        } else if (args[i] == "--file-table") {
            if (i + 1 >= args.size()) {
                error = "--file-table needs a folder";
                return false;
            }
            config.folder = args[++i];
            wanted = true;
        } else {
            rest.push_back(args[i]);
        }
    }
    args.swap(rest);
    return true;
}

// The returned function is meant for TransferConfig::changed. It rescans with whatever session it
// is called with, through the pointer handed to the session.
std::function<void(DeviceSession&)> addFileTable(DeviceSession& session,
                                                 FileTableConfig const& config) {
    FileTableService* table = new FileTableService(config);
    session.addService(table);
    return [table](DeviceSession& s) { table->rescan(s); };
}

} // namespace devsim
