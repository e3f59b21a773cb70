#pragma once

// The system's own error behind SQLite's I/O errors. SQLite calls a log that cannot grow on a
// full disk, or a file past the size limit (EFBIG), an I/O error, and by the time it reports the
// failure the errno value of the call that failed has often been overwritten by the calls of its
// rollback. A thin VFS over the system's default one notes the errno value of every file call
// that fails, as it fails.
namespace tables::systemerrors {

// Puts the noting VFS in front of the default one, once per process; every connection opened
// afterwards goes through it. Called before the first connection opens.
void install();

// The errno value of the last file call of this thread that failed; 0 when none has.
int last();

}  // namespace tables::systemerrors
