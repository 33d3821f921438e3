// The object-type convertor.
#include "gen/object_type_convertor.h"

#include "values/convertor.h"
#include "gen/ctype.h"
#include "gen/descriptor_object.h"

namespace {

class ObjectTypeConvertor : public IConvertor {
public:
    string toString(void const* value) override {
        // A null value, or a type without a title, gives empty text.
        CType* type = value ? objectOf(value)->getCType() : nullptr;
        return type && type->getTitle() ? string(type->getTitle()) : string();
    }
    void fromString(void*, string const&) override {}
    // No text is accepted, so the value is never set from text.
    bool isValid(string const&) override { return false; }
    // An object's type is shown, never typed.
    bool readsText() override { return false; }
    bool hasValue(void const*) override { return true; }
    void setDefault(void*) override {}
    void setNone(void*) override {}
    string describe() override { return string(); }
    // Rows sort by type title; untitled types give empty text and so sort first.
    bool less(void const* a, void const* b) override {
        return toString(a).compare(toString(b)) < 0;
    }
    unsigned int category(void const*) override { return NO_CATEGORY; }

private:
    // The record's address is the DescriptorObject itself, so no field offset is applied.
    static IObject* objectOf(void const* record) {
        return reinterpret_cast<DescriptorObject*>(const_cast<void*>(record));
    }
};

} // namespace

IConvertor* objectTypeConvertor() {
    return new ObjectTypeConvertor();
}
