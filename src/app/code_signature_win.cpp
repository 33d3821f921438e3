// The code signature check of a downloaded program file (see updater.h):
// the system's verification of the file's primary signature, then two
// checks of our own on its first signer. The verification alone is not
// enough everywhere: some implementations accept a signature by any
// self-made certificate and only say so in the chain's status, so the
// signer's chain must carry no trust error (it ends at a certificate of the
// trusted root store). And the signer's simple display name must be the
// expected publisher, byte for byte; an empty name or setting never passes.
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

} // namespace

bool checkCodeSignature(string const& path, void* file, string const& publisher) {
    if (publisher.empty())
        return refuse("no expected publisher set");
    WCHAR wide[WIDE_PATH_LIMIT + 1];
    if (!widePath(path, wide))
        return refuse("path not usable");

    WINTRUST_FILE_INFO fileInfo;
    ZeroMemory(&fileInfo, sizeof fileInfo);
    fileInfo.cbStruct = sizeof fileInfo;
    fileInfo.pcwszFilePath = wide;
    fileInfo.hFile = static_cast<HANDLE>(file);

    SignatureSettings signature;
    ZeroMemory(&signature, sizeof signature);
    signature.cbStruct = sizeof signature;
    signature.dwIndex = 0; // the primary signature
    signature.dwFlags = VERIFY_SPECIFIC_SIGNATURE;

    TrustData trust;
    ZeroMemory(&trust, sizeof trust);
    trust.base.cbStruct = sizeof trust;
    trust.base.dwUIChoice = WTD_UI_NONE;
    trust.base.fdwRevocationChecks = WTD_REVOKE_NONE;
    trust.base.dwUnionChoice = WTD_CHOICE_FILE;
    trust.base.pFile = &fileInfo;
    trust.base.dwStateAction = WTD_STATEACTION_VERIFY;
    trust.pSignatureSettings = &signature;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    HWND noWindow = static_cast<HWND>(INVALID_HANDLE_VALUE);
    bool passed = false;
    HRESULT verified = WinVerifyTrustEx(noWindow, &action, &trust.base);
    if (verified != S_OK) {
        refuse("verification", static_cast<unsigned long>(verified));
    } else {
        string name = trustedSignerName(trust.base.hWVTStateData);
        // An empty name was refused above; the publisher is never empty.
        passed = name == publisher;
        if (!name.empty() && !passed)
            refuse("signer " + name);
    }
    // The verification's state is kept until it is closed, whatever its result.
    trust.base.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrustEx(noWindow, &action, &trust.base);
    return passed;
}
