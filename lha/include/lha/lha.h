// Public interface of the Cleavix LHA archiver library: a streaming reader
// for archives of header levels 0 to 3, and a level-2 writer. Bytes move
// through the stream interfaces below, never through file names, so the same
// code serves files, memory and generated data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace cleavix::lha {

// A source of bytes. Read returns the number of bytes read (0 at the end) or
// -1 on a read error.
class InputStream {
  public:
    virtual ~InputStream() = default;
    virtual int64_t Read(void* buffer, size_t size) = 0;
    // Skips forward; the default reads and discards.
    virtual int Skip(uint64_t count);
    // Starts again from the first byte; 0 on success. Needed by the writer to
    // store an entry plain when compression did not pay.
    virtual int Rewind() { return 1; }
    // The number of bytes the stream expects to deliver, or -1 when unknown.
    virtual int64_t SizeHint() const { return -1; }
};

// A sink of bytes. Write returns 0 on success and 1 on failure.
class OutputStream {
  public:
    virtual ~OutputStream() = default;
    virtual int Write(const void* data, size_t size) = 0;
};

// What the writer needs beyond a plain sink: it patches each header once the
// entry's sizes and CRC are known, and cuts back data it replaces.
class ArchiveOutput : public OutputStream {
  public:
    virtual uint64_t Position() const = 0;
    virtual int WriteAt(uint64_t offset, const void* data, size_t size) = 0;
    virtual int Truncate(uint64_t size) = 0;
};

// One entry's header as read (or as the writer received it).
struct EntryInfo {
    std::string method;  // five bytes, e.g. "-lh5-"
    int level = 0;
    std::string folder;   // stored folders joined by '/', ending with '/'; empty when none
    std::string name;     // the file name as stored (all-capital DOS names lower-cased)
    std::string comment;  // the Amiga "name\0comment" tail or ext 0x3F; empty when none
    uint64_t compressedSize = 0;
    uint64_t originalSize = 0;
    uint16_t crc = 0;
    int64_t mtime = 0;  // seconds since 1970 UTC; valid when hasMtime
    bool hasMtime = false;
    uint32_t unixMode = 0;  // valid when hasUnixMode
    bool hasUnixMode = false;
    uint8_t osId = 0;
    uint32_t uid = 0, gid = 0;  // valid when hasOwnerIds
    bool hasOwnerIds = false;
    std::string userName, groupName;  // empty when not stored
    uint64_t headerOffset = 0;        // where the entry's header begins in the stream
    // The stored path began with a drive, or at level 0 with a root. A root
    // at the other levels (written by Windows archivers) is dropped instead.
    bool absolute = false;
    bool isDirectory = false;
    bool isSymlink = false;
};

enum class [[nodiscard]] Status{
    kOk = 0,
    kEnd,          // no more entries
    kIoError,      // reading the archive or the input failed
    kWriteError,   // the output refused bytes
    kTruncated,    // the archive ends inside a header or data
    kBadHeader,    // a length, checksum or header CRC does not hold
    kUnsupported,  // a method or header level this library does not read
    kBadData,      // compressed data that cannot be decoded
    kCrcMismatch,  // data decoded, but its CRC differs from the header's
    kTooLarge,     // a name or size beyond what the format can hold
    kChanged,      // the input delivered other bytes than it promised
    kCancelled,    // the caller asked the operation to stop
};

const char* StatusText(Status status);

// The system an entry's OS byte names ("MS-DOS", "Unix", ...), or "generic".
const char* OsName(uint8_t osId);

// Header levels this library reads; an entry of another level is listed with
// its level, method and sizes only, and cannot be extracted.
constexpr int kMaxHeaderLevel = 3;

struct ReadOptions {
    // When the stream does not begin with a header (a self-extracting
    // program), take the first valid header within the first 64 KiB.
    bool findStart = true;
    // After an entry of an unknown header level, go on at the next valid
    // header instead of ending the walk there.
    bool passUnknownHeaders = true;
};

// CRC-16 (polynomial 0x8005 reflected, initial 0) as LHA uses it for data and
// headers.
uint16_t Crc16(uint16_t crc, const void* data, size_t size);

// Reads entries one after another. After NextEntry returns kOk the caller
// either extracts the entry's data or moves on; the reader skips what is left.
class ArchiveReader {
  public:
    explicit ArchiveReader(InputStream& input, ReadOptions options = {});
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    Status NextEntry(EntryInfo* entry);
    // Decodes the current entry into out, checking its length and CRC. A
    // MacBinary-wrapped entry from a Macintosh gives its data fork alone.
    Status Extract(OutputStream& out);
    // Whether Extract knows the current entry's method and header level.
    bool CanExtract() const;
    // Offset of the first header: 0 unless a program stands in front.
    uint64_t StartOffset() const;
    // Offset just past the last entry read in full: where an appended entry
    // goes. Valid after NextEntry returned kEnd.
    uint64_t EndOffset() const;
    // Where the current entry's data ends: with EntryInfo::headerOffset, the
    // entry's bytes, for copying it whole. Valid after NextEntry returned kOk.
    uint64_t EntryEnd() const;
    // Where the current entry's data begins, before Extract has begun on it:
    // with EntryEnd, the span another reader of the same archive decodes.
    uint64_t DataOffset() const;
    // Whether the archive ended with the end-of-archive byte.
    bool SawEndMarker() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// What the writer stores about a new entry.
struct NewEntry {
    std::string folder;     // stored folders joined by '/', no trailing '/'; empty when none
    std::string name;       // the file or folder name, without '/'
    int64_t mtime = 0;      // seconds since 1970 UTC
    uint16_t unixMode = 0;  // permission bits (and type), stored when hasUnixMode
    bool hasUnixMode = false;
    bool isDirectory = false;      // a folder entry (-lhd-), without data
    const char* method = "-lh5-";  // -lh5-, -lh6- or -lh7- for files
};

// Writes a level-2 archive. The first failure sticks: every later call
// returns it and nothing more is written, so a caller may check once at the
// end. Finish writes the end-of-archive byte.
class ArchiveWriter {
  public:
    explicit ArchiveWriter(ArchiveOutput& output);
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    // Adds one file named `name` (stored without folder) from data,
    // compressed with `method` (-lh5-, -lh6- or -lh7-), or stored as -lh0-
    // when compression does not pay.
    Status AddFile(const std::string& name, int64_t mtime, InputStream& data,
                   const char* method = "-lh5-");
    // Adds a file entry from data, or a folder entry (data is not read then).
    Status AddEntry(const NewEntry& entry, InputStream* data);
    // Appends a whole entry that another writer produced (header and data,
    // as AddEntry wrote them into a MemoryOutput of its own).
    Status AddEncoded(const void* entry, size_t size);
    Status Finish();
    Status status() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace cleavix::lha
