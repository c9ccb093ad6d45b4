// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/checksum/Checksums.h"

#include "core/work/Progress.h"
#include "rtl/UntypedFile.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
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
        static const std::vector<std::uint8_t> zeros(ChecksumBlockSize);
        std::vector<std::uint8_t> buffers[2];
        const auto blockBytes = std::size_t(std::min<std::int64_t>(end - from, std::int64_t(ChecksumBlockSize)));
        buffers[0].resize(blockBytes);
        buffers[1].resize(blockBytes);

        // The next block from `at`: the zeros of a hole up to its end, or
        // the data up to the next hole, read.
        const auto load = [&](std::int64_t at, std::vector<std::uint8_t>& buffer) {
            const auto most = std::min<std::int64_t>(end - at, std::int64_t(blockBytes));
            const std::int64_t data = file.dataFrom(at);
            if (data < 0 || data > at)
                return Block{zeros.data(), std::size_t(std::min(most, (data < 0 ? end : data) - at))};
            const auto size = std::int32_t(std::min(most, file.dataEnd(at) - at));
            std::int32_t held = 0;
            while (held < size) held += file.readSomeAt(at + held, buffer.data() + held, size - held);
            return Block{buffer.data(), std::size_t(size)};
        };

        // Two meetings a block: the digests start on it, then they are done.
        Block job;
        bool quit = false;
        std::barrier meeting(std::ptrdiff_t(digests.size() + 1));
        std::vector<std::jthread> workers;
        for (auto& digest : digests)
            workers.emplace_back([&, d = digest.get()] {
                for (;;) {
                    meeting.arrive_and_wait();
                    if (quit) return;
                    d->update(job.data, job.size);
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
            if (progress.reportDue()) progress.report(at - from);
            if (progress.stopRequested()) return std::nullopt;
        }
    }

    std::vector<ChecksumResult> results;
    for (auto& digest : digests) results.push_back({digest->algorithm(), digest->finish()});
    return results;
}
