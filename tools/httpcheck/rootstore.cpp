// rootstore: adds a certificate to the trusted root store of the Wine
// prefix it runs in, or takes it out again, for the updater's signature
// tests (e2e.sh makes a test certification authority with openssl and
// signs files with a certificate it issued).
//
//   rootstore add|remove CERTIFICATE.der
//
// Exit code 0 when done, 1 when the certificate or the store could not be
// used, 2 for a wrong command line.
#include <windows.h>

#include <wincrypt.h>

#include <stdio.h>
#include <string.h>

#include <vector>

namespace {

bool readFile(char const* path, std::vector<unsigned char>& bytes) {
    FILE* file = fopen(path, "rb");
    if (!file)
        return false;
    unsigned char piece[4096];
    size_t n;
    while ((n = fread(piece, 1, sizeof piece, file)) > 0)
        bytes.insert(bytes.end(), piece, piece + n);
    fclose(file);
    return !bytes.empty();
}

int fail(char const* what) {
    printf("rootstore: %s failed, error %lu\n", what, GetLastError());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (strcmp(argv[1], "add") && strcmp(argv[1], "remove"))) {
        printf("usage: rootstore add|remove CERTIFICATE.der\n");
        return 2;
    }
    std::vector<unsigned char> der;
    if (!readFile(argv[2], der))
        return fail("reading the certificate");
    PCCERT_CONTEXT certificate =
        CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()));
    if (!certificate)
        return fail("decoding the certificate");
    HCERTSTORE root = CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_A, 0, 0,
                                    CERT_SYSTEM_STORE_LOCAL_MACHINE, "Root");
    if (!root)
        return fail("opening the root store");
    int result = 0;
    if (!strcmp(argv[1], "add")) {
        if (!CertAddCertificateContextToStore(root, certificate, CERT_STORE_ADD_REPLACE_EXISTING,
                                              nullptr))
            result = fail("adding");
    } else {
        // Every copy: the store may list one under several of its parts.
        PCCERT_CONTEXT found;
        while ((found = CertFindCertificateInStore(root, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING,
                                                   certificate, nullptr)) != nullptr) {
            printf("rootstore: found\n");
            if (!CertDeleteCertificateFromStore(found)) { // frees found
                result = fail("removing");
                break;
            }
        }
    }
    CertCloseStore(root, 0);
    CertFreeCertificateContext(certificate);
    if (result == 0)
        printf("rootstore: %s done\n", argv[1]);
    return result;
}
