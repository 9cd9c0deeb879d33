#include "methods.h"

#include <cstring>

namespace cleavix::lha {
namespace {

// -lh4- shares lh5's position coding, so its distances may reach 8 KiB back.
const MethodTable kMethods[] = {
    {"-lh0-", 0, 0, 0, true, MakeStoredDecoder, MakeStoredEncoder},
    {"-lhd-", 0, 0, 0, false, nullptr, nullptr},
    {"-lh4-", 12, 14, 4, true, MakeLzhDecoder, nullptr},
    {"-lh5-", 13, 14, 4, true, MakeLzhDecoder, MakeLzhEncoder},
    {"-lh6-", 15, 16, 5, true, MakeLzhDecoder, MakeLzhEncoder},
    {"-lh7-", 16, 17, 5, true, MakeLzhDecoder, MakeLzhEncoder},
};

}  // namespace

const MethodTable* FindMethod(const char* id) {
    for (const MethodTable& m : kMethods)
        if (std::memcmp(m.id, id, 5) == 0) return &m;
    return nullptr;
}

}  // namespace cleavix::lha
