#pragma once
// A message digest of OpenSSL's libcrypto, fed in pieces: the one stream
// behind the checksum file's SHA-256 and the recovery volumes' MD5.

#include <cstddef>
#include <cstdint>

typedef struct evp_md_ctx_st EVP_MD_CTX;
typedef struct evp_md_st EVP_MD;

namespace cleavix {

class EvpDigest {
  public:
    // `algorithm` outlives the stream; null means libcrypto could not
    // fetch it, and the stream is then failed from the start.
    explicit EvpDigest(const EVP_MD* algorithm);
    ~EvpDigest();
    EvpDigest(const EvpDigest&) = delete;
    EvpDigest& operator=(const EvpDigest&) = delete;

    void Update(const void* data, std::size_t size);
    // The digest of everything so far into `out`; the stream goes on.
    void Peek(std::uint8_t* out) const;
    // The digest of everything since construction or the last Final into
    // `out`; the stream then starts anew.
    void Final(std::uint8_t* out);

    // Every step so far succeeded, so each digest given out is that of its
    // bytes. libcrypto fails only when it cannot have memory (or lacks the
    // algorithm); a failed stream stays failed, gives zeros and is told
    // by this alone, and the caller fails as when its bytes could not be
    // read.
    bool ok() const { return ok_; }

  private:
    EVP_MD_CTX* ctx_;
    const EVP_MD* algorithm_;
    mutable bool ok_;
};

}  // namespace cleavix
