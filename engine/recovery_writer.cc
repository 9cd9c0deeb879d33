#include "recovery_writer.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string_view>

#include "block_pool.h"
#include "common/notices.h"
#include "engine/messages.h"
#include "engine/recovery.h"
#include "engine/sha256.h"
#include "engine_files.h"
#include "gf16.h"
#include "par2_packets.h"
#include "piece_digester.h"
#include "slice_hasher.h"
#include "thread_pool.h"

namespace cleavix {
namespace {

// Pieces read side by side, their blocks multiplied in one sweep over the
// accumulators.
constexpr std::size_t kBatch = 8;
constexpr const char* kCreator = "Cleavix " CLEAVIX_VERSION;

std::int64_t RoundUp4(std::int64_t n) {
    return (n + 3) / 4 * 4;
}

// One attempt at a volume or the index: its failure, or a medium that was
// full when the file was created, or filled while it was written or
// synced, where another medium may be asked for; the partial file is gone.
struct FileAttempt {
    Status status;
    bool noRoom = false;
};

// One piece of a batch: its file, its constants' powers for the pass's
// volumes, and its current block.
struct BatchInput {
    std::size_t file = 0;
    const RecoveryPiece* piece = nullptr;
    std::vector<std::uint16_t> factors;
    std::unique_ptr<ReadableFile> in;
    std::shared_ptr<char> block;
    std::size_t words = 0;  // bytes of the block, rounded up to a word pair
};

class RecoveryWriter {
  public:
    RecoveryWriter(EngineContext& ctx, const RecoveryJob& job, std::vector<PieceDigest>* written)
        : ctx_(ctx),
          job_(job),
          written_(written),
          threads_(DigestThreadCount()),
          helpers_(threads_ - 1) {}

    Status Run() {
        for (std::size_t i = 0; i < job_.pieces.size(); ++i) {
            if (job_.pieces[i].size > 0) used_.push_back(i);
        }
        if (used_.empty() || job_.volumes <= 0) return {};
        // The field's tables could not be had: as short of memory as the
        // accumulators.
        if (Gf16::Field() == nullptr) return NoMemory();
        slice_ = RoundUp4(job_.pieces[used_[0]].size);
        // Each accumulator starts on the same alignment as the blocks.
        stride_ = RecoveryStride(slice_);
        std::int64_t done = 0;
        if (RecoveryFirstPass* firstPass = job_.firstPass) {
            files_ = firstPass->files;
            constantExponent_ = firstPass->exponents;
            SetChecksumsKnown();
            RecoverySums& sums = *firstPass->sums;
            sums.Finish();
            std::vector<const char*> slices;
            std::vector<Md5Digest> hashes;
            for (std::int64_t e = 0; e < sums.count(); ++e) {
                slices.push_back(sums.Slice(e));
                if (const std::optional<Md5Digest> hash = sums.PacketHash(e))
                    hashes.push_back(*hash);
            }
            const bool hashed = hashes.size() == slices.size();
            VolumeFilesBehind* behind = firstPass->behind.get();
            if (behind != nullptr && !hashed) {
                (void)behind->Remove();  // written again below; any that stays is refused then
                behind = nullptr;
            }
            Status written = behind != nullptr
                                 ? FinishVolumesBehind(*behind, slices, hashes)
                                 : WriteVolumes(0, slices, hashed ? &hashes : nullptr);
            if (!written.ok()) return written;
            done = sums.count();
            firstPass->sums.reset();
        } else if (Status heads = ReadHeads(); !heads.ok()) {
            return heads;
        }
        const std::int64_t perPass =
            std::max<std::int64_t>(1, job_.memoryBudget / static_cast<std::int64_t>(stride_));
        for (std::int64_t first = done; first < job_.volumes; first += perPass) {
            const std::int64_t count = std::min(perPass, job_.volumes - first);
            if (Status passed = Pass(first, count); !passed.ok()) return passed;
        }
        return WriteIndex();
    }

  private:
    static Status Fail(const char* message, const std::string& name, int error) {
        return FileFailure(message, name, error);
    }
    // The memory for the volumes' arithmetic or a checksum of them could
    // not be had.
    static Status NoMemory() { return Status::Failed(kMsgRecoveryNeedsMemory); }

