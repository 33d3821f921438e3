// The file table's rows through its descriptor fields (see file_transfer.h).
#include "app/file_transfer.h"

#include "data/map_registry.h"
#include "data/object.h"
#include "data/object_map.h"
#include "base/member.h"
#include "gen/slot.h"
#include "gen/slot_ref.h"

namespace {

// The lookup path of the file table's object map.
unsigned int const FILE_TABLE_PATH[2] = {72, 0xFFFFFFFFu};

class FileMapRows : public IFileRows {
public:
    FileMapRows()
        : m_type("type"), m_container("container"), m_name("File Name"), m_size("Size"),
          m_basename("basename") {}

    // The map is fetched on each call, and objects without a C type count as absent. The row is
    // reset before it is filled, so a missing field keeps FileRow's default: type 0, size 0,
    // container NO_FILE_ROW, empty names.
    bool find(unsigned int id, FileRow& row) override {
        ObjectMap* map = getObjectMap(FILE_TABLE_PATH);
        IObject* object = map ? map->find(id) : nullptr;
        if (!object || !object->getCType())
            return false;
        row = FileRow();
        row.type = u32(m_type, object, 0);
        row.container = u32(m_container, object, NO_FILE_ROW);
        row.size = u32(m_size, object, 0);
        row.name = text(m_name, object);
        row.basename = text(m_basename, object);
        return true;
    }

    // Children are added to whatever children already holds, and a row without a container field
    // is filed under NO_FILE_ROW, the top. Without a map, children is left untouched.
    void indexChildren(FileChildren& children) override {
        ObjectMap* map = getObjectMap(FILE_TABLE_PATH);
        if (!map)
            return;
        vector<unsigned int> all;
        map->getIDs(all);
        for (unsigned int id : all) {
            IObject* object = map->find(id);
            if (object && object->getCType())
                children.insert(u32(m_container, object, NO_FILE_ROW), id);
        }
    }

private:
    // A null field pointer yields otherwise.
    static unsigned int u32(ASlotRef const& ref, IObject* object, unsigned int otherwise) {
        void* at = typedFieldPtr(ref, object, mbr_type_generic(4));
        return at ? *static_cast<unsigned int*>(at) : otherwise;
    }
    static string text(ASlotRef const& ref, IObject* object) {
        void* at = typedFieldPtr(ref, object, mbr_type_string());
        return at ? *static_cast<string*>(at) : string();
    }

    ASlotRef m_type;
    ASlotRef m_container;
    ASlotRef m_name;
    ASlotRef m_size;
    ASlotRef m_basename;
};

} // namespace

// The caller owns the returned object.
IFileRows* createFileMapRows() {
    return new FileMapRows;
}
