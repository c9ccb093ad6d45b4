// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/checksum/Checksums.h"

#include "core/file/DataStretches.h"
#include "core/work/Progress.h"
#include "rtl/UntypedFile.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <sched.h>
#include <barrier>
#include <stdexcept>
#include <thread>

struct Digest::Context {
    EVP_MD_CTX* md = nullptr;
    ~Context() { EVP_MD_CTX_free(md); }
};

namespace {

const EVP_MD* evpOf(ChecksumAlgorithm algorithm)
{
    switch (algorithm) {
    case ChecksumAlgorithm::Md5: return EVP_md5();
    case ChecksumAlgorithm::Sha1: return EVP_sha1();
    case ChecksumAlgorithm::Sha256: return EVP_sha256();
    case ChecksumAlgorithm::Sha512: return EVP_sha512();
    case ChecksumAlgorithm::Crc32: break;
    }
    return nullptr;
}

QString lowerHex(const unsigned char* bytes, std::size_t size)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size)).toHex());
}

// A block to digest: read into a buffer, or the zeros of a hole.
struct Block {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

} // namespace

int UsableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

Digest::Digest(ChecksumAlgorithm algorithm) : algorithm_(algorithm)
{
    if (algorithm == ChecksumAlgorithm::Crc32) {
        crc_ = std::uint32_t(crc32_z(0, nullptr, 0));
        return;
    }
    context_ = std::make_unique<Context>();
    context_->md = EVP_MD_CTX_new();
    if (!context_->md || EVP_DigestInit_ex(context_->md, evpOf(algorithm), nullptr) != 1)
        throw std::runtime_error("the checksum cannot be set up");
}

Digest::~Digest() = default;

void Digest::update(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return;
    if (algorithm_ == ChecksumAlgorithm::Crc32)
        crc_ = std::uint32_t(crc32_z(crc_, data, size));
    else
        EVP_DigestUpdate(context_->md, data, size);
}

void Digest::join(std::uint32_t crc, std::size_t size)
{
    crc_ = std::uint32_t(crc32_combine64(crc_, crc, z_off64_t(size)));
}

QString Digest::finish()
{
    if (algorithm_ == ChecksumAlgorithm::Crc32) return QStringLiteral("%1").arg(crc_, 8, 16, QLatin1Char('0'));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(context_->md, digest, &size);
    return lowerHex(digest, size);
}

std::optional<std::vector<ChecksumResult>> ComputeChecksums(rtl::FileReader& file, std::int64_t from, std::int64_t count,
                                                            const std::vector<ChecksumAlgorithm>& algorithms,
                                                            Progress& progress)
{
    std::vector<std::unique_ptr<Digest>> digests;
    for (const ChecksumAlgorithm algorithm : algorithms) digests.push_back(std::make_unique<Digest>(algorithm));
    const std::int64_t end = from + std::max<std::int64_t>(count, 0);

    if (from < end) {
        std::vector<std::uint8_t> zeros; // made at the first hole: most files have none
        std::vector<std::uint8_t> buffers[2];
        const auto blockBytes = std::size_t(std::min<std::int64_t>(end - from, std::int64_t(ChecksumBlockSize)));
        buffers[0].resize(blockBytes);
        buffers[1].resize(blockBytes);

        // The next block from `at`: the zeros of a hole up to its end, or
        // the data up to the next hole, read.
        DataStretches stretches(file);
        const auto load = [&](std::int64_t at, std::vector<std::uint8_t>& buffer) {
            std::int64_t n = std::min<std::int64_t>(end - at, std::int64_t(blockBytes));
            if (stretches.holeAt(at, n)) {
                zeros.resize(blockBytes);
                return Block{zeros.data(), std::size_t(n)};
            }
            const auto size = std::int32_t(n);
            std::int32_t held = 0;
            while (held < size) held += file.readSomeAt(at + held, buffer.data() + held, size - held);
            return Block{buffer.data(), std::size_t(size)};
        };

        // The work on each block, a thread a lane: each algorithm in one,
        // but CRC-32, which zlib joins from the CRCs of its parts, in as
        // many as the processors this may run on allow when it is alone
        // (two at least, so that joining is the same path everywhere).
        struct Lane {
            Digest* digest;
            int part = 0, parts = 1;
            std::uint32_t crc = 0;  // of this lane's part of the block, when parts > 1
            std::size_t size = 0;
        };
        std::vector<Lane> lanes;
        for (auto& digest : digests) {
            const int parts = digest->algorithm() == ChecksumAlgorithm::Crc32 && digests.size() == 1
                                  ? std::clamp(UsableProcessors() - 1, 2, 4)
                                  : 1;
            for (int part = 0; part < parts; ++part) lanes.push_back({digest.get(), part, parts});
        }

        // Two meetings a block: the lanes start on it, then they are done.
        Block job;
        bool quit = false;
        std::barrier meeting(std::ptrdiff_t(lanes.size() + 1));
        std::vector<std::jthread> workers;
        for (Lane& lane : lanes)
            workers.emplace_back([&job, &quit, &meeting, &lane] {
                for (;;) {
                    meeting.arrive_and_wait();
                    if (quit) return;
                    if (lane.parts == 1) {
                        lane.digest->update(job.data, job.size);
                    } else {
                        const std::size_t first = job.size * std::size_t(lane.part) / std::size_t(lane.parts);
                        const std::size_t last = job.size * std::size_t(lane.part + 1) / std::size_t(lane.parts);
                        lane.size = last - first;
                        lane.crc = std::uint32_t(crc32_z(0, job.data + first, lane.size));
                    }
                    meeting.arrive_and_wait();
                }
            });
        bool digesting = false;
        // However it ends (done, stopped, a read failed), the workers finish
        // their block and go before the buffers do.
        struct Ending {
            std::barrier<>& meeting;
            bool& digesting;
            bool& quit;
            ~Ending()
            {
                if (digesting) meeting.arrive_and_wait();
                quit = true;
                meeting.arrive_and_wait();
            }
        } ending{meeting, digesting, quit};

        std::int64_t at = from;
        int current = 0;
        Block next = load(at, buffers[current]);
        while (next.size > 0) {
            job = next;
            meeting.arrive_and_wait();
            digesting = true;
            at += std::int64_t(next.size);
            current ^= 1;
            next = at < end ? load(at, buffers[current]) : Block{};
            meeting.arrive_and_wait();
            digesting = false;
            for (const Lane& lane : lanes)
                if (lane.parts > 1) lane.digest->join(lane.crc, lane.size);
            if (progress.reportDue()) progress.report(at - from);
            if (progress.stopRequested()) return std::nullopt;
        }
    }

    std::vector<ChecksumResult> results;
    for (auto& digest : digests) results.push_back({digest->algorithm(), digest->finish()});
    return results;
}
