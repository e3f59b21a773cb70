#pragma once

#include <QByteArray>
#include <QString>

// What the commands share: exit codes, printing, and entering the folder they work on.
namespace tablestool {

enum ExitCode : int {
    kSuccess = 0,
    kProblems = 1,  // check found problems, or another command refused or failed
    kUsage = 2,     // wrong arguments, or the folder does not exist
};

// One line on standard output or standard error, in UTF-8.
void printOut(const QString& line);
void printErr(const QString& line);

// Makes the folder named on the command line the working directory, so that the commands work
// on the bare file names whatever bytes the folder's own name is made of. Says why on standard
// error and returns false when it does not exist, is not a folder or cannot be entered. The
// tool never creates it.
bool enterFolder(const QByteArray& path);

// The working folder as messages show it (lossy where its name is not UTF-8).
QString shownFolder();

// Whether `path` (bytes) is a folder.
bool isFolder(const QByteArray& path);

// Reads a whole file into `bytes`; 0, or the errno value of the failure (ENOENT: there is none).
int readFile(const QByteArray& path, QByteArray& bytes);

// The whole command line as sonorelo-tables takes it (`argv[0]` is the program); its exit
// status.
int runCommandLine(int argc, char** argv);

int createCommand(const QByteArray& folder);
int checkCommand(const QByteArray& folder);
int backupCommand(const QByteArray& folder);
int restoreCommand(const QByteArray& folder, const QByteArray& backup);
int exportCommand(const QByteArray& folder, const QByteArray& out);
int importCommand(const QByteArray& folder, const QByteArray& in);
int demoCommand(const QByteArray& folder);
// Imports the CDs of the music files and cue sheets below `music`; with `dryRun`, only says
// what it would import.
int importMusicCommand(const QByteArray& folder, const QByteArray& music, bool dryRun,
                       bool partial);
// Whether `name` is a listing the print command knows: cd, retiradas, musicas.
bool isListing(const QString& name);
int printCommand(const QString& listing, const QByteArray& folder, const QByteArray& output);

}  // namespace tablestool
