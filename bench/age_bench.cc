// What a passphrase costs and how fast the chunks go: the time to make a
// head and to open it at a work factor (each runs scrypt once), the peak
// memory of the process afterwards, and the rate at which one thread seals
// and opens 64 KiB chunks.
//
//   age_bench [WORK_FACTOR]   (age's default, 18, when left out)

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "age/chunk.h"
#include "age/format.h"
#include "age/head.h"

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace cleavix::age;
    char* end = nullptr;
    const long asked = argc > 1 ? std::strtol(argv[1], &end, 10) : kDefaultWorkFactor;
    if (argc > 1 && (end == argv[1] || *end != '\0')) {
        std::fprintf(stderr, "usage: age_bench [WORK_FACTOR]\n");
        return 2;
    }
    const int workFactor = static_cast<int>(asked);

    auto start = std::chrono::steady_clock::now();
    const std::optional<SealedHead> head = MakeHead("benchmark passphrase", workFactor);
    if (!head) {
        std::fprintf(stderr, "age_bench: no head at work factor %d\n", workFactor);
        return 1;
    }
    const double makeSeconds = SecondsSince(start);
    start = std::chrono::steady_clock::now();
    const OpenedHead opened = OpenHead(head->bytes, "benchmark passphrase");
    const double openSeconds = SecondsSince(start);
    if (opened.status != HeadStatus::kOk) return 1;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("work factor %d: make %.3f s, open %.3f s, peak memory %.1f MiB\n", workFactor,
                makeSeconds, openSeconds, static_cast<double>(usage.ru_maxrss) / 1024.0);

    const int chunks = 4096;  // 256 MiB
    std::vector<std::uint8_t> plain(kChunkPlainSize, 0x42), sealed(kChunkSealedSize);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < chunks; ++i) {
        if (!SealChunk(head->key, static_cast<std::uint64_t>(i), false, plain, sealed)) return 1;
    }
    const double sealSeconds = SecondsSince(start);
    ChunkSealer sealer(head->key);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < chunks; ++i) {
        if (!sealer.Seal(static_cast<std::uint64_t>(i), false, plain, sealed)) return 1;
    }
    const double sealerSeconds = SecondsSince(start);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < chunks; ++i) {
        if (!OpenChunk(head->key, chunks - 1, false, sealed, plain)) return 1;
    }
    const double openChunkSeconds = SecondsSince(start);
    const double mib = chunks * (kChunkPlainSize / 1048576.0);
    std::printf("one thread: seal %.0f MiB/s (%.0f MiB/s keyed once), open %.0f MiB/s\n",
                mib / sealSeconds, mib / sealerSeconds, mib / openChunkSeconds);
    return 0;
}
