// The query container's provider and "New Window" listener (see
// container_query_window.cpp).
#pragma once

#include "uik/event.h"
#include "uik/provider.h"

class CQuery;

// Registered under the query's lookup key: hands every consumer a new
// window producer of the query at once (the key is not checked).
class QueryProvider : public IObjectProvider {
public:
    explicit QueryProvider(CQuery* query) : m_query(query) {}
    void provide(string const& key, unsigned int flags, IObjectConsumer* consumer) override;

private:
    CQuery* m_query;
};

// Opens a further window of the query, with a query of its own, at each
// event.
class NewQueryWindowListener : public EventListener {
public:
    explicit NewQueryWindowListener(CQuery* query) : m_query(query) {}
    void onEvent(IBase* event) override;

private:
    CQuery* m_query;
};
