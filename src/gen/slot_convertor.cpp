// The slot convertor base and the "conv" copiers.
#include "gen/slot_convertor.h"

#include "base/message.h"
#include "base/stream.h"
#include "data/object.h"
#include "data/packer.h"
#include "values/convertor.h"
#include "gen/descriptor_error.h"
#include "gen/descriptor_object.h"
#include "gen/jsnode.h"
#include "gen/slot.h"
#include "gen/slot_field.h"
#include "gen/typedkey.h"

#include <string.h>

namespace {

// The slot's value in the record as valueOfType finds it for a four-byte generic member; every
// copier below skips its write when this or any other value helper answers null.
unsigned int* u32Value(Slot* slot, void* record) {
    return static_cast<unsigned int*>(valueOfType(slot, record, mbr_type_generic(4)));
}

unsigned char* byteValue(Slot* slot, void* record) {
    return static_cast<unsigned char*>(valueOfType(slot, record, mbr_type_generic(1)));
}

// A NumberPair member is tried first, then a generic member of the pair's size, so a target
// declared either way is written.
NumberPair* pairValue(Slot* slot, void* record) {
    void* value = valueOfType(slot, record, mbr_type_NumberPair());
    if (!value)
        value = valueOfType(slot, record, mbr_type_generic(sizeof(NumberPair)));
    return static_cast<NumberPair*>(value);
}

vector<unsigned int>* listValue(Slot* slot, void* record) {
    return static_cast<vector<unsigned int>*>(valueOfType(slot, record, mbr_type_Array()));
}

string* textValue(Slot* slot, void* record) {
    return static_cast<string*>(valueOfType(slot, record, mbr_type_string()));
}

IObject* objectOf(void* record) {
    // A descriptor object's record is the object itself, so the record pointer is read back as the
    // object.
    return reinterpret_cast<DescriptorObject*>(record);
}

// The source object's fields as its packer writes them.
kx::message packed(void* record) {
    kx::message message;
    // Opened from no object, the message stays empty and the packed copiers below read 0 for every
    // key.
    if (!record)
        return message;
    if (IPacker* packer = objectOf(record)->getPacker())
        packer->save(message, record);
    return message;
}

// Ignores the source slot and record: writes 1 or 0 into a one-byte target.
class PutBoolConversion : public SlotConvertor {
public:
    explicit PutBoolConversion(bool value) : m_value(value) {}
    void convert(Slot*, void*, Slot* target, void* targetRecord) override {
        if (unsigned char* to = byteValue(target, targetRecord))
            *to = m_value ? 1 : 0;
    }

private:
    bool m_value;
};

// Ignores the source: writes the fixed number into a four-byte target.
class PutU32Conversion : public SlotConvertor {
public:
    explicit PutU32Conversion(unsigned int value) : m_value(value) {}
    void convert(Slot*, void*, Slot* target, void* targetRecord) override {
        if (unsigned int* to = u32Value(target, targetRecord))
            *to = m_value;
    }

private:
    unsigned int m_value;
};

// Parses the source's text with the target's own convertor; nothing is written when the source
// holds no text or the target has no convertor.
class TextParseConversion : public SlotConvertor {
public:
    void convert(Slot* source, void* sourceRecord, Slot* target, void* targetRecord) override {
        string* text = textValue(source, sourceRecord);
        IConvertor* convertor = target->getConvertor();
        if (text && convertor)
            convertor->fromString(target->valueIn(targetRecord), *text);
    }
};

class FirstElementConversion : public SlotConvertor {
public:
    void convert(Slot* source, void* sourceRecord, Slot* target, void* targetRecord) override {
        vector<unsigned int>* from = listValue(source, sourceRecord);
        unsigned int* to = u32Value(target, targetRecord);
        // An empty list gives 0; the list {7, 9} gives 7.
        if (from && to)
            *to = from->empty() ? 0 : (*from)[0];
    }
};

class AddressToNetworkConversion : public SlotConvertor {
public:
    void convert(Slot* source, void* sourceRecord, Slot* target, void* targetRecord) override {
        unsigned int* from = u32Value(source, sourceRecord);
        NumberPair* to = pairValue(target, targetRecord);
        // A nonzero value becomes the pair's first number with 0xFFFFFFFF as the second: 5 gives
        // {5, 0xFFFFFFFF}, while 0 gives {0, 0}.
        if (from && to)
            *to = NumberPair{*from, *from != 0 ? 0xFFFFFFFFu : 0u};
    }
};

class FirstPairConversion : public SlotConvertor {
public:
    void convert(Slot* source, void* sourceRecord, Slot* target, void* targetRecord) override {
        vector<unsigned int>* from = listValue(source, sourceRecord);
        NumberPair* to = pairValue(target, targetRecord);
        // Missing elements read as 0: {3} gives {3, 0}, {} gives {0, 0}, {3, 4, 8} gives {3, 4}.
        if (from && to)
            *to =
                NumberPair{from->size() > 0 ? (*from)[0] : 0u, from->size() > 1 ? (*from)[1] : 0u};
    }
};

class ObjectTextConversion : public SlotConvertor {
public:
    void convert(Slot*, void* sourceRecord, Slot* target, void* targetRecord) override {
        string* to = textValue(target, targetRecord);
        // Ignores the source slot: the source object's own text is written, and nothing when there
        // is no source record.
        if (to && sourceRecord)
            *to = objectOf(sourceRecord)->toString();
    }
};

class CopyU32Conversion : public SlotConvertor {
public:
    void convert(Slot* source, void* sourceRecord, Slot* target, void* targetRecord) override {
        unsigned int* from = u32Value(source, sourceRecord);
        unsigned int* to = u32Value(target, targetRecord);
        if (from && to)
            *to = *from;
    }
};

class PackedNetworkConversion : public SlotConvertor {
public:
    PackedNetworkConversion(unsigned int id, unsigned int mid) : m_id(id), m_mid(mid) {}
    void convert(Slot*, void* sourceRecord, Slot* target, void* targetRecord) override {
        NumberPair* to = pairValue(target, targetRecord);
        if (!to)
            return;
        // Packs the whole source object, then reads the two keys from it, each 0 when the packer
        // wrote no such member.
        kx::message message = packed(sourceRecord);
        *to = NumberPair{message.getU32(m_id, 0), message.getU32(m_mid, 0)};
    }

private:
    kx::u32_id m_id;
    kx::u32_id m_mid;
};

class FirstPackedNetworkConversion : public SlotConvertor {
public:
    FirstPackedNetworkConversion(unsigned int aid, unsigned int id, unsigned int mid)
        : m_aid(aid), m_id(id), m_mid(mid) {}
    void convert(Slot*, void* sourceRecord, Slot* target, void* targetRecord) override {
        NumberPair* to = pairValue(target, targetRecord);
        if (!to)
            return;
        kx::message message = packed(sourceRecord);
        // A missing or empty array gives {0, 0}; otherwise only the first element of the array is
        // read, for both keys.
        if (!message.hasArray(m_aid) || message.getMessageArrayRef(m_aid).empty()) {
            *to = NumberPair{0, 0};
            return;
        }
        kx::message first(message.getMessageArrayRef(m_aid)[0]);
        *to = NumberPair{first.getU32(m_id, 0), first.getU32(m_mid, 0)};
    }

private:
    kx::message_array_id m_aid;
    kx::u32_id m_id;
    kx::u32_id m_mid;
};

// A typed key member with the letter, else 0.
unsigned int keyMember(JSNode* link, char const* name, char letter) {
    // A member that is absent or not a typed key of that letter gives 0.
    JSNode* node = link->child(name);
    return node && isTypedKey(node, letter) ? readTypedKey(node) : 0;
}

unsigned int numberMember(JSNode* link, char const* name) {
    JSNode* node = link->child(name);
    // An absent member gives 0, as does a member that getU32 reads as 0.
    return node ? node->getU32(0) : 0;
}

} // namespace

