// The code signature check of a downloaded program file (see updater.h):
// the system's verification of the file's primary signature, then two
// checks of our own on its first signer. The verification alone is not
// enough everywhere: some implementations accept a signature by any
// self-made certificate and only say so in the chain's status, so the
// signer's chain must carry no trust error (it ends at a certificate of the
// trusted root store). And the signer's simple display name must be the
// expected publisher, byte for byte; an empty name or setting never passes.
// A second verification then asks for the revocation state of that chain:
// revoked refuses, unknown is logged and passes.
#include <windows.h>

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include "app/updater.h"

#include "base/stream.h"

namespace {

// The signature choice of the trust data, which the compiler's headers do
// not declare; the layout is the platform's.
struct SignatureSettings {
    DWORD cbStruct;
    DWORD dwIndex;
    DWORD dwFlags;
    DWORD cSecondarySigs;
    DWORD dwVerifiedSigIndex;
    void* pCryptoPolicy;
};
DWORD const VERIFY_SPECIFIC_SIGNATURE = 0x00000001; // WSS_VERIFY_SPECIFIC

// The trust data with the signature settings that follow its older fields.
struct TrustData {
    WINTRUST_DATA base;
    SignatureSettings* pSignatureSettings;
};

unsigned int const WIDE_PATH_LIMIT = 255;
unsigned int const NAME_BUFFER = 256;

// The path in UTF-16; false when it does not convert or is too long.
bool widePath(string const& path, WCHAR (&wide)[WIDE_PATH_LIMIT + 1]) {
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.c_str(), -1, wide,
                                WIDE_PATH_LIMIT + 1);
    return n > 1;
}

// Says why a file was refused, in the log, with the system's code if any.
bool refuse(string const& why, unsigned long code = 0) {
    logStream << "code signature refused: " << why;
    if (code != 0)
        logStream << " 0x" << hex << code << dec;
    logStream << endl;
    return false;
}

// The simple display name of the verified file's first signer, provided its
// chain has no trust error; empty otherwise.
string trustedSignerName(HANDLE state) {
    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(state);
    CRYPT_PROVIDER_SGNR* signer =
        provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    if (!signer || !signer->pChainContext) {
        refuse("no signer");
        return string();
    }
    DWORD chainStatus = signer->pChainContext->TrustStatus.dwErrorStatus;
    if (chainStatus != CERT_TRUST_NO_ERROR) {
        refuse("chain status", chainStatus);
        return string();
    }
    CRYPT_PROVIDER_CERT* certificate = WTHelperGetProvCertFromChain(signer, 0);
    if (!certificate || !certificate->pCert) {
        refuse("no signer certificate");
        return string();
    }
    // The name in UTF-8, as the publisher setting is: the narrow form of
    // the call would give it in the system's code page.
    WCHAR wide[NAME_BUFFER];
    DWORD n = CertGetNameStringW(certificate->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr,
                                 wide, NAME_BUFFER);
    char name[NAME_BUFFER * 3];
    // n counts the closing zero; 1 is an empty name.
    int bytes = n > 1 ? WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(n - 1), name,
                                            sizeof name, nullptr, nullptr)
                      : 0;
    if (bytes <= 0) {
        refuse("empty signer name");
        return string();
    }
    return string(name, static_cast<unsigned int>(bytes));
}

// The trust error bits of the verified file's first signer's chain; 0 when
// there is no chain to read.
DWORD signerChainErrors(HANDLE state) {
    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(state);
    CRYPT_PROVIDER_SGNR* signer =
        provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    return signer && signer->pChainContext ? signer->pChainContext->TrustStatus.dwErrorStatus : 0;
}

// What a verification found besides its result.
struct Verification {
    // The trusted signer's name (asked for): empty when it was refused.
    string signer;
    // The signer chain's trust error bits, whatever the result.
    DWORD chainErrors = 0;
};

// The system's verification of the file's primary signature, with the
// revocation checks asked for; the signer's name is read on success when
// asked for. The verification's state is kept until it is closed, whatever
// its result.
HRESULT verifyFile(WCHAR* path, HANDLE file, DWORD revocation, bool readSigner,
                   Verification& found) {
    WINTRUST_FILE_INFO fileInfo;
    ZeroMemory(&fileInfo, sizeof fileInfo);
    fileInfo.cbStruct = sizeof fileInfo;
    fileInfo.pcwszFilePath = path;
    fileInfo.hFile = file;

    SignatureSettings signature;
    ZeroMemory(&signature, sizeof signature);
    signature.cbStruct = sizeof signature;
    signature.dwIndex = 0; // the primary signature
    signature.dwFlags = VERIFY_SPECIFIC_SIGNATURE;

    TrustData trust;
    ZeroMemory(&trust, sizeof trust);
    trust.base.cbStruct = sizeof trust;
    trust.base.dwUIChoice = WTD_UI_NONE;
    trust.base.fdwRevocationChecks = revocation;
    trust.base.dwUnionChoice = WTD_CHOICE_FILE;
    trust.base.pFile = &fileInfo;
    trust.base.dwStateAction = WTD_STATEACTION_VERIFY;
    trust.pSignatureSettings = &signature;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    HWND noWindow = static_cast<HWND>(INVALID_HANDLE_VALUE);
    // Each verification reads the file from its start.
    if (file)
        SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    HRESULT verified = WinVerifyTrustEx(noWindow, &action, &trust.base);
    if (trust.base.hWVTStateData)
        found.chainErrors = signerChainErrors(trust.base.hWVTStateData);
    if (verified == S_OK && readSigner)
        found.signer = trustedSignerName(trust.base.hWVTStateData);
    trust.base.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrustEx(noWindow, &action, &trust.base);
    return verified;
}

// The revocation state of the signer's whole chain, checked apart from the
// rest: every answer that says revoked fails it (whichever code the system
// gives, or the chain's revoked bit). A state that cannot be learnt (no
// revocation list reachable, none named) is logged and passes; the update
// server's path is the one a party on the network controls, so its silence
// cannot be what decides.
bool notRevoked(WCHAR* path, HANDLE file) {
    Verification found;
    HRESULT verified = verifyFile(path, file, WTD_REVOKE_WHOLECHAIN, false, found);
    unsigned long code = static_cast<unsigned long>(verified);
    switch (revocationState(code, found.chainErrors)) {
    case REVOCATION_CLEAR:
        return true;
    case REVOCATION_REVOKED:
        return refuse("certificate revoked", code);
    case REVOCATION_UNKNOWN:
        break;
    }
    logStream << "code signature: revocation not checked 0x" << hex << code << dec << endl;
    return true;
}

} // namespace

string trustedSignerOf(string const& path, void* file) {
    WCHAR wide[WIDE_PATH_LIMIT + 1];
    if (!widePath(path, wide)) {
        refuse("path not usable");
        return string();
    }
    Verification found;
    HRESULT verified = verifyFile(wide, static_cast<HANDLE>(file), WTD_REVOKE_NONE, true, found);
    if (verified != S_OK)
        refuse("verification", static_cast<unsigned long>(verified));
    // An empty name was refused when it was read.
    return found.signer;
}

bool checkCodeSignature(string const& path, void* file, string const& publisher) {
    if (publisher.empty())
        return refuse("no expected publisher set");
    string signer = trustedSignerOf(path, file);
    if (signer.empty())
        return false;
    if (signer != publisher)
        return refuse("signer " + signer);
    WCHAR wide[WIDE_PATH_LIMIT + 1];
    return widePath(path, wide) && notRevoked(wide, static_cast<HANDLE>(file));
}
