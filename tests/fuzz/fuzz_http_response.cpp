// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The HTTP answer reader: any bytes (after a first byte that chooses how they are cut), read
// whole and read in small pieces, end the same way, and what a finished answer holds is within
// the reader's bounds.

#include "core/httpresponsereader.h"
#include "fuzzsupport.h"

using namespace nubeska;

namespace {

constexpr qint64 Cap = 64 * 1024;

void readWhole(HttpResponseReader &reader, QByteArrayView bytes)
{
    reader.feed(bytes);
    reader.finish();
}

/// In pieces of 1 to 17 bytes, their sizes drawn from `seed`.
void readInPieces(HttpResponseReader &reader, QByteArrayView bytes, uint8_t seed)
{
    qsizetype pos = 0;
    for (unsigned i = 1; pos < bytes.size(); ++i) {
        const qsizetype piece =
            std::min<qsizetype>(1 + (seed * i + i / 3) % 17, bytes.size() - pos);
        reader.feed(bytes.sliced(pos, piece));
        pos += piece;
    }
    reader.finish();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes = fuzzsupport::bytes(data + 1, size - 1);

    HttpResponseReader whole(Cap);
    readWhole(whole, bytes);
    HttpResponseReader pieces(Cap);
    readInPieces(pieces, bytes, data[0]);

    FUZZ_CHECK(whole.isDone() || whole.hasFailed());
    FUZZ_CHECK(whole.state() == pieces.state());
    FUZZ_CHECK(whole.failure() == pieces.failure(),
               whole.errorString() + QStringLiteral(" / ") + pieces.errorString());
    FUZZ_CHECK(whole.hasFailed() == !whole.errorString().isEmpty());
    if (whole.hasFailed())
        return 0;

    FUZZ_CHECK(whole.statusCode() >= 100 && whole.statusCode() <= 999);
    FUZZ_CHECK(whole.statusCode() == pieces.statusCode());
    FUZZ_CHECK(whole.headers() == pieces.headers());
    FUZZ_CHECK(whole.body() == pieces.body());
    FUZZ_CHECK(whole.body().size() <= Cap);
    FUZZ_CHECK(whole.headers().size() <= HttpResponseReader::maxHeaderLines);
    for (const auto &[name, value] : whole.headers()) {
        FUZZ_CHECK(!name.isEmpty() && name == name.toLower());
        FUZZ_CHECK(!value.contains('\n'));
    }
    return 0;
}
