#include "lha/outcome.h"

#include <cstring>

namespace cleavix::lha {

void Outcome::Note(Status status, int error, const std::string& file) {
    failed_ = true;
    if (status_ == Status::kOk) status_ = status;
    if (error_ == 0 && error != 0) {
        error_ = error;
        file_ = file;
    }
}

Outcome& Outcome::Fail(const std::string& what, const std::string& why, int error) {
    Note(Status::kOk, error, what);
    return Tell(what, why);
}

Outcome& Outcome::Tell(const std::string& what, const std::string& why) {
    report_ += what;
    report_ += ": ";
    report_ += why;
    report_ += '\n';
    return *this;
}

Outcome& Outcome::Fail(const std::string& what, Status status, int error) {
    Fail(what, StatusText(status), error);
    Note(status, error, what);
    return *this;
}

Outcome& Outcome::FailSystem(const std::string& what, int error, Status status) {
    Fail(what, std::strerror(error), error);
    Note(status, error, what);
    return *this;
}

Outcome& Outcome::Merge(const Outcome& other) {
    if (!other.ok()) Note(other.status_, other.error_, other.file_);
    report_ += other.report_;
    return *this;
}

}  // namespace cleavix::lha
