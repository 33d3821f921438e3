// The simulated device's set-up wizard (see setup_service.h).
#include "devsim/core/setup_service.h"

#include "data/setup_manager.h"
#include "devsim/core/service_util.h"

namespace devsim {

namespace {

unsigned int const LAST_STEP = 3;
kx::u32_id const STEPS_TAKEN(0x12);
char const* const TITLES[] = {"", "", "Addresses", "Password"};

} // namespace

bool SetupService::handle(DeviceSession& session, kx::message const& request, kx::message& reply) {
    if (!addressedTo(request, m_config.path))
        return false;
    // Every other command at this path, reads included, gets ERROR_NOTIMP.
    if (request.getU32(kx::SYS_CMD, 0) == CMD_SETUP)
        reply.merge(step(session, request));
    else
        reply.merge(errorReply(kx::ERROR_NOTIMP));
    return true;
}

kx::message SetupService::step(DeviceSession& session, kx::message const& request) {
    unsigned int step = request.getU32(STD_SETUPSTEP, 0);
    // A request without STD_SETUPSTEP reads as step 0 and is rejected here, like any step above 3.
    // So a failStep of 0 can never match below.
    if (step < 1 || step > LAST_STEP)
        return errorReply(kx::ERROR_UNKNOWNID);
    kx::message data;
    if (request.hasValue(STD_SETUPDATA.key()))
        data = kx::message(request.getMessageRef(STD_SETUPDATA));
    session.log("setup step " + toString(step) + ": " + nameIn(data).c_str() +
                " value=" + toString(data.getU32(RECORD_VALUE_KEY, 0)));
    // m_failed is never reset, so the configured step fails only the first time it arrives and
    // succeeds on the retry.
    if (step == m_config.failStep && !m_failed) {
        m_failed = true;
        session.log("setup step " + toString(step) + " failed");
        return errorReply(ERROR_STEPFAILED, "the address is taken");
    }
    kx::message reply;
    // The last step answers only STD_FINISHED and, unless plainEnd is set, the text. It returns no
    // data and no next step.
    if (step == LAST_STEP) {
        session.log("setup complete");
        reply.setBool(kx::STD_FINISHED, true);
        if (!m_config.plainEnd)
            reply.setString(kx::STD_DESCR, ("Set-up complete: " + nameIn(data)).c_str());
        return reply;
    }
    // The gathered data goes back with the step count. For example, step 2 answers data with
    // STEPS_TAKEN 2, STD_SETUPSTEP 3 and the title "Password".
    data.setU32(STEPS_TAKEN, step);
    reply.setMessage(STD_SETUPDATA, data);
    reply.setU32(STD_SETUPSTEP, step + 1);
    reply.setString(kx::STD_DESCR, TITLES[step + 1]);
    return reply;
}

} // namespace devsim