    // Each piece's identity, from its first 16 KiB, and from the order of
    // the identities each piece's constant.
    Status ReadHeads() {
        std::vector<char> head(kPar2HeadSize);
        files_.resize(used_.size());
        for (std::size_t k = 0; k < used_.size(); ++k) {
            const RecoveryPiece& piece = job_.pieces[used_[k]];
            OpenResult<ReadableFile> in = ctx_.files.OpenExisting(job_.folder + piece.name);
            if (!in.ok()) return Fail(kMsgCannotOpen, piece.name, in.error);
            const std::int64_t want = std::min(piece.size, kPar2HeadSize);
            const ReadResult got = in.file->Read(head.data(), want);
            if (got.error != 0) return Fail(kMsgReadError, piece.name, got.error);
            if (got.count != want) return Fail(kMsgReadError, piece.name, EIO);
            (void)in.file->Close();  // read only
            files_[k] = Par2FileFromHead(piece.name, static_cast<std::uint64_t>(piece.size),
                                         head.data(), static_cast<std::size_t>(want));
        }
        constantExponent_ = Par2ConstantExponents(files_);
        return {};
    }

    // Once every file's checksums are in: the set and the packets that
    // every file of it carries.
    void SetChecksumsKnown() {
        set_ = MakePar2Set(static_cast<std::uint64_t>(slice_), files_);
        critical_ = Par2CriticalPackets(set_, kCreator);
    }

    // Volumes `first` to `first + count - 1`: every piece read once,
    // multiplied into their accumulators; the first pass also takes the
    // pieces' checksums.
    Status Pass(std::int64_t first, std::int64_t count) {
        AlignedBuffer accumulators(static_cast<std::size_t>(count) * stride_);
        if (accumulators.data() == nullptr) return NoMemory();
        const bool checksums = first == 0 && job_.firstPass == nullptr;
        const int lanes = std::max(1, threads_ / 2);
        std::optional<SliceHasher> hasher;
        if (checksums) hasher.emplace(lanes, SliceSums{static_cast<std::uint64_t>(slice_)});
        // Every block starts where the accumulators are aligned alike.
        const auto blockSize = static_cast<std::size_t>((ctx_.blockSize + kRecoveryAlign - 1) /
                                                        kRecoveryAlign * kRecoveryAlign);
        // A batch's blocks in hand, and the hashing threads' behind them.
        BlockPool pool(2 * kBatch + static_cast<std::size_t>(lanes), blockSize);
        const Gf16& field = *Gf16::Field();
        for (std::size_t begin = 0; begin < used_.size(); begin += kBatch) {
            const std::size_t end = std::min(used_.size(), begin + kBatch);
            std::vector<BatchInput> batch;
            for (std::size_t k = begin; k < end; ++k) {
                BatchInput input;
                input.file = k;
                input.piece = &job_.pieces[used_[k]];
                for (std::int64_t e = 0; e < count; ++e) {
                    input.factors.push_back(
                        field.PowerOfTwo(std::uint64_t{constantExponent_[k]} *
                                         static_cast<std::uint64_t>(first + e)));
                }
                OpenResult<ReadableFile> in =
                    ctx_.files.OpenExisting(job_.folder + input.piece->name);
                if (!in.ok()) return Fail(kMsgCannotOpen, input.piece->name, in.error);
                input.in = std::move(in.file);
                batch.push_back(std::move(input));
            }
            // The batch's pieces block by block, side by side, so that each
            // part of the accumulators takes all their blocks while it is in
            // the processor's cache.
            for (std::int64_t offset = 0;; offset += static_cast<std::int64_t>(blockSize)) {
                bool any = false;
                for (BatchInput& input : batch) {
                    input.block.reset();
                    input.words = 0;
                    if (offset >= input.piece->size) continue;
                    input.block = pool.Acquire();
                    const ReadResult got =
                        input.in->Read(input.block.get(), static_cast<std::int64_t>(blockSize));
                    if (got.error != 0) return Fail(kMsgReadError, input.piece->name, got.error);
                    const std::int64_t expected =
                        std::min(static_cast<std::int64_t>(blockSize), input.piece->size - offset);
                    // A piece of another length than the set says has
                    // changed since it was written; its volumes would
                    // rebuild neither version.
                    if (got.count != expected) return Fail(kMsgReadError, input.piece->name, EIO);
                    if (hasher) {
                        hasher->Add(input.file, input.block, input.block.get(),
                                    static_cast<std::size_t>(got.count));
                    }
                    // The slice's padding is zeros, and so is the block's
                    // tail up to the next word.
                    input.words = static_cast<std::size_t>(RoundUp4(got.count));
                    std::memset(input.block.get() + got.count, 0,
                                input.words - static_cast<std::size_t>(got.count));
                    any = true;
                }
                if (!any) break;
                Accumulate(batch, accumulators.data() + offset);
            }
            for (BatchInput& input : batch) {
                // One byte more than the set says is a change too.
                char extra = 0;
                const ReadResult more = input.in->Read(&extra, 1);
                if (more.error != 0 || more.count != 0)
                    return Fail(kMsgReadError, input.piece->name,
                                more.error != 0 ? more.error : EIO);
                (void)input.in->Close();  // read only
                input.block.reset();
                if (hasher) hasher->End(input.file, static_cast<std::uint64_t>(input.piece->size));
            }
        }
        if (hasher) {
            const std::vector<SliceDigests> digests = hasher->Results();
            if (!hasher->ok()) return NoMemory();
            for (std::size_t k = 0; k < files_.size(); ++k) {
                files_[k].md5 = digests[k].md5;
                files_[k].sliceMd5 = digests[k].sliceMd5;
                files_[k].sliceCrc = digests[k].sliceCrc;
            }
            SetChecksumsKnown();
        }
        std::vector<const char*> slices;
        for (std::int64_t e = 0; e < count; ++e)
            slices.push_back(accumulators.data() + static_cast<std::size_t>(e) * stride_);
        return WriteVolumes(first, slices);
    }

