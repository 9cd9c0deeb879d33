// A stand-in for the archiver library: it records every command it is given
// and answers with a result the test chooses, so a test sees the exact
// command texts a worker sends.

#include <string>

namespace {
std::string gCommands;
int gResult = 0;
}  // namespace

extern "C" int Unlha(void* /*window*/, const char* command, char* output,
                     unsigned long outputSize) {
    gCommands += command;
    gCommands += '\n';
    if (outputSize > 0) output[0] = '\0';
    return gResult;
}

extern "C" const char* StandInCommands() {
    return gCommands.c_str();
}

extern "C" void StandInReset(int result) {
    gCommands.clear();
    gResult = result;
}
