#pragma once
// Signs update archives as the project's release key would, with a key made for the test.
#include <QByteArray>
#include <QString>

#include <openssl/evp.h>

struct TestReleaseKey {
  EVP_PKEY *key = nullptr;
  TestReleaseKey() {
    EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(ctx);
    EVP_PKEY_keygen(ctx, &key);
    EVP_PKEY_CTX_free(ctx);
  }
  ~TestReleaseKey() { EVP_PKEY_free(key); }
  TestReleaseKey(const TestReleaseKey &) = delete;
  TestReleaseKey &operator=(const TestReleaseKey &) = delete;
  // The public half as the setting holds it: base64 of the 32 raw bytes.
  QString Public() const {
    unsigned char raw[32];
    size_t n = sizeof raw;
    EVP_PKEY_get_raw_public_key(key, raw, &n);
    return QString::fromLatin1(QByteArray(reinterpret_cast<char *>(raw), int(n)).toBase64());
  }
  QByteArray Sign(const QByteArray &data) const {
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
    unsigned char sig[64];
    size_t n = sizeof sig;
    EVP_DigestSign(ctx, sig, &n, reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()));
    EVP_MD_CTX_free(ctx);
    return QByteArray(reinterpret_cast<char *>(sig), int(n));
  }
};
