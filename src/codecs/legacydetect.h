// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// Which legacy (8-bit or East Asian multibyte) encoding a file that is neither Unicode nor
// ISO-2022 is most likely in: each candidate's reading is scored with character models of the
// languages written in that encoding, trained on real translated text.
namespace legacy_detect {

struct Guess
{
    QString id;       // an identifier of legacy_encodings(), or "latin-1" or "cp1252"
    QString language; // the language whose model scored the reading best
    double score = 0; // mean log-likelihood per byte above 7F, in nats: higher is likelier
    int errors = 0;   // sequences the encoding cannot read, and C1 controls the reading holds
};

// The likeliest `count` readings, best first. Candidates that read the bytes into the very same
// text count once, under the identifier preferred for it (the Western rule's answer, then the
// catalogue's order). Large inputs are sampled (the start, pieces of the middle and the end),
// so the cost is bounded whatever the size.
QList<Guess> rank(QByteArrayView bytes, int count);

// The best reading when it is convincing: read without errors, scoring like real text and
// clearly better than the Western rule's reading. Nothing otherwise.
std::optional<QString> best(QByteArrayView bytes);

// What Western text falls back to: Windows-1252 when bytes 80-9F occur and it reads them all
// (Latin-1 would turn its quotation marks and dashes into controls), else Latin-1.
QString western_fallback(QByteArrayView bytes);

} // namespace legacy_detect
