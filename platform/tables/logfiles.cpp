#include "logfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "connection.h"
#include "platform/files/filekind.h"
#include "platform/files/paths.h"

namespace tables::logfiles {

namespace {

constexpr std::uint32_t kWalMagic = 0x377f0682;  // the low bit: checksums in big-endian words
constexpr int kWalHeader = 32;
constexpr int kFrameHeader = 24;
constexpr std::array<unsigned char, 8> kJournalMagic = {0xd9, 0xd5, 0x05, 0xf9,
                                                        0x20, 0xa1, 0x63, 0xd7};

std::uint32_t bigEndian32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

std::uint32_t littleEndian32(const unsigned char* p) {
    return (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) |
           std::uint32_t(p[0]);
}

// SQLite's log checksum: a running pair of sums over 32-bit words, two at a time.
void checksum(bool bigEndianWords, const unsigned char* data, size_t size, std::uint32_t& s0,
              std::uint32_t& s1) {
    for (size_t i = 0; i + 8 <= size; i += 8) {
        const std::uint32_t x0 = bigEndianWords ? bigEndian32(data + i) : littleEndian32(data + i);
        const std::uint32_t x1 =
            bigEndianWords ? bigEndian32(data + i + 4) : littleEndian32(data + i + 4);
        s0 += x0 + s1;
        s1 += x1 + s0;
    }
}

// Reads exactly `size` bytes at `offset`; false at the end of the file or on an error.
bool readAt(int fd, unsigned char* into, size_t size, off_t offset) {
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, into + done, size - done, offset + off_t(done));
        if (got <= 0) return false;
        done += size_t(got);
    }
    return true;
}

}  // namespace

bool WalContent::holds(std::uint32_t page) const {
    return std::binary_search(pages.begin(), pages.end(), page);
}

WalContent readWal(const QByteArray& tablePath) {
    WalContent wal;
    const QByteArray path = realFilePath(tablePath) + "-wal";
    const int fd = files::openRegular(path, O_RDONLY);
    if (fd < 0) return wal;
    struct stat info {};
    wal.present = ::fstat(fd, &info) == 0 && info.st_size > 0;
    std::array<unsigned char, kWalHeader> header{};
    if (!wal.present || !readAt(fd, header.data(), header.size(), 0)) {
        ::close(fd);
        return wal;
    }
    const std::uint32_t magic = bigEndian32(&header[0]);
    const std::uint32_t pageSize = bigEndian32(&header[8]);
    const bool bigEndianWords = (magic & 1) != 0;
    std::uint32_t s0 = 0, s1 = 0;
    checksum(bigEndianWords, header.data(), 24, s0, s1);
    const bool headerValid = (magic & ~1u) == kWalMagic && pageSize >= 512 && pageSize <= 65536 &&
                             (pageSize & (pageSize - 1)) == 0 && s0 == bigEndian32(&header[24]) &&
                             s1 == bigEndian32(&header[28]);
    if (!headerValid) {
        ::close(fd);
        return wal;
    }
    wal.pageSize = pageSize;
    std::vector<unsigned char> frame(kFrameHeader + pageSize);
    std::vector<std::uint32_t> uncommitted;
    for (off_t offset = kWalHeader; readAt(fd, frame.data(), frame.size(), offset);
         offset += off_t(frame.size())) {
        // A frame belongs to this log when it carries the header's salts and continues its sums.
        if (std::memcmp(&frame[8], &header[16], 8) != 0) break;
        checksum(bigEndianWords, frame.data(), 8, s0, s1);
        checksum(bigEndianWords, frame.data() + kFrameHeader, pageSize, s0, s1);
        if (s0 != bigEndian32(&frame[16]) || s1 != bigEndian32(&frame[20])) break;
        uncommitted.push_back(bigEndian32(&frame[0]));
        if (const std::uint32_t after = bigEndian32(&frame[4]); after != 0) {
            wal.pagesAfterCommit = after;
            wal.pages.insert(wal.pages.end(), uncommitted.begin(), uncommitted.end());
            uncommitted.clear();
        }
    }
    ::close(fd);
    std::sort(wal.pages.begin(), wal.pages.end());
    wal.pages.erase(std::unique(wal.pages.begin(), wal.pages.end()), wal.pages.end());
    return wal;
}

bool logReadableInPlace(const QByteArray& tablePath) {
    const QByteArray real = realFilePath(tablePath);
    if (::access((real + "-shm").constData(), F_OK) == 0) return true;
    const QByteArray folder = files::folderOf(real);
    return ::access(folder.constData(), W_OK | X_OK) == 0;
}

bool hasHotJournal(const QByteArray& tablePath) {
    const QByteArray real = realFilePath(tablePath);
    struct stat file {};
    if (::stat(real.constData(), &file) != 0 || file.st_size == 0) return false;
    const int fd = files::openRegular(real + "-journal", O_RDONLY);
    if (fd < 0) return false;
    std::array<unsigned char, 8> magic{};
    // A journal whose header was zeroed ends a transaction that committed: nothing to undo.
    const bool started = readAt(fd, magic.data(), magic.size(), 0) && magic == kJournalMagic;
    ::close(fd);
    if (!started) return false;
    // A journal is hot only when no writer is at work on the file: a live writer holds SQLite's
    // reserved lock, the byte after the pending byte past the first gibibyte.
    const int db = files::openRegular(real, O_RDONLY);
    if (db < 0) return true;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0x40000000 + 1;
    probe.l_len = 1;
    const bool writerAtWork = ::fcntl(db, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(db);
    return !writerAtWork;
}

}  // namespace tables::logfiles
