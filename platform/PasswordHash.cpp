/*
 * Hashes and checks operator passwords in libsodium's argon2id string format and initialises the
 * library on first use. hash uses the interactive cost limits, or the minimum ones after
 * setFastForTests(true). verify refuses ill-formed hash strings before the library reads them and
 * takes the cost from the string itself.
 */
#include "platform/PasswordHash.h"

#include "platform/Errors.h"

#include <sodium.h>

namespace {

bool fastHashing = false;

void ensureSodium()
{
    // A function-local static runs sodium_init once; a failed start is remembered, and every later
    // call throws.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw AppError(QStringLiteral("libsodium could not be initialised"));
}

} // namespace

namespace PasswordHash {

QString hash(const QString &password)
{
    ensureSodium();
    const QByteArray text = password.toUtf8();
    const unsigned long long ops = fastHashing ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = fastHashing ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, text.constData(), size_t(text.size()), ops, mem, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw AppError(QStringLiteral("password hashing ran out of memory"));
    // The encoded hash is ASCII, so Latin-1 conversion keeps it unchanged.
    return QString::fromLatin1(out);
}

bool verify(const QString &hash, const QString &password)
{
    const QByteArray encoded = hash.toLatin1();
    // The library reads a NUL-terminated string of at most STRBYTES.
    if (encoded.isEmpty() || encoded.size() >= qsizetype(crypto_pwhash_STRBYTES) || encoded.contains('\0'))
        return false;
    ensureSodium();
    const QByteArray text = password.toUtf8();
    return crypto_pwhash_str_verify(encoded.constData(), text.constData(), size_t(text.size())) == 0;
}

void setFastForTests(bool fast) { fastHashing = fast; }

} // namespace PasswordHash