    // Adds each input's factor × block into each accumulator at `at`, the
    // blocks split in parts among the threads, every part of every block
    // into every accumulator.
    void Accumulate(const std::vector<BatchInput>& batch, char* at) {
        const Gf16& field = *Gf16::Field();
        std::size_t bytes = 0;
        for (const BatchInput& input : batch) bytes = std::max(bytes, input.words);
        const auto work = [&](std::size_t from, std::size_t to) {
            for (std::size_t e = 0; e < batch.front().factors.size(); ++e) {
                for (const BatchInput& input : batch) {
                    const std::size_t end = std::min(to, input.words);
                    if (end <= from) continue;
                    field.MultiplyAdd(input.block.get() + from, at + e * stride_ + from,
                                      input.factors[e], end - from);
                }
            }
        };
        const std::size_t parts = std::min<std::size_t>(
            static_cast<std::size_t>(threads_), std::max<std::size_t>(1, bytes / (64 * 1024)));
        const std::size_t part =
            (bytes / parts + kRecoveryAlign - 1) / kRecoveryAlign * kRecoveryAlign;
        TaskGroup running(helpers_);
        for (std::size_t from = part; from < bytes; from += part) {
            running.Submit([&work, from, to = std::min(bytes, from + part)] { work(from, to); });
        }
        work(0, std::min(bytes, part));
        running.Wait();
    }

