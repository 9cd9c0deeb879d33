// The MD5 streams hashed side by side, each kernel the processor has
// checked against libcrypto's MD5 of the same bytes.

#include "engine/md5_lanes.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

namespace cleavix {
namespace {

Md5Digest LibraryMd5(const std::string& bytes) {
    Md5Digest digest{};
    unsigned int size = 0;
    EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_md5(), nullptr), 1);
    return digest;
}

std::string RandomBytes(std::mt19937& random, std::size_t size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

class Md5LanesTest : public ::testing::TestWithParam<Md5Kernel> {
  protected:
    void SetUp() override {
        if (!Md5KernelSupported(GetParam())) GTEST_SKIP() << "the processor lacks this kernel";
    }
};

// Every length around the padding's edges, one stream in every lane at
// once so that each lane of the vector sees each length.
TEST_P(Md5LanesTest, LengthsAroundTheBlockEdges) {
    std::mt19937 random(1);
    for (const std::size_t size : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 129, 4096 + 17}) {
        Md5Lanes lanes(kMd5MostLanes, GetParam());
        std::vector<std::string> streams;
        std::vector<const char*> data;
        for (std::size_t l = 0; l < kMd5MostLanes; ++l)
            streams.push_back(RandomBytes(random, size));
        for (const std::string& stream : streams) data.push_back(stream.data());
        const std::vector<std::size_t> sizes(kMd5MostLanes, size);
        lanes.Update(data.data(), sizes.data());
        for (std::size_t l = 0; l < kMd5MostLanes; ++l)
            EXPECT_EQ(lanes.Final(l), LibraryMd5(streams[l])) << "size " << size << " lane " << l;
    }
}

// Streams of different lengths fed in uneven steps from odd addresses,
// some lanes idle in some calls, each digest peeked at midway as the
// recovery volumes take a piece's and then its padded slice's.
TEST_P(Md5LanesTest, MixedStreamsInUnevenSteps) {
    std::mt19937 random(7);
    for (const std::size_t lanesUsed : {2, 5, 8, 11, 16}) {
        Md5Lanes lanes(lanesUsed, GetParam());
        std::vector<std::string> streams(lanesUsed);
        std::vector<std::string> peeked(lanesUsed);
        std::vector<Md5Digest> peeks(lanesUsed);
        std::vector<std::size_t> fed(lanesUsed, 0);
        std::vector<std::string> buffers(lanesUsed);
        for (std::size_t l = 0; l < lanesUsed; ++l)
            streams[l] = RandomBytes(random, random() % 20000);
        for (int call = 0; call < 40; ++call) {
            std::vector<const char*> data(lanesUsed);
            std::vector<std::size_t> sizes(lanesUsed, 0);
            for (std::size_t l = 0; l < lanesUsed; ++l) {
                const std::size_t left = streams[l].size() - fed[l];
                if (left == 0 || (call < 39 && random() % 5 == 0)) continue;
                // Mostly whole blocks, as the pieces give them; now and
                // then a step that ends inside one.
                std::size_t step = (random() % 8) * 64 + (random() % 3 == 0 ? random() % 64 : 0);
                step = std::min(left, call == 39 ? left : step);
                const std::size_t shift = random() % 64;
                buffers[l] = std::string(shift, '\0') + streams[l].substr(fed[l], step);
                data[l] = buffers[l].data() + shift;
                sizes[l] = step;
                fed[l] += step;
            }
            lanes.Update(data.data(), sizes.data());
            if (call == 20) {
                for (std::size_t l = 0; l < lanesUsed; ++l) {
                    peeks[l] = lanes.Peek(l);
                    peeked[l] = streams[l].substr(0, fed[l]);
                }
            }
        }
        for (std::size_t l = 0; l < lanesUsed; ++l) {
            ASSERT_EQ(fed[l], streams[l].size());
            EXPECT_EQ(peeks[l], LibraryMd5(peeked[l])) << lanesUsed << " lanes, lane " << l;
            EXPECT_EQ(lanes.Final(l), LibraryMd5(streams[l])) << lanesUsed << " lanes, lane " << l;
            // A final stream starts anew.
            lanes.UpdateOne(l, "abc", 3);
            EXPECT_EQ(lanes.Final(l), LibraryMd5("abc"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, Md5LanesTest,
                         ::testing::Values(Md5Kernel::kScalar, Md5Kernel::kAvx2,
                                           Md5Kernel::kAvx512),
                         [](const ::testing::TestParamInfo<Md5Kernel>& info) {
                             switch (info.param) {
                                 case Md5Kernel::kScalar:
                                     return std::string("Scalar");
                                 case Md5Kernel::kAvx2:
                                     return std::string("Avx2");
                                 case Md5Kernel::kAvx512:
                                     return std::string("Avx512");
                             }
                             return std::string("Unknown");
                         });

}  // namespace
}  // namespace cleavix
