// The region multiply-add of the recovery volumes on one core, for each
// kernel this processor can run: GB/s over a source and destination that
// stay in the second-level cache, as the sums' steps do.
//
//   build/bin/gf16_bench [BYTES] [ROUNDS]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gf16.h"

int main(int argc, char** argv) {
    using namespace cleavix;
    const std::size_t bytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 32 * 1024;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 20000;
    const Gf16* field = Gf16::Field();
    if (field == nullptr || bytes % kGf16SplitChunk != 0) return 1;
    alignas(64) static char store[2][1 << 22];
    if (bytes > sizeof store[0]) return 1;
    for (std::size_t i = 0; i < bytes; ++i) store[0][i] = static_cast<char>(i * 31 + 7);
    const char* names[] = {"GF-Complete", "AVX2 + GFNI", "AVX-512 + GFNI"};
    for (const Gf16Kernel kernel :
         {Gf16Kernel::kLibrary, Gf16Kernel::kAvx2Gfni, Gf16Kernel::kAvx512Gfni}) {
        if (!field->UseKernel(kernel)) continue;
        const Gf16Factor factor = field->Prepare(0xBEEF);
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < rounds; ++r) field->MultiplyAddSplit(store[0], store[1], factor, bytes);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("%-16s %6.1f GB/s\n", names[static_cast<int>(kernel)],
                    static_cast<double>(bytes) * rounds / took.count() / 1e9);
    }
    return 0;
}
