#pragma once

#include <QDate>
#include <QStringList>
#include <vector>

// A small collection of Brazilian music to try the program on: 40 artists, 250 CDs, 3,000
// songs and 12 loans, four of them past their return date. Every name is invented. The same
// collection each time but for the loans' dates, which follow `today`.
namespace democollection {

inline constexpr int kArtists = 40;
inline constexpr int kCds = 250;
inline constexpr int kSongs = 3000;
inline constexpr int kLoans = 12;
inline constexpr int kLate = 4;

// Each table's records, each record its fields' values in catalogue order as they are stored
// (dates AAAA-MM-DD).
struct Records {
    std::vector<QStringList> artists, cds, loans, songs;
};

Records make(const QDate& today);

}  // namespace democollection