// With convertors on both slots the value goes through text: the source's toString is parsed by
// the target's fromString.
void SlotConvertor::convert(Slot* source, void* sourceRecord, Slot* target, void* targetRecord) {
    IConvertor* from = source->getConvertor();
    IConvertor* to = target->getConvertor();
    if (from && to) {
        to->fromString(target->valueIn(targetRecord),
                       from->toString(source->valueIn(sourceRecord)));
        return;
    }
    // A link names both slots, so the two may hold different values: only a
    // value of the target's own member type is assigned.
    member sourceMember = source->getMbr();
    member targetMember = target->getMbr();
    // A null source type never counts as the same, so a source without a typed member, such as the
    // blank source the context menu passes, writes nothing here.
    bool same = sourceMember.type && sourceMember.type == targetMember.type;
    // The members are destroyed once compared; only the flag is kept.
    destroy(sourceMember);
    destroy(targetMember);
    IField* field = target->getField();
    // The write goes through the target's field; without a field nothing is assigned even when the
    // types match.
    if (same && field)
        field->set(targetRecord, source->valueIn(sourceRecord));
}

SlotConvertor* slotConvertor() {
    return new SlotConvertor();
}

SlotConvertor* conversionFromNode(JSNode* link) {
    JSNode* conv = link ? link->child("conv") : nullptr;
    if (!conv)
        return nullptr;
    // A "conv" that is not a string is compared as empty text and so ends as an unknown conv.
    char const* text = conv->type == JSNode::STRING ? conv->value.text : "";
    if (strcmp(text, "put") == 0) {
        unsigned int value = numberMember(link, "val");
        // A nonzero "bool" picks the one-byte write, with any nonzero "val" stored as 1.
        if (numberMember(link, "bool") != 0)
            return new PutBoolConversion(value != 0);
        return new PutU32Conversion(value);
    }
    if (strcmp(text, "secret_str") == 0)
        return new TextParseConversion();
    if (strcmp(text, "u32vector_u32") == 0)
        return new FirstElementConversion();
    if (strcmp(text, "u32_network") == 0)
        return new AddressToNetworkConversion();
    if (strcmp(text, "u32_vector_u32pair") == 0)
        return new FirstPairConversion();
    if (strcmp(text, "id_str") == 0)
        return new ObjectTextConversion();
    if (strcmp(text, "u32_u32") == 0)
        return new CopyU32Conversion();
    if (strcmp(text, "any_network") == 0)
        return new PackedNetworkConversion(keyMember(link, "id", 'u'), keyMember(link, "mid", 'u'));
    if (strcmp(text, "multi_network") == 0) {
        // "aid" is read as a typed key whatever its letter, unlike "id" and "mid", which must
        // carry 'u'.
        JSNode* aid = link->child("aid");
        return new FirstPackedNetworkConversion(
            aid ? readTypedKey(aid) : 0, keyMember(link, "id", 'u'), keyMember(link, "mid", 'u'));
    }
    // An unknown name is logged and answers null; the context menu's descriptor link then leaves
    // the link out.
    logStream << "unknown conv " << text << endl;
    DESCRIPTOR_ASSERT();
    return nullptr;
}

SlotLink::~SlotLink() {
    // The link holds one reference to its convertor, dropped here when it is set.
    if (convertor)
        convertor->release();
}

void readSlotLink(JSNode* link, SlotLink& out) {
    JSNode* src = link->child("src");
    JSNode* dst = link->child("dst");
    // Source and target point into the node's own text and are not copied, so they last only as
    // long as the node; the context menu copies them when it keeps a link.
    out.source = src && src->type == JSNode::STRING ? src->value.text : nullptr;
    out.target = dst && dst->type == JSNode::STRING ? dst->value.text : nullptr;
    // A convertor left from an earlier read is released before the new one is taken, so reusing
    // the same out holds one reference at a time.
    if (out.convertor)
        out.convertor->release();
    out.convertor = conversionFromNode(link);
    if (out.convertor)
        out.convertor->addRef();
    // Presave is on for a nonzero "presave" member and off when the member is absent.
    out.presave = numberMember(link, "presave") != 0;
}
