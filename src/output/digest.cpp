// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "output/digest.h"

#include <openssl/evp.h>

namespace {

// EVP_md5() and friends rather than EVP_MD_fetch(): they exist in OpenSSL 1.1 as well, and the
// implicit fetch on each init costs microseconds against a file read.
const EVP_MD *_message_digest(const QString &algorithm)
{
    if (algorithm == QLatin1String("md5"))
        return EVP_md5();
    if (algorithm == QLatin1String("sha1"))
        return EVP_sha1();
    if (algorithm == QLatin1String("sha256"))
        return EVP_sha256();
    if (algorithm == QLatin1String("sha512"))
        return EVP_sha512();
    return nullptr;
}

} // namespace

void Digest::ContextFree::operator()(evp_md_ctx_st *context) const
{
    EVP_MD_CTX_free(context);
}

QStringList Digest::algorithms()
{
    return {QStringLiteral("md5"),
            QStringLiteral("sha1"),
            QStringLiteral("sha256"),
            QStringLiteral("sha512")};
}

bool Digest::is_known(const QString &algorithm)
{
    return _message_digest(algorithm) != nullptr;
}

std::optional<Digest> Digest::create(const QString &algorithm)
{
    const EVP_MD *md = _message_digest(algorithm);
    if (!md)
        return std::nullopt;
    std::unique_ptr<evp_md_ctx_st, ContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), md, nullptr) != 1)
        return std::nullopt;
    return Digest(std::move(context));
}

Digest::Digest(std::unique_ptr<evp_md_ctx_st, ContextFree> context)
    : _context(std::move(context))
{}

Digest::Digest(Digest &&) noexcept = default;
Digest &Digest::operator=(Digest &&) noexcept = default;
Digest::~Digest() = default;

void Digest::add_data(QByteArrayView bytes)
{
    if (!bytes.isEmpty())
        EVP_DigestUpdate(_context.get(), bytes.data(), size_t(bytes.size()));
}

QByteArray Digest::result() const
{
    // Finalising consumes a context, so a copy is finalised and the stream stays open.
    std::unique_ptr<evp_md_ctx_st, ContextFree> copy(EVP_MD_CTX_new());
    if (!copy || EVP_MD_CTX_copy_ex(copy.get(), _context.get()) != 1)
        return {};
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(copy.get(), out, &length) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char *>(out), qsizetype(length));
}

QString Digest::hex_result() const
{
    return QString::fromLatin1(result().toHex());
}
