// MD5 on one core: libcrypto's single stream, and the streams hashed side
// by side with each kernel this processor can run, for 1 to 16
// streams at once; GB/s of all streams together over 32 KiB steps, as a
// split's thread feeds them; and the slices' CRC-32, zlib's and folded.
//
//   build/bin/md5_bench [MEGABYTES_PER_STREAM]

#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "crc32.h"
#include "md5.h"
#include "md5_lanes.h"

namespace {

constexpr std::size_t kStep = 32 * 1024;

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace cleavix;
    const std::size_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 64;
    const std::size_t steps = megabytes * 1000 * 1000 / kStep;
    std::vector<char> store(kMd5MostLanes * kStep);
    for (std::size_t i = 0; i < store.size(); ++i) store[i] = static_cast<char>(i * 31 + 7);

    auto start = std::chrono::steady_clock::now();
    Md5 library;
    for (std::size_t s = 0; s < steps; ++s) library.Update(store.data(), kStep);
    (void)library.Final();
    std::printf("%-22s %6.2f GB/s\n", "libcrypto, 1 stream",
                static_cast<double>(steps * kStep) / Seconds(start) / 1e9);

    const char* names[] = {"scalar", "AVX2", "AVX-512"};
    for (const Md5Kernel kernel : {Md5Kernel::kScalar, Md5Kernel::kAvx2, Md5Kernel::kAvx512}) {
        if (!Md5KernelSupported(kernel)) continue;
        for (const std::size_t streams : {1, 2, 3, 4, 5, 6, 8, 13, 16}) {
            Md5Lanes lanes(streams, kernel);
            std::vector<const char*> data(kMd5MostLanes);
            std::vector<std::size_t> sizes(kMd5MostLanes, 0);
            for (std::size_t l = 0; l < streams; ++l) {
                data[l] = store.data() + l * kStep;
                sizes[l] = kStep;
            }
            start = std::chrono::steady_clock::now();
            for (std::size_t s = 0; s < steps; ++s) lanes.Update(data.data(), sizes.data());
            std::printf("%-8s %2zu streams     %6.2f GB/s\n", names[static_cast<int>(kernel)],
                        streams,
                        static_cast<double>(streams * steps * kStep) / Seconds(start) / 1e9);
        }
    }
    start = std::chrono::steady_clock::now();
    std::uint32_t crc = 0;
    for (std::size_t s = 0; s < steps; ++s) {
        crc = static_cast<std::uint32_t>(
            crc32_z(crc, reinterpret_cast<const Bytef*>(store.data()), kStep));
    }
    std::printf("%-22s %6.2f GB/s\n", "CRC-32, zlib",
                static_cast<double>(steps * kStep) / Seconds(start) / 1e9);
    start = std::chrono::steady_clock::now();
    std::uint32_t folded = 0;
    for (std::size_t s = 0; s < steps; ++s) folded = Crc32(folded, store.data(), kStep);
    std::printf("%-22s %6.2f GB/s%s\n", "CRC-32, folded",
                static_cast<double>(steps * kStep) / Seconds(start) / 1e9,
                Crc32Folds() ? "" : " (zlib's: no carry-less multiply)");
    return crc == folded ? 0 : 1;
}
