#pragma once
#include <QString>

// Operator passwords are kept only as argon2id hash strings.
namespace PasswordHash {
// The encoded hash of the password's UTF-8 text; throws AppError when
// hashing fails (out of memory).
QString hash(const QString &password);
// False for a wrong password and for an empty or malformed hash.
bool verify(const QString &hash, const QString &password);
// Test suites hash with the lowest cost; verify reads the cost from the hash.
void setFastForTests(bool fast);
}
