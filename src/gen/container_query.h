// The query container: a running device query whose answer is a list of
// objects (a scan, a lookup). The request's slots are its own, the result
// objects are described by a read-only type it owns, and a status object by
// a third. The runtime query is made at init and shared by the container's
// own window; every "New Window" and every looked-up window runs a query
// of its own through a window producer.
//
// The results are a read-only table container: its object factory makes
// the result objects, so a generic results map ("generic" with "typeon")
// turns rows of each subtype into objects of the maps that inherit from it,
// as any map family does. The results share the query's path from the
// moment it is read, since inheriting maps take their parent's path when
// they are read. The results make no object map of their own: each query
// keeps its results in a map of its own through that factory.
#pragma once

#include "base/string.h"
#include "gen/container_map.h"
#include "gen/ctype.h"
#include "widgets/window_manager.h"

class IObjectPane;
class IObjectQuery;
class QueryProvider;
struct JSNode;

class CQuery : public CType {
public:
    CQuery();
    ~CQuery() override;

    using CType::path;
    CQuery& path(unsigned int first, unsigned int second, unsigned int third);
    CQuery& path(unsigned int first, unsigned int second);
    // Builders on the add target: the query itself, the results after
    // reply(), the status type after status().
    CQuery& add(Slot& slot);
    CQuery& add(bool when, Slot& slot);
    CQuery& add(SlotList const& list);
    CQuery& add(SlotCondition& condition);
    CQuery& iconOn(char const* slotName);
    CQuery& icon(int number, unsigned int key);
    CQuery& icons(CIconList& table);
    CQuery& name(char const* name, char const* nameValue, char const* prefix);
    CQuery& reply();
    CQuery& status();

    // A new query over a new request and status, the results' factory and
    // the path, its commands and refresh set; no reference taken. Null
    // before realize and after release (the results have no factory then).
    IObjectQuery* createQuery();
    IWindow* createWindow(IObjectQuery* query);
    // The same window through its pane face.
    IObjectPane* createPane(IObjectQuery* query);
    IObjectQuery* getObjectQuery() const { return m_query; }

    bool realize() override;
    void init() override;
    void release() override;
    void addTo(IBase* window) override;
    IBase* createWindow(bool embedded) override;
    IObject* getObject() override;
    IObject* getObject(unsigned int id) override;
    IWindow* openObject(IObject* object, bool embedded) override;
    CQuery* asQuery() override { return this; }

    CMap* results() const { return m_results; }
    CType* statusType() const { return m_status; }
    // The key windows of this query are looked up by.
    string lookupKey() const;

    // The query keys after the common ones; "c" goes to the results,
    // "status" to the status type, "request" and "alias" to the query, and
    // the naming moves to the results.
    void readNode(JSNode* node);

private:
    CType& target() { return *m_addTarget; }

    // The results take a copy of the query's path when they have none.
    void sharePathWithResults();

    IObjectQuery* m_query;
    CMap* m_results;
    CType* m_status;
    CType* m_addTarget;
    QueryProvider* m_provider;
    string m_providerKey;
    bool m_nonPublic;
    bool m_ordered;
    unsigned int m_autoLimit;
    bool m_autoClose;
    bool m_autoScroll;
    unsigned int m_startCommand;
    unsigned int m_cancelCommand;
    unsigned int m_getAllCommand;
    unsigned int m_refresh;
    unsigned int m_refreshFilter;
};

// A new query container; a non-null title is set.
CQuery* cquery(char const* title);
// The query container of a descriptor node; never null.
CType* queryContainerFromNode(JSNode* node);

// The window producer of one query window: each has its own query object
// and an instance number from a process-wide count that starts at 1; all of
// one container share its lookup key. It answers cast 110 with itself.
class QueryWindowProducer : public IWindowProducer {
public:
    explicit QueryWindowProducer(CQuery* query);
    ~QueryWindowProducer() override;

    void* cast(unsigned int id) override;
    // The query window (through its pane face, whose cast 1 is the window).
    IBase* produce() override;
    IBase* produce(void*) override { return produce(); }
    string getType() override { return string(); }
    string getSubtype() override { return string(); }
    unsigned int getTypeId() override { return 0; }
    // Empty: the window manager cannot reopen query windows by provider.
    string getProviderName() { return string(); }
    string getKey() { return m_key; }
    unsigned int instanceNumber() const { return m_instance; }
    IObjectQuery* query() const { return m_query; }

private:
    unsigned int m_instance;
    CQuery* m_container;
    IObjectQuery* m_query;
    string m_key;
};
