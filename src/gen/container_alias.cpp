// The alias container and its descriptor reader. An alias node names the
// service with "tab" and the container with "open", the other way round
// from the context-menu slot's own keys.
#include "gen/container_alias.h"

#include "gen/ctype.h"
#include "gen/jsnode.h"
#include "gen/keyword.h"
#include "gen/slot_contextmenu.h"
#include "uik/window.h"

#include "base/vector.h"

namespace {

class CAlias;

// The aliases alive, so that a type can be told for one without RTTI. Never
// destroyed: an alias in descriptors kept by an object made before the first
// alias (a global cache) ends at exit after it would have.
vector<CAlias*>& liveAliases() {
    static vector<CAlias*>& aliases = *new vector<CAlias*>;
    return aliases;
}

class CAlias : public CType {
public:
    CAlias() : m_menu(scontextMenu(nullptr)) {
        m_menu->autoStart(true);
        liveAliases().push_back(this);
    }
    ~CAlias() override {
        vector<CAlias*>& aliases = liveAliases();
        for (unsigned int i = 0; i < aliases.size(); ++i)
            if (aliases[i] == this) {
                aliases.erase(aliases.begin() + i, aliases.begin() + i + 1);
                break;
            }
        delete m_menu;
    }

    void release() override {
        CType::release();
        m_menu->dropCache();
    }
    IBase* createWindow(bool) override { return m_menu->produceWindow(); }

    SContextMenu* menu() const { return m_menu; }

private:
    SContextMenu* m_menu;
};

char const* textOf(JSNode const* node) {
    return node->type == JSNode::STRING ? node->value.text : nullptr;
}

} // namespace

CType* calias(char const* title) {
    CAlias* alias = new CAlias();
    alias->title(title);
    return alias;
}

SContextMenu* aliasMenuOf(CType* type) {
    for (CAlias* alias : liveAliases())
        if (static_cast<CType*>(alias) == type)
            return alias->menu();
    return nullptr;
}

CType* aliasContainerFromNode(JSNode* node) {
    CAlias* alias = new CAlias();
    JSNode* list = alias->setupFromNode(node);
    char const* open = nullptr;
    char const* group = nullptr;
    char const* tab = nullptr;
    for (JSNode* child = node->firstChild(); child; child = child->next) {
        char const* key = child->key;
        if (!key)
            continue;
        if (keyIs(key, "open"))
            open = textOf(child);
        else if (keyIs(key, "group"))
            group = textOf(child);
        else if (keyIs(key, "tab"))
            tab = textOf(child);
        else if (keyIs(key, "link") && child->type == JSNode::ARRAY)
            for (JSNode* element = child->firstChild(); element; element = element->next)
                alias->menu()->link(element);
    }
    if (open && tab)
        alias->menu()->open(group, tab, open);
    alias->addSlotsFromNode(node, list);
    return alias;
}
