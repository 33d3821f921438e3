// The descriptor object: the IObject that a container type makes. It is the
// header of one heap block whose remaining bytes hold the slot values at the
// offsets the type gave them; every answer comes from the type.
#pragma once

#include "data/object.h"

class DescriptorObject : public IObject {
public:
    explicit DescriptorObject(CType* type) : m_type(type) {}
    // Destroys the slot values; the block goes with operator delete.
    ~DescriptorObject() override;

    // The record's block: the type's record size, zeroed. Tables hold one
    // per row, so small records come from the shared block pool (the heap
    // is slow to grow under Wine); the size is kept just before the record.
    static void* allocateRecord(unsigned int size);
    static void* operator new(size_t, void* block) { return block; }
    static void operator delete(void* record);

    // The type's window for the object.
    IWindow* createWindow() override;
    IPacker* getPacker() override;
    string getSubtype() override;
    bool canClone() override;
    bool canRemove() override;
    void setToDefaults() override;
    string toString() override;
    string getName() override;
    string getAlias() override;
    void getFlags(vector<IFlag*>& flags) override;
    IIcon* getIcon() override;
    Color getColor() override;
    unsigned int getAttrs() override;
    unsigned int getParentID() override;
    CType* getCType() override { return m_type; }
    unsigned long long footprint() override;

private:
    CType* m_type;
};

// The bytes of an object header: where a record's first slot value may start.
unsigned int const DESCRIPTOR_HEADER_SIZE = sizeof(DescriptorObject);
