// The byte-carrying event.
#include "app/data_event.h"

namespace {

// Kept in an unnamed namespace, so other files reach it only through createDataEvent.
class BytesEvent : public DataEvent {
public:
    explicit BytesEvent(string const& data) : m_data(data) {}
    // Returns by value, so each call yields its own copy of the stored bytes.
    string getData() override { return m_data; }

private:
    string m_data;
};

} // namespace

DataEvent* createDataEvent(string const& data) {
    return new BytesEvent(data);
}
