// Shared parts of the simulated device's small services (see service_util.h).
#include "devsim/core/service_util.h"

namespace devsim {

namespace {

// This flag is set in each policy record to say whether the command is allowed.
kx::bool_id const POLICY_ALLOWED(0x00000002u);

} // namespace

// The path must match exactly, in length and in every hop: {30, 6} matches neither [30, 6, 1] nor
// a request with no SYS_TO.
bool addressedTo(kx::message const& request, std::vector<unsigned int> const& path) {
    if (!request.hasArray(kx::SYS_TO))
        return false;
    vector<unsigned int> const& to = request.getU32ArrayRef(kx::SYS_TO);
    if (to.size() != path.size())
        return false;
    for (unsigned int i = 0; i < to.size(); ++i)
        if (to[i] != path[i])
            return false;
    return true;
}

kx::message errorReply(unsigned int code, char const* text) {
    kx::message reply;
    reply.setU32(kx::SYS_STATUS, kx::STATUS_ERROR);
    reply.setU32(kx::SYS_ERRNO, code);
    // A null text leaves SYS_ERRSTR out, so the reply carries only the status and the code.
    if (text)
        reply.setString(kx::SYS_ERRSTR, text);
    return reply;
}

kx::message recordOf(std::string const& name, unsigned int value) {
    kx::message record;
    record.setString(RECORD_NAME_KEY, name.c_str());
    record.setU32(RECORD_VALUE_KEY, value);
    return record;
}

kx::message policiesReply(std::vector<std::pair<unsigned int, bool>> const& verdicts) {
    kx::message reply;
    vector<vector<unsigned char>>& records = reply.editMessageArray(kx::STD_OBJS);
    // One record per verdict, in the given order, with the command as STD_ID.
    for (auto const& verdict : verdicts) {
        kx::message record;
        record.setU32(kx::STD_ID, verdict.first);
        record.setBool(POLICY_ALLOWED, verdict.second);
        vector<unsigned char> bytes;
        record.flatten(bytes);
        records.push_back(bytes);
    }
    return reply;
}

void sendNotice(DeviceSession& session, std::vector<unsigned int> const& path,
                std::vector<unsigned int> const& subscriber,
                std::vector<kx::message> const& records, unsigned int const* total) {
    kx::message notice;
    // The notice goes to the subscriber and names the service's path as its sender.
    notice.setU32Array(kx::SYS_TO, subscriber.data(), subscriber.size());
    notice.setU32Array(kx::SYS_FROM, path.data(), path.size());
    notice.setU32(kx::SYS_CMD, kx::CMD_NOTIFY);
    // STD_TOTAL is sent only when a total is passed; null leaves it out.
    if (total)
        notice.setU32(kx::STD_TOTAL, *total);
    vector<vector<unsigned char>>& list = notice.editMessageArray(kx::STD_OBJS);
    for (kx::message const& record : records) {
        vector<unsigned char> bytes;
        record.flatten(bytes);
        list.push_back(bytes);
    }
    session.sendMessage(notice);
}

// Copies the request and strips the command, STD_ID and STD_NEXTID, so only the fields a set may
// write remain.
kx::message writableFields(kx::message const& request) {
    kx::message fields = request;
    fields.removeMatching(kx::SYS_CMD.key(), kx::NS_SYS);
    fields.removeU32(kx::STD_ID);
    fields.removeU32(kx::STD_NEXTID);
    return fields;
}

// Returns an empty string when the key is absent, so a caller cannot tell an absent name from an
// empty one.
std::string nameIn(kx::message const& request) {
    return request.hasValue(RECORD_NAME_KEY.key()) ? request.getStringRef(RECORD_NAME_KEY).c_str()
                                                   : std::string();
}

std::vector<unsigned int> returnPathOf(kx::message const& request) {
    // Returns an empty path when the request has no SYS_FROM; otherwise it copies the array.
    if (!request.hasArray(kx::SYS_FROM))
        return std::vector<unsigned int>();
    vector<unsigned int> const& from = request.getU32ArrayRef(kx::SYS_FROM);
    return std::vector<unsigned int>(from.begin(), from.end());
}

} // namespace devsim
