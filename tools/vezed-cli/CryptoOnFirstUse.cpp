// The OpenSSL functions the program's libraries call, defined in the program itself: each opens
// libcrypto at its first call and forwards to the library's own. A run that logs in to nothing
// and checks no signature or journal never maps libcrypto, whose loading alone costs about as
// much as the rest of the program's start. A function missing here makes the linker take it
// from libcrypto again, which the start-up test sees.
#include "LibraryOnFirstUse.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

namespace {

vezedcli::LibraryOnFirstUse &crypto()
{
    // OpenSSL 3's binary interface, which the build requires.
    static vezedcli::LibraryOnFirstUse library("libcrypto.so.3");
    return library;
}

} // namespace

#define VEZED_CRYPTO_CALL(name, ...) vezedcli::callOnFirstUse<&name>(crypto(), #name __VA_OPT__(, ) __VA_ARGS__)

long BIO_ctrl(BIO *bio, int command, long number, void *pointer)
{
    return VEZED_CRYPTO_CALL(BIO_ctrl, bio, command, number, pointer);
}

const BIO_METHOD *BIO_f_base64()
{
    return VEZED_CRYPTO_CALL(BIO_f_base64);
}

void BIO_free_all(BIO *bio)
{
    VEZED_CRYPTO_CALL(BIO_free_all, bio);
}

BIO *BIO_new(const BIO_METHOD *type)
{
    return VEZED_CRYPTO_CALL(BIO_new, type);
}

BIO *BIO_new_mem_buf(const void *buffer, int length)
{
    return VEZED_CRYPTO_CALL(BIO_new_mem_buf, buffer, length);
}

BIO *BIO_push(BIO *bio, BIO *append)
{
    return VEZED_CRYPTO_CALL(BIO_push, bio, append);
}

int BIO_read(BIO *bio, void *data, int length)
{
    return VEZED_CRYPTO_CALL(BIO_read, bio, data, length);
}

const BIO_METHOD *BIO_s_mem()
{
    return VEZED_CRYPTO_CALL(BIO_s_mem);
}

void BIO_set_flags(BIO *bio, int flags)
{
    VEZED_CRYPTO_CALL(BIO_set_flags, bio, flags);
}

int BIO_write(BIO *bio, const void *data, int length)
{
    return VEZED_CRYPTO_CALL(BIO_write, bio, data, length);
}

int CRYPTO_memcmp(const void *first, const void *second, size_t length)
{
    return VEZED_CRYPTO_CALL(CRYPTO_memcmp, first, second, length);
}

void ERR_clear_error()
{
    VEZED_CRYPTO_CALL(ERR_clear_error);
}

int EVP_Digest(const void *data, size_t count, unsigned char *digest, unsigned int *size, const EVP_MD *type,
               ENGINE *engine)
{
    return VEZED_CRYPTO_CALL(EVP_Digest, data, count, digest, size, type, engine);
}

int EVP_DigestFinal_ex(EVP_MD_CTX *context, unsigned char *digest, unsigned int *size)
{
    return VEZED_CRYPTO_CALL(EVP_DigestFinal_ex, context, digest, size);
}

int EVP_DigestInit_ex(EVP_MD_CTX *context, const EVP_MD *type, ENGINE *engine)
{
    return VEZED_CRYPTO_CALL(EVP_DigestInit_ex, context, type, engine);
}

int EVP_DigestUpdate(EVP_MD_CTX *context, const void *data, size_t count)
{
    return VEZED_CRYPTO_CALL(EVP_DigestUpdate, context, data, count);
}

int EVP_DigestVerify(EVP_MD_CTX *context, const unsigned char *signature, size_t signatureLength,
                     const unsigned char *data, size_t dataLength)
{
    return VEZED_CRYPTO_CALL(EVP_DigestVerify, context, signature, signatureLength, data, dataLength);
}

int EVP_DigestVerifyInit(EVP_MD_CTX *context, EVP_PKEY_CTX **keyContext, const EVP_MD *type, ENGINE *engine,
                         EVP_PKEY *key)
{
    return VEZED_CRYPTO_CALL(EVP_DigestVerifyInit, context, keyContext, type, engine, key);
}

void EVP_MD_CTX_free(EVP_MD_CTX *context)
{
    VEZED_CRYPTO_CALL(EVP_MD_CTX_free, context);
}

EVP_MD_CTX *EVP_MD_CTX_new()
{
    return VEZED_CRYPTO_CALL(EVP_MD_CTX_new);
}

void EVP_PKEY_free(EVP_PKEY *key)
{
    VEZED_CRYPTO_CALL(EVP_PKEY_free, key);
}

EVP_PKEY *EVP_PKEY_new_raw_public_key(int type, ENGINE *engine, const unsigned char *key, size_t length)
{
    return VEZED_CRYPTO_CALL(EVP_PKEY_new_raw_public_key, type, engine, key, length);
}

const EVP_MD *EVP_blake2b512()
{
    return VEZED_CRYPTO_CALL(EVP_blake2b512);
}

const EVP_MD *EVP_sha1()
{
    return VEZED_CRYPTO_CALL(EVP_sha1);
}

const EVP_MD *EVP_sha256()
{
    return VEZED_CRYPTO_CALL(EVP_sha256);
}

void OPENSSL_cleanse(void *pointer, size_t length)
{
    VEZED_CRYPTO_CALL(OPENSSL_cleanse, pointer, length);
}
