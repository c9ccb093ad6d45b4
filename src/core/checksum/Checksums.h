// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/checksum/ChecksumAlgorithm.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class Progress;
namespace rtl {
class FileReader;
}

// One algorithm's digest, fed in pieces: CRC-32 from zlib, the others from
// OpenSSL's libcrypto (its EVP interface, which uses the processor's SHA
// instructions where there are any).
class Digest {
public:
    explicit Digest(ChecksumAlgorithm algorithm);
    ~Digest();
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;

    ChecksumAlgorithm algorithm() const { return algorithm_; }
    void update(const std::uint8_t* data, std::size_t size);
    // CRC-32 only: the bytes whose own CRC-32 is `crc`, `size` of them,
    // come next (zlib joins the two).
    void join(std::uint32_t crc, std::size_t size);
    // The digest of everything fed, in lower-case hexadecimal; once.
    QString finish();

private:
    ChecksumAlgorithm algorithm_;
    std::uint32_t crc_ = 0;
    struct Context;
    std::unique_ptr<Context> context_;
};

struct ChecksumResult {
    ChecksumAlgorithm algorithm;
    QString hex; // lower-case hexadecimal
    bool operator==(const ChecksumResult&) const = default;
};

// The processors this process may run on (its affinity, as nproc counts them).
int UsableProcessors();

// The bytes a checksum reads at a time.
inline constexpr std::size_t ChecksumBlockSize = std::size_t(4) << 20;

// Every one of `algorithms` over the `count` bytes of `file` from `from`,
// from one read of them: each algorithm runs on a thread of its own over the
// same blocks while the next block is read (CRC-32 alone in parts, on several). The holes of a sparse file count
// as the zeros they hold, without a read. Reports the bytes done to
// `progress` (on the calling thread) and gives the results in the order of
// `algorithms`, or nothing when `progress` asked it to stop. A read that
// fails throws the file's error.
std::optional<std::vector<ChecksumResult>> ComputeChecksums(rtl::FileReader& file, std::int64_t from, std::int64_t count,
                                                            const std::vector<ChecksumAlgorithm>& algorithms,
                                                            Progress& progress);
