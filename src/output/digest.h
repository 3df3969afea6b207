// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct evp_md_ctx_st;

// An incremental MD5, SHA-1, SHA-256 or SHA-512 digest named by its identifier.
// OpenSSL rather than QCryptographicHash: it uses the processor's SHA instructions, and Qt's own
// SHA-256 measured 8.6x slower than `openssl dgst` on the same file.
class Digest
{
public:
    // The identifiers the Tools menu passes, in menu order: "md5", "sha1", "sha256", "sha512".
    static QStringList algorithms();
    static bool is_known(const QString &algorithm);
    // Nothing for an identifier outside the four (they are lower case; "SHA-256" is a menu text),
    // or when the crypto library refuses the algorithm (MD5 in a FIPS-only setup).
    static std::optional<Digest> create(const QString &algorithm);

    Digest(Digest &&) noexcept;
    Digest &operator=(Digest &&) noexcept;
    ~Digest();

    void add_data(QByteArrayView bytes);
    // The digest of everything added so far; adding more afterwards continues the same stream.
    QByteArray result() const;
    // `result()` as lower-case hexadecimal text.
    QString hex_result() const;

private:
    struct ContextFree
    {
        void operator()(evp_md_ctx_st *context) const;
    };
    explicit Digest(std::unique_ptr<evp_md_ctx_st, ContextFree> context);

    std::unique_ptr<evp_md_ctx_st, ContextFree> _context;
};
