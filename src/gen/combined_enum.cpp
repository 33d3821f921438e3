// The joined enumeration (see combined_enum.h).
#include "gen/combined_enum.h"

#include "base/reference.h"
#include "uik/enumeration.h"

namespace {

class CombinedEnum : public IEnum {
public:
    CombinedEnum(IEnum* first, IEnum* second) : m_first(first), m_second(second) {}
    // getValues appends to the caller's vector without clearing it or removing duplicates, so a
    // value that both enumerations list appears twice.
    void getValues(vector<unsigned int>& values) override {
        if (m_first)
            m_first->getValues(values);
        if (m_second)
            m_second->getValues(values);
    }
    bool getName(unsigned int value, string* name) override {
        return (m_first && m_first->getName(value, name)) ||
               (m_second && m_second->getName(value, name));
    }
    string getDescription(unsigned int value) override {
        // getName with a null name only asks whether the first knows the value, so the description
        // and style come from the same enumeration that gave the name.
        if (m_first && m_first->getName(value, nullptr))
            return m_first->getDescription(value);
        return m_second ? m_second->getDescription(value) : string();
    }
    int getStyle(unsigned int value) override {
        if (m_first && m_first->getName(value, nullptr))
            return m_first->getStyle(value);
        return m_second ? m_second->getStyle(value) : 0;
    }

private:
    // The references keep both enumerations alive as long as the combined one lives; a null one
    // stays null and is tested at each call.
    Reference<IEnum> m_first;
    Reference<IEnum> m_second;
};

} // namespace

IEnum* combineEnums(IEnum* first, IEnum* second) {
    return new CombinedEnum(first, second);
}
