// FunctionObjectFactory: objects from a maker function, optionally chosen
// among subtypes by a selector value; the packer from a throw-away prototype.
#include "data/function_factory.h"

#include "base/keys.h"

namespace {

class FunctionObjectFactory : public IObjectFactory {
public:
    FunctionObjectFactory(ObjectMaker maker, unsigned int selectorKey)
        : m_maker(maker), m_selectorKey(selectorKey) {}

    void setMaker(ObjectMaker maker) override { m_maker = maker; }

    // Needs a default maker; without one (or without a prototype) there is
    // no packer to give.
    IPacker* getPacker() override {
        if (!m_maker)
            return nullptr;
        kx::message empty;
        Reference<IObject> prototype(static_cast<IObject*>(m_maker(empty)));
        return prototype ? prototype->getPacker() : nullptr;
    }

    IObject* create(kx::message const& record) override {
        if (m_selectorKey == NO_SELECTOR_KEY)
            return m_maker ? static_cast<IObject*>(m_maker(record)) : nullptr;
        unsigned int value = record.getU32(kx::u32_id(m_selectorKey), 0xFFFFFFFFu);
        return make(value, record);
    }

    IObject* createSubtype(unsigned int value) override {
        kx::message empty;
        return make(value, empty);
    }

    void getSubtypes(vector<pair<string, unsigned int>>& subtypes) override {
        subtypes.clear();
        for (Subtype const& s : m_subtypes)
            if (s.listed)
                subtypes.push_back(pair<string, unsigned int>(s.name, s.value));
    }

private:
    struct Subtype {
        unsigned int value;
        string name;
        ObjectMaker maker;
        bool listed;
    };

    IObject* make(unsigned int value, kx::message const& record) {
        ObjectMaker maker = m_maker;
        for (Subtype const& s : m_subtypes) {
            if (s.value == value) {
                maker = s.maker;
                break;
            }
        }
        if (!maker)
            return nullptr;
        IObject* object = static_cast<IObject*>(maker(record));
        if (object)
            object->setID(NO_OBJECT_ID);
        return object;
    }

    ObjectMaker m_maker;
    unsigned int m_selectorKey;
    // Nothing adds subtypes yet; the walk is kept for factories that will.
    vector<Subtype> m_subtypes;
};

} // namespace

IObjectFactory* createFunctionObjectFactory(ObjectMaker maker, unsigned int selectorKey) {
    return new FunctionObjectFactory(maker, selectorKey);
}
