#pragma once
// How a split cuts a file: pieces of one size, every one full but the last,
// which is shorter and may be empty (an exact multiple ends with an empty
// piece, so the set's end is always seen). The one place where a piece's
// count, size and place are worked out, for the split, the join, the
// checksum file, the rebuild, the gathering from media and the survey.

#include <cstdint>

namespace cleavix {

class PieceLayout {
  public:
    // A piece size of 0 cuts only an empty file, into one empty piece.
    PieceLayout(std::int64_t pieceSize, std::int64_t totalSize)
        : pieceSize_(pieceSize), totalSize_(totalSize) {}

    // Whether a split makes such a set at all.
    bool valid() const { return count() > 0; }
    // The number of pieces; -1 for sizes no split makes.
    std::int64_t count() const {
        if (pieceSize_ < 0 || totalSize_ < 0) return -1;
        if (pieceSize_ == 0) return totalSize_ == 0 ? 1 : -1;
        return totalSize_ / pieceSize_ + 1;
    }
    // The size of piece `number` (from 1); -1 past the set or for an
    // invalid layout.
    std::int64_t SizeOf(std::int64_t number) const {
        const std::int64_t pieces = count();
        if (number < 1 || number > pieces) return -1;
        return number < pieces ? pieceSize_ : totalSize_ - pieceSize_ * (pieces - 1);
    }
    // Where piece `number` starts in the whole file; -1 as for SizeOf.
    std::int64_t OffsetOf(std::int64_t number) const {
        if (number < 1 || number > count()) return -1;
        return pieceSize_ * (number - 1);
    }
    // The pieces that hold at least one byte: all but an empty last one.
    std::int64_t WithData() const {
        const std::int64_t pieces = count();
        if (pieces < 1) return 0;
        return SizeOf(pieces) == 0 ? pieces - 1 : pieces;
    }

    // The smallest piece size that cuts totalSize into at most maxCount
    // pieces (the empty last piece of an exact multiple counted); 0 when
    // none does (maxCount below 1).
    static std::int64_t SmallestPieceSizeFor(std::int64_t totalSize, std::int64_t maxCount) {
        if (maxCount < 1 || totalSize < 0) return 0;
        // totalSize / size + 1 <= maxCount exactly when size > totalSize / maxCount.
        return totalSize / maxCount + 1;
    }

    std::int64_t pieceSize() const { return pieceSize_; }
    std::int64_t totalSize() const { return totalSize_; }

  private:
    std::int64_t pieceSize_;
    std::int64_t totalSize_;
};

}  // namespace cleavix
