/*
 * Builds the message for a damaged chunk; kMsgPiecesKept follows on its own line unless `toStream`
 * is set.
 */
#include "age_set.h"

#include "engine/messages.h"

namespace cleavix {

std::string AgeDamageMessage(const std::string& piece, bool toStream) {
    std::string message = DamagedPieceMessage(piece);
    if (!toStream) {
        message += "\n";
        message += kMsgPiecesKept;
    }
    return message;
}

}  // namespace cleavix
