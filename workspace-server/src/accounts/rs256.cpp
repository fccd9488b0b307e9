/*
 * Rebuilds an RSA public key from its two encoded numbers and asks OpenSSL whether the signature
 * fits the message. Each failing step ends in a null key or false, so callers cannot tell a
 * malformed key from a wrong signature.
 */
#include "accounts/rs256.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <memory>

#include "accounts/crypto.h"

namespace qv::accounts {
namespace {

// The free function is part of the type, so each handle below releases itself on every early
// return.
template <auto Free>
struct Deleter {
    template <typename T>
    void operator()(T* p) const { Free(p); }
};
using Bignum = std::unique_ptr<BIGNUM, Deleter<BN_free>>;
using ParamBuilder = std::unique_ptr<OSSL_PARAM_BLD, Deleter<OSSL_PARAM_BLD_free>>;
using Params = std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM_free>>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX_free>>;
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX_free>>;

// Null for text that does not decode and for an empty number; rsa_key refuses both.
Bignum bignum(std::string_view b64url) {
    auto bytes = base64url_decode(b64url);
    if (!bytes || bytes->empty()) return nullptr;
    return Bignum(BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes->data()), static_cast<int>(bytes->size()), nullptr));
}

Key rsa_key(std::string_view n_b64url, std::string_view e_b64url) {
    Bignum n = bignum(n_b64url);
    Bignum e = bignum(e_b64url);
    // Keys below 2048 bits are not trusted to sign anyone in.
    if (!n || !e || BN_num_bits(n.get()) < 2048) return nullptr;
    ParamBuilder builder(OSSL_PARAM_BLD_new());
    // The builder refers to n and e until OSSL_PARAM_BLD_to_param runs, so both must stay alive up
    // to that call.
    if (!builder || OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) != 1) {
        return nullptr;
    }
    Params params(OSSL_PARAM_BLD_to_param(builder.get()));
    KeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) != 1) return nullptr;
    // OpenSSL hands back a raw pointer that the caller owns; it is wrapped once the call has
    // succeeded.
    EVP_PKEY* key = nullptr;
    if (EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) != 1) return nullptr;
    return Key(key);
}

}  // namespace

bool rs256_verify(std::string_view n_b64url, std::string_view e_b64url, std::string_view message, std::string_view signature) {
    Key key = rsa_key(n_b64url, e_b64url);
    DigestContext context(EVP_MD_CTX_new());
    if (!key || !context || signature.empty()) return false;
    if (EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) return false;
    // OpenSSL answers 1 for a match, 0 for a mismatch and possibly a negative value for other
    // errors. Comparing with 1 matters: a plain truth test would accept the negative ones.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

}  // namespace qv::accounts
