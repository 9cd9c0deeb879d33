#include "pending_names.h"

#include <map>
#include <utility>

#include "os.h"

namespace cleavix::lha {

PendingNames::PendingNames(size_t limit) : limit_(limit < 1 ? 1 : limit) {}

PendingNames::~PendingNames() {
    for (Item& item : items_)
        if (item.isFile) Discard(item.file);
}

void PendingNames::AddFile(WrittenFile file, std::string label, Tell tell) {
    if (files_ >= limit_) Settle();
    Item item;
    item.isFile = true;
    item.file = std::move(file);
    item.label = std::move(label);
    item.tell = std::move(tell);
    items_.push_back(std::move(item));
    ++files_;
}

void PendingNames::Add(Outcome outcome, Tell tell) {
    if (items_.empty()) return tell(outcome);
    Item item;
    item.outcome = std::move(outcome);
    item.tell = std::move(tell);
    items_.push_back(std::move(item));
}

std::vector<int> PendingNames::Sync() {
    Os& os = CurrentOs();
    std::vector<int> errors(items_.size(), 0);
    // One syncfs for each file system that holds waiting files, where it
    // is as sure as their fsyncs: one journal commit for the whole batch
    // instead of one for each file. It goes through the first file's own
    // descriptor, opened when that file was made, before any other file of
    // the batch was: a failed write-back of any of them since then is told
    // there, and no earlier sync can have taken that news first (each
    // descriptor is told once, and this one syncs only here). Since it
    // cannot say whose bytes were lost, it fails every file there.
    struct Whole {
        bool covers;
        int error;
    };
    std::map<uint64_t, Whole> synced;  // by device
    for (size_t i = 0; i < items_.size(); ++i) {
        if (!items_[i].isFile) continue;
        const WrittenFile& file = items_[i].file;
        FileInfo info;
        if (const int error = os.Stat(file.fd, &info)) {
            errors[i] = error;
            continue;
        }
        auto found = synced.find(info.device);
        if (found == synced.end()) {
            const bool covers = os.SyncFileSystemCovers(file.fd);
            const int error = covers ? os.SyncFileSystem(file.fd) : 0;
            found = synced.emplace(info.device, Whole{covers, error}).first;
        }
        errors[i] = found->second.covers ? found->second.error : os.Sync(file.fd);
    }
    return errors;
}

void PendingNames::Settle() {
    if (items_.empty()) return;
    const std::vector<int> errors = Sync();
    std::vector<Item> items = std::move(items_);
    items_.clear();
    files_ = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        Item& item = items[i];
        if (!item.isFile) {
            item.tell(item.outcome);
            continue;
        }
        Outcome named;
        if (errors[i] != 0) {
            Discard(item.file);
            named.Fail(item.label, Status::kWriteError, errors[i]);
        } else {
            named = TakeName(item.file, item.label);
        }
        item.tell(named);
    }
}

}  // namespace cleavix::lha
