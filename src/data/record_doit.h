// The common part of the one-shot objects that own a record a form fills
// and commits: the record, which a commit performs, and no listeners to
// keep. Each kind adds what a run does.
#pragma once

#include "base/reference.h"
#include "data/object_doit.h"

class RecordDoit : public IObjectDoit {
public:
    explicit RecordDoit(IObject* record) : m_record(record) { record->setOwner(this); }

    void* cast(unsigned int id) override {
        return id == OBJECT_DOIT_ID ? static_cast<IObjectDoit*>(this) : nullptr;
    }

    // --- IObjectOwner ---
    void addListener(IObject*, EventListener*) override {}
    void removeListener(IObject*, EventListener*) override {}
    void commit(IObject* object, EventListener* done) override {
        Reference<EventListener> hold(done);
        if (object && object == m_record.get())
            perform(done);
    }
    void refresh(IObject*, unsigned int) override {}
    void changed(IObject*) override {}

    IObject* getObject() override { return m_record; }

protected:
    Reference<IObject> m_record;
};
