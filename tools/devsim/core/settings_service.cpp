// The simulated device's settings object (see settings_service.h).
#include "devsim/core/settings_service.h"

#include "devsim/core/service_util.h"

namespace devsim {

bool SettingsService::handle(DeviceSession& session, kx::message const& request,
                             kx::message& reply) {
    // Returning false for any other path leaves the request to the session's other services. Once
    // the path matches, true is returned, even when the reply is an error.
    if (!addressedTo(request, m_config.path))
        return false;
    switch (request.getU32(kx::SYS_CMD, 0)) {
    case kx::CMD_GETPOLICIES:
        // CMD_SET is reported as allowed exactly when set would accept it, that is, when the
        // config is not read-only.
        reply.merge(policiesReply({{kx::CMD_GET, true}, {kx::CMD_SET, !m_config.readOnly}}));
        break;
    case kx::CMD_GET:
        session.log("settings read");
        reply.merge(recordOf(m_config.name, m_config.value));
        break;
    case kx::CMD_SET:
        reply.merge(set(session, request));
        break;
    case kx::CMD_SUBSCRIBE:
        // Only one subscriber is kept: a second subscribe replaces the first return path, and any
        // unsubscribe clears it.
        m_subscriber = returnPathOf(request);
        session.log("settings subscribed");
        break;
    case kx::CMD_UNSUBSCRIBE:
        m_subscriber.clear();
        session.log("settings unsubscribed");
        break;
    default:
        reply.merge(errorReply(kx::ERROR_NOTIMP));
        break;
    }
    return true;
}

kx::message SettingsService::set(DeviceSession& session, kx::message const& request) {
    if (m_config.readOnly) {
        session.log("settings write refused");
        return errorReply(kx::ERROR_NOTALLOWED, "read only");
    }
    // A name is taken only when the request carries one, and a missing value keeps the old one. So
    // a request with only a name leaves a value of 1500 as it was.
    if (request.hasValue(RECORD_NAME_KEY.key()))
        m_config.name = nameIn(request);
    m_config.value = request.getU32(RECORD_VALUE_KEY, m_config.value);
    session.log("settings set: name=" + string(m_config.name.c_str()) +
                " value=" + toString(m_config.value));
    // As on the device, the notice leaves before the reply.
    if (!m_subscriber.empty())
        sendNotice(session, m_config.path, m_subscriber, {recordOf(m_config.name, m_config.value)});
    return kx::message();
}

} // namespace devsim
