// Secrets kept for the current user of this machine: the platform's data
// protection seals a saved password so that only the same user on the same
// machine opens it again (the address book stores passwords this way when
// no master password encrypts its file). Where the platform has no such
// service, sealing fails and the caller keeps nothing.
#pragma once

#include "base/string.h"
#include "base/vector.h"

// False when the secret could not be sealed.
bool protectForUser(string const& secret, vector<unsigned char>& sealed);
// False when the bytes do not open for this user.
bool unprotectForUser(vector<unsigned char> const& sealed, string& secret);

// The platform's service (CryptProtectData on Windows; none natively).
bool platformProtect(string const& secret, vector<unsigned char>& sealed);
bool platformUnprotect(vector<unsigned char> const& sealed, string& secret);

// Tests replace the service (null restores the platform's).
typedef bool (*ProtectFunction)(string const& secret, vector<unsigned char>& sealed);
typedef bool (*UnprotectFunction)(vector<unsigned char> const& sealed, string& secret);
void setUserProtection(ProtectFunction protect, UnprotectFunction unprotect);
