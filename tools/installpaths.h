#pragma once

#include <QString>

// Where the installation put what goes with this tool, found from the tool's own place: the
// help file and the collation extension for the stock sqlite3 shell. In the build tree they lie
// in bin/ and lib/; installed, in share/sonorelo/ and lib/sonorelo/ under the same prefix.
namespace installpaths {

// The absolute path of each, or an empty string when it is in neither place.
QString helpFile();
QString collationExtension();

}  // namespace installpaths
