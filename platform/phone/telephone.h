#pragma once

#include <QString>

// A telephone as a person typed it, read as a number by libphonenumber (Google's library, which
// phone apps use), Brazil being the country of a number written without one: a country code
// given ("+1 …", "+351 …", or 55 before a Brazilian area code) is kept, the trunk 0 and a
// carrier's code ("0 21 11 …", "(011) …", "0xx11 …") are dropped, and an extension (", ramal
// 12", "r. 12", "#1", "x12", "ext. 12") is set apart from the number. Only this piece includes
// the library.
namespace phone {

// Why a text gives no number that can be called.
enum class Problem {
    None,
    Empty,           // nothing but blanks
    NoDigits,        // "sem telefone"
    Letters,         // letters besides an extension's word: "11 9876-ABCD"
    TooShort,        // "0", "190"
    TooLong,         // more digits than any number of its country has
    NoAreaCode,      // a Brazilian number of 8 or 9 digits: "3456-7890"
    NoNinthDigit,    // a Brazilian mobile written with 8 digits, as before 2016: "(11) 8765-4321"
    UnknownCountry,  // "+999 …": no country has this code
    NotValid,        // of a possible length, but no number of its country has this form
};

struct Number {
    Problem problem = Problem::None;
    QString e164;           // "+5511987654321"; empty unless problem is None
    QString international;  // "+55 11 98765-4321"; empty unless problem is None
    QString extension;      // "12" for ", ramal 12"; never part of the two above
};

// The region of a number written without a country code.
inline constexpr char kDefaultRegion[] = "BR";

// Reads `typed`. Letters other than an extension's word and the "xx" of "0xx11" make it no
// number: libphonenumber would read them as the letters of a telephone's keypad, and a typing
// mistake would then call a stranger.
Number parse(const QString& typed);

}  // namespace phone
