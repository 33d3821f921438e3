// The query container's window companions: the producer of one query
// window, the provider that hands producers to restored windows, and the
// "New Window" listener.
#include "gen/container_query.h"

#include "data/object_query.h"
#include "gen/container_query_window.h"
#include "objwin/object_pane.h"

namespace {

unsigned int const PRODUCER_ID = 110;

// Process-wide: every producer of every query takes the next number.
unsigned int nextInstance = 1;

} // namespace

QueryWindowProducer::QueryWindowProducer(CQuery* query)
    : m_instance(nextInstance++), m_container(query), m_query(query->createQuery()),
      m_key(query->lookupKey()) {
    if (m_query)
        m_query->addRef();
}

QueryWindowProducer::~QueryWindowProducer() {
    if (m_query)
        m_query->release();
}

void* QueryWindowProducer::cast(unsigned int id) {
    return id == PRODUCER_ID ? this : IWindowProducer::cast(id);
}

// A released container makes no more queries: no window then.
IBase* QueryWindowProducer::produce() {
    return m_query ? m_container->createPane(m_query) : nullptr;
}

void QueryProvider::provide(string const&, unsigned int, IObjectConsumer* consumer) {
    Reference<QueryWindowProducer> producer(new QueryWindowProducer(m_query));
    consumer->consume(producer.get());
}

void NewQueryWindowListener::onEvent(IBase*) {
    Reference<QueryWindowProducer> producer(new QueryWindowProducer(m_query));
    openWindow(producer.get(), nullptr);
}
