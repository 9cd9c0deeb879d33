#include "gf16.h"

// The library's header declares C functions without saying so.
extern "C" {
#include <gf_complete.h>
}

#include <cstring>
#include <limits>
#include <numeric>
#include <utility>

namespace cleavix {

struct Gf16::Impl {
    gf_t gf{};
    gf_t split{};  // the same field, over regions in the alternate mapping
    bool gfMade = false;
    bool splitMade = false;
};

const Gf16* Gf16::Field() {
    static const std::unique_ptr<const Gf16> field = [] {
        std::unique_ptr<Gf16> made(new Gf16());
        if (!made->Init()) made.reset();
        return std::unique_ptr<const Gf16>(std::move(made));
    }();
    return field.get();
}

bool Gf16KernelSupported(Gf16Kernel kernel) {
    switch (kernel) {
        case Gf16Kernel::kLibrary:
            return true;
        case Gf16Kernel::kAvx2Gfni:
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("gfni");
        case Gf16Kernel::kAvx512Gfni:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("gfni");
    }
    return false;
}

Gf16Kernel BestGf16Kernel() {
    for (const Gf16Kernel kernel : {Gf16Kernel::kAvx512Gfni, Gf16Kernel::kAvx2Gfni}) {
        if (Gf16KernelSupported(kernel)) return kernel;
    }
    return Gf16Kernel::kLibrary;
}

Gf16::Gf16() : impl_(std::make_unique<Impl>()), exp_(kGf16Order), kernel_(BestGf16Kernel()) {}

bool Gf16::UseKernel(Gf16Kernel kernel) const {
    if (!Gf16KernelSupported(kernel)) return false;
    kernel_.store(kernel, std::memory_order_relaxed);
    return true;
}

Gf16Factor Gf16::Prepare(std::uint16_t factor) const {
    return {factor, Gf16AffineOf(*this, factor)};
}

bool Gf16::Init() {
    // The polynomial is set explicitly: the library's default for w=16 is
    // the same today, but the volumes' format does not follow the library.
    impl_->gfMade = gf_init_hard(&impl_->gf, 16, GF_MULT_DEFAULT, GF_REGION_DEFAULT,
                                 GF_DIVIDE_DEFAULT, kGf16Polynomial, 0, 0, nullptr, nullptr) != 0;
    if (!impl_->gfMade) return false;
    // SPLIT_TABLE(16, 4) is the method whose alternate mapping
    // ToSplitWords produces.
    impl_->splitMade =
        gf_init_hard(&impl_->split, 16, GF_MULT_SPLIT_TABLE, GF_REGION_ALTMAP, GF_DIVIDE_DEFAULT,
                     kGf16Polynomial, 16, 4, nullptr, nullptr) != 0;
    if (!impl_->splitMade) return false;
    std::uint16_t power = 1;
    for (std::uint32_t n = 0; n < kGf16Order; ++n) {
        exp_[n] = power;
        power = Multiply(power, 2);
    }
    return true;
}

Gf16::~Gf16() {
    if (impl_->splitMade) gf_free(&impl_->split, 0);
    if (impl_->gfMade) gf_free(&impl_->gf, 0);
}

std::uint16_t Gf16::Multiply(std::uint16_t a, std::uint16_t b) const {
    return static_cast<std::uint16_t>(impl_->gf.multiply.w32(&impl_->gf, a, b));
}

void Gf16::MultiplyAdd(const void* src, void* dest, std::uint16_t factor, std::size_t bytes) const {
    Region(src, dest, factor, bytes, false);
}

void Gf16::MultiplyAddSplit(const void* src, void* dest, std::uint16_t factor,
                            std::size_t bytes) const {
    if (kernel() == Gf16Kernel::kLibrary) {
        Region(src, dest, factor, bytes, true);
    } else if (factor != 0) {
        MultiplyAddSplit(src, dest, Prepare(factor), bytes);
    }
}

void Gf16::MultiplyAddSplit(const void* src, void* dest, const Gf16Factor& factor,
                            std::size_t bytes) const {
    if (factor.value == 0) return;
    const auto* in = static_cast<const char*>(src);
    auto* out = static_cast<char*>(dest);
    switch (kernel()) {
        case Gf16Kernel::kAvx512Gfni:
            MultiplyAddSplitAvx512Gfni(in, out, factor.affine, bytes);
            return;
        case Gf16Kernel::kAvx2Gfni:
            MultiplyAddSplitAvx2Gfni(in, out, factor.affine, bytes);
            return;
        case Gf16Kernel::kLibrary:
            break;
    }
    Region(src, dest, factor.value, bytes, true);
}

void Gf16::Region(const void* src, void* dest, std::uint16_t factor, std::size_t bytes,
                  bool split) const {
    if (factor == 0) return;
    gf_t& gf = split ? impl_->split : impl_->gf;
    // The library counts bytes in an int.
    constexpr std::size_t kStep = std::size_t{1} << 30;
    auto* in = static_cast<char*>(const_cast<void*>(src));
    auto* out = static_cast<char*>(dest);
    while (bytes > 0) {
        const std::size_t n = std::min(bytes, kStep);
        gf.multiply_region.w32(&gf, in, out, factor, static_cast<int>(n), 1);
        in += n;
        out += n;
        bytes -= n;
    }
}

void ToSplitWords(const char* in, char* out, std::size_t bytes) {
    for (std::size_t at = 0; at + kGf16SplitChunk <= bytes; at += kGf16SplitChunk) {
        char chunk[kGf16SplitChunk];
        for (std::size_t i = 0; i < kGf16SplitChunk / 2; ++i) {
            chunk[i] = in[at + 2 * i + 1];
            chunk[kGf16SplitChunk / 2 + i] = in[at + 2 * i];
        }
        std::memcpy(out + at, chunk, kGf16SplitChunk);
    }
}

void FromSplitWords(const char* in, char* out, std::size_t bytes) {
    for (std::size_t at = 0; at + kGf16SplitChunk <= bytes; at += kGf16SplitChunk) {
        char chunk[kGf16SplitChunk];
        for (std::size_t i = 0; i < kGf16SplitChunk / 2; ++i) {
            chunk[2 * i + 1] = in[at + i];
            chunk[2 * i] = in[at + kGf16SplitChunk / 2 + i];
        }
        std::memcpy(out + at, chunk, kGf16SplitChunk);
    }
}

std::vector<std::uint32_t> InputConstantExponents(std::size_t count) {
    std::vector<std::uint32_t> exponents;
    exponents.reserve(count);
    for (std::uint32_t n = 1; exponents.size() < count && n < kGf16Order; ++n) {
        if (std::gcd(n, kGf16Order) == 1) exponents.push_back(n);
    }
    return exponents;
}

}  // namespace cleavix