    // The volumes from exponent `first` on, one for each slice: their
    // headers and digests, each a hash of a whole slice, on several
    // threads, and the files in order. Where nothing has to be asked
    // first of the medium, each file's slice is written while its header
    // is still being hashed.
    // `hashes`, where given, are the packets' hashes taken already.
    Status WriteVolumes(std::int64_t first, const std::vector<const char*>& slices,
                        const std::vector<Md5Digest>* hashes = nullptr) {
        const std::size_t count = slices.size();
        if (count == 0) return {};
        const bool beside = !job_.beforeFile && !job_.afterNoRoom && !job_.sync;
        if (beside && hashes != nullptr) return WriteVolumesTogether(first, slices, *hashes);
        std::vector<std::string> headers(count);
        std::vector<Sha256Digest> digests(count);
        std::vector<char> hashed(count, 0);  // 1 done, 2 libcrypto could not give the digest
        std::mutex mutex;
        std::condition_variable changed;
        std::atomic<std::size_t> next{0};
        const auto work = [&] {
            for (std::size_t e; (e = next.fetch_add(1)) < count;) {
                const auto exponent =
                    static_cast<std::uint32_t>(first + static_cast<std::int64_t>(e));
                std::string header = hashes != nullptr
                                         ? Par2RecoveryHeaderHashed(set_, exponent, (*hashes)[e])
                                         : Par2RecoveryHeader(set_, exponent, slices[e]);
                Sha256 sha;
                sha.Update(header.data(), header.size());
                sha.Update(slices[e], static_cast<std::size_t>(slice_));
                sha.Update(critical_.data(), critical_.size());
                const Sha256Digest digest = sha.Final();
                const std::lock_guard lock(mutex);
                headers[e] = std::move(header);
                digests[e] = digest;
                hashed[e] = sha.ok() ? 1 : 2;
                changed.notify_all();
            }
        };
        const auto await = [&](std::size_t e) {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return hashed[e] != 0; });
            return hashed[e] == 1;
        };
        // Beside the writing this thread does, the helpers hash every
        // volume; else this thread hashes too.
        const std::size_t hashers =
            beside ? std::clamp<std::size_t>(static_cast<std::size_t>(threads_ - 1), 1, count)
                   : std::min<std::size_t>(static_cast<std::size_t>(threads_ - 1), count - 1);
        TaskGroup running(helpers_);
        for (std::size_t t = 0; t < hashers; ++t) running.Submit(work);
        Status status;
        if (beside) {
            for (std::size_t e = 0; e < count && status.ok(); ++e) {
                status = WriteVolumeBeside(
                    RecoveryVolumeName(first + static_cast<std::int64_t>(e), job_.volumes),
                    std::string_view(slices[e], static_cast<std::size_t>(slice_)),
                    [&, e] { return await(e); }, headers[e], digests[e]);
            }
            next = count;  // nothing more to begin after a failure
            running.Wait();
            return status;
        }
        work();
        running.Wait();
        for (std::size_t e = 0; e < count; ++e) {
            if (hashed[e] != 1) return NoMemory();
        }
        for (std::size_t e = 0; e < count && status.ok(); ++e) {
            status = WriteFile(
                RecoveryVolumeName(first + static_cast<std::int64_t>(e), job_.volumes),
                {headers[e], std::string_view(slices[e], static_cast<std::size_t>(slice_)),
                 critical_},
                digests[e]);
        }
        return status;
    }

    // With the packets' hashes known, so is every header, and each volume's
    // file and its digest are two tasks of their own, all of them on all
    // the threads. The outcome is that of writing the volumes in order:
    // those made after the first that failed are removed again.
    Status WriteVolumesTogether(std::int64_t first, const std::vector<const char*>& slices,
                                const std::vector<Md5Digest>& hashes) {
        const std::size_t count = slices.size();
        std::vector<std::string> names(count);
        std::vector<std::string> headers(count);
        for (std::size_t e = 0; e < count; ++e) {
            const std::int64_t exponent = first + static_cast<std::int64_t>(e);
            names[e] = RecoveryVolumeName(exponent, job_.volumes);
            headers[e] =
                Par2RecoveryHeaderHashed(set_, static_cast<std::uint32_t>(exponent), hashes[e]);
        }
        std::vector<Sha256Digest> digests(count);
        std::vector<char> digested(count, 0);
        std::vector<Status> written(count);
        std::atomic<std::size_t> next{0};
        const auto work = [&] {
            for (std::size_t task; (task = next.fetch_add(1)) < 2 * count;) {
                const std::size_t e = task / 2;
                const std::string_view slice(slices[e], static_cast<std::size_t>(slice_));
                if (task % 2 == 0) {
                    Sha256 sha;
                    sha.Update(headers[e].data(), headers[e].size());
                    sha.Update(slice.data(), slice.size());
                    sha.Update(critical_.data(), critical_.size());
                    digests[e] = sha.Final();
                    digested[e] = sha.ok() ? 1 : 0;
                } else {
                    written[e] = WriteOnce(names[e], {headers[e], slice, critical_}).status;
                }
            }
        };
        TaskGroup running(helpers_);
        for (std::size_t t = 1; t < static_cast<std::size_t>(threads_) && t < 2 * count; ++t)
            running.Submit(work);
        work();
        running.Wait();
        for (std::size_t e = 0; e < count; ++e) {
            if (written[e].ok() && digested[e]) {
                written_->push_back({names[e], digests[e]});
                continue;
            }
            // A volume whose digest could not be had is as good as one
            // not written.
            const bool made = written[e].ok();
            Status failed = made ? NoMemory() : std::move(written[e]);
            for (std::size_t later = made ? e : e + 1; later < count; ++later) {
                if (written[later].ok()) (void)ctx_.files.Delete(job_.folder + names[later]);
            }
            return failed;
        }
        return {};
    }

