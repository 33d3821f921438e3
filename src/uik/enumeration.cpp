// The built-in enumerations over name lists and value maps, and the
// enumeration change event.
#include "uik/enumeration.h"

namespace {

// Values are indexes into a null-terminated array of names.
class NameListEnum : public IEnum {
public:
    explicit NameListEnum(char const** names) : m_names(names) {}

    void getValues(vector<unsigned int>& values) override {
        // Empty names are left out but keep their index. Example: {"a", "", "c", null} gives the
        // values 0 and 2.
        for (unsigned int i = 0; m_names && m_names[i]; ++i) {
            if (m_names[i][0])
                values.push_back(i);
        }
    }

    bool getName(unsigned int value, string* name) override {
        // Unlike getValues, empty names are not skipped: in the example above, value 1 answers
        // true with the name "". Values at or past the terminator, and any value with a null
        // table, answer false.
        for (unsigned int i = 0; m_names && m_names[i]; ++i) {
            if (i == value) {
                if (name)
                    *name = m_names[i];
                return true;
            }
        }
        return false;
    }

private:
    char const** m_names;
};

// Values come from {value, name} entries, stopping at the first null name.
class MapEnum : public IEnum {
public:
    explicit MapEnum(MapEntry const* entries) : m_entries(entries) {}

    void getValues(vector<unsigned int>& values) override {
        // A value listed in several entries is appended once for each entry.
        for (MapEntry const* e = m_entries; e && e->name; ++e)
            values.push_back(e->value);
    }

    bool getName(unsigned int value, string* name) override {
        // The first matching entry in table order supplies the name.
        for (MapEntry const* e = m_entries; e && e->name; ++e) {
            if (e->value == value) {
                if (name)
                    *name = e->name;
                return true;
            }
        }
        return false;
    }

private:
    MapEntry const* m_entries;
};

// Holds the type, value and flag given at creation and answers them unchanged.
class EnumEvent : public IEnumEvent {
public:
    EnumEvent(EventType type, unsigned int value, bool flag)
        : m_type(type), m_value(value), m_flag(flag) {}
    EventType getType() override { return m_type; }
    unsigned int getValue() override { return m_value; }
    bool getFlag() override { return m_flag; }

private:
    EventType m_type;
    unsigned int m_value;
    bool m_flag;
};

} // namespace

IEnum* createEnum(char const** names) {
    return new NameListEnum(names);
}

IEnum* createEnum(MapEntry const* entries) {
    return new MapEnum(entries);
}

IEnumEvent* createEnumEvent(IEnumEvent::EventType type, unsigned int value, bool flag) {
    return new EnumEvent(type, value, flag);
}
