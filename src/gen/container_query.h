// The query container: a running device query whose answer is a list of
// objects (a scan, a lookup). The request's slots are its own, the result
// objects are described by a read-only type it owns, and a status object by
// a third. The runtime query is made at init and shared by the container's
// own window; every "New Window" and every looked-up window runs a query
// of its own through a window producer.
//
// The results are a plain read-only type made here, with a small object
// factory, until the table container takes their place: its "generic" and
// "typeon" are kept for that and not yet applied.
#pragma once

#include "base/string.h"
#include "gen/ctype.h"
#include "widgets/window_manager.h"

class IObjectFactory;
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
    // the path, its commands and refresh set; no reference taken.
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

    CType* results() const { return m_results; }
    CType* statusType() const { return m_status; }
    // The key windows of this query are looked up by.
    string lookupKey() const;

    // The query keys after the common ones; "c" goes to the results,
    // "status" to the status type, "request" and "alias" to the query, and
    // the naming moves to the results.
    void readNode(JSNode* node);

private:
    CType& target() { return *m_addTarget; }

    IObjectQuery* m_query;
    CType* m_results;
    IObjectFactory* m_factory;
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
    char* m_generic;
    char* m_typeOn;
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