    // The volumes whose slices lie in their files already: each one's
    // header and closing packets, and each one's digest from the slice in
    // memory, tasks of their own on all the threads. A file that could not
    // be finished fails the split and takes every volume of the pass with
    // it, all of them written together.
    Status FinishVolumesBehind(VolumeFilesBehind& behind, const std::vector<const char*>& slices,
                               const std::vector<Md5Digest>& hashes) {
        behind.Drain();
        const std::size_t count = slices.size();
        std::vector<std::string> headers(count);
        for (std::size_t e = 0; e < count; ++e) {
            headers[e] = Par2RecoveryHeaderHashed(set_, static_cast<std::uint32_t>(e), hashes[e]);
        }
        std::vector<Sha256Digest> digests(count);
        std::vector<char> digested(count, 0);
        std::vector<Status> written(count);
        std::atomic<std::size_t> next{0};
        const auto work = [&] {
            for (std::size_t task; (task = next.fetch_add(1)) < 2 * count;) {
                const std::size_t e = task / 2;
                if (task % 2 == 1) {
                    written[e] = behind.Finish(e, headers[e], slice_, critical_);
                    continue;
                }
                Sha256 sha;
                sha.Update(headers[e].data(), headers[e].size());
                sha.Update(slices[e], static_cast<std::size_t>(slice_));
                sha.Update(critical_.data(), critical_.size());
                digests[e] = sha.Final();
                digested[e] = sha.ok() ? 1 : 0;
            }
        };
        TaskGroup running(helpers_);
        for (std::size_t t = 1; t < static_cast<std::size_t>(threads_) && t < 2 * count; ++t)
            running.Submit(work);
        work();
        running.Wait();
        for (std::size_t e = 0; e < count; ++e) {
            if (written[e].ok() && digested[e]) continue;
            // A volume whose digest could not be had is as good as one
            // not written.
            Status failed = written[e].ok() ? NoMemory() : std::move(written[e]);
            AppendNotices(failed, behind.Remove());
            return failed;
        }
        behind.Keep();
        for (std::size_t e = 0; e < count; ++e)
            written_->push_back({behind.names()[e], digests[e]});
        return {};
    }

    // `more`'s notices after those of `status`.
    static void AppendNotices(Status& status, Status more) {
        for (const StatusNotice& notice : more.notices()) status.Then(notice);
    }

    // One volume created new: its slice and the critical packets after it
    // written at their places, then, once `hashed` says it is ready, the
    // header before them; its digest goes to the checksum file.
    Status WriteVolumeBeside(const std::string& name, std::string_view slice,
                             const std::function<bool()>& hashed, const std::string& header,
                             const Sha256Digest& digest) {
        const std::string path = job_.folder + name;
        OpenResult<WritableFile> out = ctx_.files.CreateNew(path, job_.mode);
        if (!out.ok()) {
            (void)hashed();  // the header is still read by its thread
            return Fail(kMsgCannotCreate, name, out.error);
        }
        WritableFile& file = *out.file;
        constexpr auto kHeaderSize = static_cast<std::int64_t>(kPar2HeaderSize) + 4;
        const bool placed = file.CanWriteAt();
        const auto sliceSize = static_cast<std::int64_t>(slice.size());
        IoStatus status;
        if (placed) {
            status = file.WriteAt(kHeaderSize, slice.data(), sliceSize);
            if (status.ok()) {
                status = file.WriteAt(kHeaderSize + sliceSize, critical_.data(),
                                      static_cast<std::int64_t>(critical_.size()));
            }
        }
        const bool ready = hashed();
        if (status.ok() && ready) {
            if (placed) {
                status = file.WriteAt(0, header.data(), static_cast<std::int64_t>(header.size()));
            } else {
                for (const std::string_view part :
                     {std::string_view(header), slice, std::string_view(critical_)}) {
                    if (status.ok())
                        status = file.Write(part.data(), static_cast<std::int64_t>(part.size()));
                }
            }
        }
        // A file cut short, or without its header, is this job's own and
        // would only mislead a rebuild.
        if (!ready || !status.ok()) {
            Status failed = ready ? WriteFailure(file, name, status.error) : NoMemory();
            if (!ready) (void)file.Close();  // it goes; the digest's failure is the one to tell
            (void)ctx_.files.Delete(path);
            return failed;
        }
        Status finished = FinishFile(file, name, false);
        if (!finished.ok()) {
            (void)ctx_.files.Delete(path);
            return finished;
        }
        written_->push_back({name, digest});
        return {};
    }

