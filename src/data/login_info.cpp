// The login information: login, identity and capability requests, the
// exported device globals, and the family rules (see login_info.h).
#include "data/login_info.h"

#include "base/keys.h"
#include "base/stream.h"
#include "crypto/wipe.h"
#include "link/handler.h"
#include "link/looper.h"
#include "link/session_proxy.h"

#include <ctype.h>

// Only the login object writes these. The texts change with each identity reply that is not an
// error, and blCaps with each capability reply. reset leaves all of them as they are.
string boardName;
string boardArch;
string boardFamily;
string daughter;
unsigned int blCaps = 0;

namespace identity {
// Both paths end with the end mark: the identity request goes two hops, the capability request
// one.
unsigned int const IDENTITY_PATH[3] = {13, 4, PATH_END};
unsigned int const CAPABILITY_PATH[2] = {120, PATH_END};
} // namespace identity

namespace {

// Names of the maker's boards and families.
char const* const MAKER_TOKEN = "quillane";
// deriveBoardFamily compares board texts and names with these exactly, except the prefixes, which
// it matches ignoring case.
char const* const FAMILY_CORE = "ql-core";
char const* const MODEL_DUO = "QL-1200";
char const* const FAMILY_85 = "ql-85";
char const* const FAMILY_460 = "ql-460";
char const* const FAMILY_834 = "ql-834";
char const* const FAMILY_832 = "ql-832";
char const* const LINE_TILE = "ql-tile";
char const* const TILE_PREFIX = "ql-t";
char const* const LINE_ARM64 = "ql-arm64";
char const* const ARM64_PREFIXES[3] = {"ql-a", "ql-e", "ql-n"};
char const* const SWITCH_PREFIX = "QS-";
char const* const FAMILY_SWITCH = "ql-switch";
char const* const FAMILY_400 = "ql-400";
char const* const FAMILY_MIPS = "ql-mips";
char const* const FAMILY_500 = "ql-500";
char const* const FAMILY_2000 = "ql-2000";
char const* const FAMILY_ARM = "ql-arm";
char const* const DAUGHTER_MODEL = "qd-lte";

// The number at the start of the text as atoi reads it, without its
// overflow: white space, a sign, digits; 0 when there are none.
long long leadingNumber(string const& text) {
    // Example: "  -12ab" skips the two spaces, takes the minus, reads 1 then 12, stops at 'a', and
    // gives -12.
    unsigned int i = 0;
    while (i < text.size() && isspace((unsigned char)text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && isdigit((unsigned char)text[i]); ++i) {
        // Once the value reaches 10^12, further digits are skipped rather than added, so a long
        // run of digits cannot overflow; every family range below lies far under that bound.
        if (value < 1000000000000LL)
            value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

// Both bounds are inclusive: within(199, 100, 199) holds, within(200, 100, 199) does not.
bool within(long long n, long long low, long long high) {
    return n >= low && n <= high;
}

// A reply listener that keeps the login information alive while its
// request waits, so that a late reply never reaches a destroyed object.
template <class T> class OwningListener : public EventListener {
public:
    typedef void (T::*Member)(IBase*);
    OwningListener(T* target, Member member) : m_target(target), m_member(member) {}
    void onEvent(IBase* event) override { (m_target.get()->*m_member)(event); }

private:
    // A counted reference, so the target cannot be destroyed while this listener exists.
    Reference<T> m_target;
    Member m_member;
};

class Login : public LoginInfo {
public:
    Login()
        : m_policy(0), m_policyKnown(false), m_defaultConfiguration(false), m_loggedIn(false),
          m_known(false) {}

    // The password's bytes are wiped in place before the string frees its block.
    ~Login() override {
        if (!m_password.empty())
            secureWipe(m_password.data(), m_password.size());
    }

    // A repeated login as the user already logged in skips the key exchange and goes straight to
    // identityStep. Otherwise the key exchange starts and the identity request is sent. Either way
    // the kept listener hears the outcome only after the capability reply.
    void login(string const& user, string const& password, EventListener* listener) override {
        m_listener = listener;
        if (user == m_user && m_loggedIn) {
            // The same login again: the identity it read (or adopted) is
            // read once more, so nothing of it is lost.
            identityStep(m_known ? m_identity : unknownIdentity());
            return;
        }
        m_user = user;
        setPassword(password);
        getLooper()->getProxy()->startKeyExchange(m_user, m_password, listener);
        kx::message request;
        // The identity request is sent straight after the key exchange is started, in the same
        // call.
        getGlobalHandler()->request(identity::IDENTITY_COMMAND, identity::IDENTITY_PATH, request,
                                    new OwningListener<Login>(this, &Login::onIdentity), 0);
    }

    // Only fields are set: the reply is stored but not read. Policy, the board globals and blCaps
    // keep their old values until a same-user login replays it through identityStep.
    void setLogin(string const& user, string const& password, kx::message const& reply) override {
        m_user = user;
        setPassword(password);
        m_identity = reply;
        m_known = true;
        m_loggedIn = true;
    }

    // Only the flag is cleared; user, password and identity stay, but the next login of the same
    // user takes the full path with a new key exchange.
    void reset() override { m_loggedIn = false; }
    string getUser() override { return m_user; }
    string getPassword() override { return m_password; }
    unsigned int getPolicy() override { return m_policy; }
    bool hasPolicy() override { return m_policyKnown; }
    bool hasDefaultConfiguration() override { return m_defaultConfiguration; }
    string getManualAddress() override { return m_manual; }

    // The old password's bytes are wiped before assignment replaces them.
    void setPassword(string const& password) override {
        if (!m_password.empty())
            secureWipe(m_password.data(), m_password.size());
        m_password = password;
    }

    bool isLoggedIn() override { return m_loggedIn; }

private:
    // Stands for an identity that is not known: read like an error reply,
    // it leaves the values as they are.
    static kx::message unknownIdentity() {
        kx::message none;
        none.setU32(kx::SYS_STATUS, kx::STATUS_ERROR);
        return none;
    }

    void onIdentity(IBase* event) { identityStep(asMessageEvent(event)->getMessage()); }

    // An error reply leaves the policy, the globals and the stored identity untouched. The
    // capability request still follows, and the login still counts as made.
    void identityStep(kx::message const& reply) {
        if (!isError(reply, nullptr, nullptr)) {
            readIdentity(reply);
            m_identity = reply;
            m_known = true;
        }
        kx::message request;
        getGlobalHandler()->request(identity::CAPABILITY_COMMAND, identity::CAPABILITY_PATH,
                                    request,
                                    new OwningListener<Login>(this, &Login::onCapabilities), 0);
        // Set before the capability reply arrives; onCapabilities sets it again.
        m_loggedIn = true;
        logStream << "logged in!!!" << endl;
    }

    void readIdentity(kx::message const& reply) {
        m_policy = reply.getU32(identity::POLICY, 0);
        // The field's presence, not its value, decides hasPolicy: a 0 policy the device sent
        // counts as known.
        m_policyKnown = reply.hasU32(identity::POLICY);
        if (!m_policyKnown)
            logStream << "no policy in the identity: no rights" << endl;
        m_manual = reply.getString(identity::MANUAL);
        boardArch = reply.getString(identity::ARCH);
        boardName = reply.getString(identity::NAME);
        daughter = reply.getString(identity::DAUGHTER);
        boardFamily = reply.getString(identity::FAMILY);
        m_defaultConfiguration = reply.getBool(identity::DEFAULT_CONFIGURATION, false);
        logStream << "boardName=<" << boardName << ">" << endl;
        logStream << "boardArch=<" << boardArch << ">" << endl;
        logStream << "boardFamily=<" << boardFamily << ">" << endl;
        // Normalised here, so the global holds the shown form: the one known model upper-cased,
        // and "none" made empty.
        daughter = normaliseDaughterboard(daughter);
        // A family is derived from board text, name and architecture only when the device named
        // none; a named family is kept as sent.
        if (boardFamily.empty()) {
            string board = reply.getString(identity::BOARD);
            boardFamily = deriveBoardFamily(board, boardName, boardArch);
            logStream << "board=<" << board << ">" << endl;
            logStream << "boardFamily2=<" << boardFamily << ">" << endl;
        }
    }

    void onCapabilities(IBase* event) {
        kx::message reply = asMessageEvent(event)->getMessage();
        // No error check: a reply without the field sets blCaps to 0.
        blCaps = reply.getU32(identity::CAPABILITIES, 0);
        logStream << "got bl caps=" << blCaps << endl;
        m_loggedIn = true;
        if (!m_listener)
            return;
        // The listener is taken out of the member before it is called. A login started from inside
        // the call can then keep its own listener, and this one is never called twice.
        Reference<EventListener> listener(m_listener);
        m_listener = nullptr;
        Reference<IBase> outcome(createLoginEvent(true, false));
        listener->onEvent(outcome);
    }

    string m_user;
    string m_password;
    unsigned int m_policy;
    bool m_policyKnown;
    bool m_defaultConfiguration;
    bool m_loggedIn;
    // The identity reply last read from the device or adopted with a login;
    // a second login as the same user reads it again.
    kx::message m_identity;
    bool m_known;
    string m_manual;
    Reference<EventListener> m_listener;
};

// Made on the first getLogin and dropped by releaseLogin. A later getLogin makes a fresh object,
// while requests still pending keep the old one alive through their listeners.
Reference<LoginInfo> g_login;

} // namespace

LoginInfo* getLogin() {
    if (!g_login)
        g_login = new Login;
    return g_login;
}

void releaseLogin() {
    g_login = nullptr;
}

// Comparisons are exact: only that one model text is upper-cased, only "none" becomes empty, and
// anything else, other casings included, is returned unchanged.
string normaliseDaughterboard(string const& text) {
    if (text == DAUGHTER_MODEL) {
        string upper(text);
        for (char& c : upper)
            c = static_cast<char>(toupper((unsigned char)c));
        return upper;
    }
    if (text == "none")
        return string();
    return text;
}

string deriveBoardFamily(string const& b, string const& name, string const& arch) {
    // Read up front but used only after every text rule has failed.
    long long n = leadingNumber(b);
    if (b == MAKER_TOKEN)
        return FAMILY_CORE;
    // The one model of this board keeps its model name as its family; other boards of this kind
    // share one family.
    if (b == "mpc85xx")
        return name == MODEL_DUO ? string(MODEL_DUO) : string(FAMILY_85);
    if (b == "amcc460")
        return FAMILY_460;
    if (b == "mpc8343")
        return FAMILY_834;
    if (b == "mpc8323")
        return FAMILY_832;
    if (b == "tile" || startsWithIgnoringCase(b, TILE_PREFIX))
        return LINE_TILE;
    for (char const* prefix : ARM64_PREFIXES) {
        if (startsWithIgnoringCase(b, prefix))
            return LINE_ARM64;
    }
    // This rule reads the board name, not the board text, and comes before the number rules, so
    // such a name wins even with a number in range.
    if (startsWithIgnoringCase(name, SWITCH_PREFIX))
        return FAMILY_SWITCH;
    // The ranges do not overlap, and two of them give the MIPS family. Example: board "450G" reads
    // 450 and gives the 400 family; "3999" matches no range and falls to the architecture.
    if (within(n, 100, 199))
        return FAMILY_CORE;
    if (within(n, 400, 499))
        return FAMILY_400;
    if (within(n, 700, 799))
        return FAMILY_MIPS;
    if (within(n, 500, 599))
        return FAMILY_500;
    if (within(n, 2000, 2999))
        return FAMILY_2000;
    if (within(n, 900, 999))
        return FAMILY_MIPS;
    if (within(n, 3000, 3998))
        return FAMILY_SWITCH;
    // The architecture decides only when no board rule matched; an empty or unknown architecture
    // ends in "x86".
    if (arch == "arm")
        return FAMILY_ARM;
    if (arch == "mips" || arch == "smips")
        return FAMILY_MIPS;
    return "x86";
}
