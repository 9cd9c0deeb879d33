#include "age_split.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <utility>

#include "age/format.h"
#include "age/head.h"
#include "engine/messages.h"
#include "engine/stored_size.h"
#include "platform/processors.h"
#include "sealed_source.h"
#include "sealing_stream.h"
#include "source_pieces.h"
#include "thread_pool.h"

namespace cleavix {

static_assert(kDefaultAgeWorkFactor == age::kDefaultWorkFactor,
              "a request's work factor defaults to age's own");

namespace {

// The set names the age file, which is stored plain: nothing in the set
// file or the checksum file is keyed by the password.
JobRequest SealedRequest(const JobRequest& request) {
    JobRequest sealed = request;
    sealed.targetName += ".age";
    sealed.noPassword = true;
    return sealed;
}

// Threads that seal whole chunks beside the split's readers: the
// processors the crew leaves idle. A split that also makes recovery volumes
// has a thread on every processor already, each filling several pieces side
// by side; any other split's threads fill one piece at a time.
SealingThreads SealingFor(const JobRequest& request) {
    if (request.recovery.value > 0) return {0, 8};
    // The processors the piece crew leaves idle seal beside it.
    return {std::max(0, ProcessorCount() - EngineThreadCount(kMostSourcePieceThreads)), 2};
}

}  // namespace

bool SplitsIntoAgeStream(const EngineContext& ctx) {
    return SplitsIntoAgeStream(ctx.request, ctx.settings);
}

AgeSplit::AgeSplit(const EngineContext& ctx)
    : request_(SealedRequest(ctx.request)),
      context_{request_,         ctx.settings,    ctx.notices,       ctx.progress,
               ctx.files,        ctx.fallbackKey, ctx.blockSize,     ctx.sourcePath,
               ctx.sourceStream, ctx.joinedSink,  ctx.recoveryMemory},
      passphrase_(ctx.request.keyText),
      plainName_(ctx.request.targetName) {
    // The file is read where the request's name says, not under NAME.age.
    if (context_.sourcePath.empty()) {
        context_.sourcePath = ctx.request.workDir + ctx.request.targetName;
        sourceName_ = context_.sourcePath;
    } else {
        sourceName_ = ctx.request.targetName;
    }
    request_.keyText.assign(request_.keyText.size(), '\0');
    request_.keyText.clear();
}

AgeSplit::~AgeSplit() {
    passphrase_.assign(passphrase_.size(), '\0');
}

Status AgeSplit::SealSource(SplitJob& job) const {
    SplitSource& source = job.source;
    if (!source.streaming) source.name = sourceName_;
    std::optional<age::SealedHead> head = age::MakeHead(passphrase_, request_.ageWorkFactor);
    // scrypt could not take its memory: as good as a source not read.
    if (!head) return SplitJob::Fail(kMsgReadError, source.name, ENOMEM);
    if (source.streaming) {
        source.sealed = std::make_unique<SealingStream>(*source.file, std::move(*head));
    } else {
        auto sealed = std::make_unique<SealedSource>(*source.file, source.start.size,
                                                     std::move(*head), SealingFor(request_));
        source.plainSize = source.start.size;
        source.start.size = sealed->size();
        // The bar counts what the pieces hold.
        job.ctx.progress.totalBytes.store(sealed->size(), std::memory_order_relaxed);
        source.sealed = std::move(sealed);
    }
    source.file = source.sealed.get();
    job.agePlainName = plainName_;
    return {};
}

}  // namespace cleavix