    Status WriteIndex() {
        Sha256 sha;
        sha.Update(critical_.data(), critical_.size());
        const Sha256Digest digest = sha.Final();
        if (!sha.ok()) return NoMemory();
        return WriteFile(kRecoveryIndexName, {critical_}, digest);
    }

    // A volume or the index, `parts` one after another, created new and
    // synced like a piece; its digest goes to the checksum file.
    Status WriteFile(const std::string& name, std::initializer_list<std::string_view> parts,
                     const Sha256Digest& digest) {
        std::int64_t bytes = 0;
        for (const std::string_view part : parts) bytes += static_cast<std::int64_t>(part.size());
        if (job_.beforeFile) {
            if (Status room = job_.beforeFile(name, bytes); !room.ok()) return room;
        }
        for (;;) {
            FileAttempt written = WriteOnce(name, parts);
            if (!written.noRoom) {
                if (!written.status.ok()) return std::move(written.status);
                written_->push_back({name, digest});
                return {};
            }
            if (Status room = job_.afterNoRoom(name, bytes); !room.ok()) return room;
        }
    }

    FileAttempt WriteOnce(const std::string& name, std::initializer_list<std::string_view> parts) {
        const std::string path = job_.folder + name;
        OpenResult<WritableFile> out = ctx_.files.CreateNew(path, job_.mode);
        if (!out.ok()) {
            if (IsMediumFull(out.error) && job_.afterNoRoom) return {{}, true};
            return {Fail(kMsgCannotCreate, name, out.error)};
        }
        IoStatus status;
        for (const std::string_view part : parts) {
            if (status.ok())
                status = out.file->Write(part.data(), static_cast<std::int64_t>(part.size()));
        }
        if (status.ok() && job_.sync) status = out.file->Sync();
        // A file cut short is this job's own and would only mislead a
        // rebuild.
        if (!status.ok()) {
            if (IsMediumFull(status.error) && job_.afterNoRoom) {
                (void)out.file->Close();  // it goes; a close on a full medium says nothing new
                const IoStatus removed = ctx_.files.Delete(path);
                if (!removed.ok() && removed.error != ENOENT)
                    return {Fail(kMsgCannotDelete, name, removed.error)};
                return {{}, true};
            }
            Status failed = WriteFailure(*out.file, name, status.error);
            (void)ctx_.files.Delete(path);
            return {std::move(failed)};
        }
        Status finished = FinishFile(*out.file, name, false);
        if (!finished.ok()) (void)ctx_.files.Delete(path);
        return {std::move(finished)};
    }

    EngineContext& ctx_;
    const RecoveryJob& job_;
    std::vector<PieceDigest>* written_;
    int threads_;
    // Beside the writer's own thread, which takes a part of each sweep.
    ThreadPool helpers_;
    std::vector<std::size_t> used_;  // the pieces that hold data
    std::int64_t slice_ = 0;
    std::size_t stride_ = 0;       // from one accumulator to the next
    std::vector<Par2File> files_;  // of the used pieces, in piece order
    std::vector<std::uint32_t> constantExponent_;
    Par2Set set_;
    std::string critical_;
};

}  // namespace

RecoveryFirstPass::~RecoveryFirstPass() {
    if (behind) (void)behind->Remove();  // a pass not finished: its files are only parts
}

std::int64_t RecoveryVolumeBytes(std::int64_t sliceSize, const std::vector<std::string>& names) {
    return static_cast<std::int64_t>(kPar2HeaderSize) + 4 + sliceSize +
           static_cast<std::int64_t>(Par2CriticalSize(names, kCreator));
}

std::int64_t RecoverySliceSize(std::int64_t pieceSize, std::int64_t joinedSize) {
    return RoundUp4(std::min(pieceSize, joinedSize));
}

Status WriteRecoveryFiles(EngineContext& ctx, const RecoveryJob& job,
                          std::vector<PieceDigest>* written) {
    return RecoveryWriter(ctx, job, written).Run();
}

}  // namespace cleavix
