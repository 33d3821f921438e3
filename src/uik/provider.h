// The process-wide directory of object providers by name. Code that needs an
// object it cannot make itself asks a provider by name and key and receives
// the object through a consumer, now or later.
#pragma once

#include "base/reference.h"
#include "base/string.h"

class IObjectConsumer : public virtual IBase {
public:
    // The object found, or null when the provider has none for the key.
    virtual void consume(IBase* object) = 0;
};

class IObjectProvider : public virtual IBase {
public:
    virtual void provide(string const& key, unsigned int flags, IObjectConsumer* consumer) = 0;
};

// No reference is held: a provider unregisters itself before it goes. A name
// that is already registered keeps its first provider.
void registerProvider(string const& name, IObjectProvider* provider);
// Removes the name only when it maps to this provider.
void unregisterProvider(string const& name, IObjectProvider* provider);
// Asks the provider under the name; without one nothing happens and the
// consumer is never called.
void lookupObject(string const& name, string const& key, unsigned int flags,
                  IObjectConsumer* consumer);

// A short lower-case key for a free text: its first 10 characters, white
// space turned into "-".
string makeLookupKey(char const* text);
