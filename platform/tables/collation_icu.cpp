/*
 * Wraps ICU behind opaque `void*` C functions for a Brazilian Portuguese collator at secondary
 * strength, and turns UTF-8 text into a search form. A caller opens a handle, passes it to the
 * compare and version functions, and closes it once. The search form has a byte-level fast path
 * for pure ASCII input. Other input goes through ICU: UTF-8 to UTF-16, canonical decomposition,
 * removal of non-spacing marks and controls, case folding, and back to UTF-8. Both paths return
 * the length the whole result needs, so a caller whose buffer was too small can retry with that
 * size.
 */
#include "collation_icu.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/uiter.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <cstring>
#include <vector>

extern "C" void* sonorelo_collator_open(void) {
    UErrorCode status = U_ZERO_ERROR;
    // ICU may fall back to a parent or root locale and report only a warning, which `U_FAILURE`
    // does not count, so a handle is still returned in that case.
    UCollator* collator = ucol_open("pt_BR", &status);
    if (U_FAILURE(status)) return nullptr;
    // Secondary strength: base letters and accents count, letter case does not.
    ucol_setStrength(collator, UCOL_SECONDARY);
    return collator;
}

extern "C" void sonorelo_collator_close(void* collator) {
    if (collator) ucol_close(static_cast<UCollator*>(collator));
}

namespace {
// UTF-8 bytes compare in code-point order.
int compareBytes(int lengthA, const void* a, int lengthB, const void* b) {
    const int common = lengthA < lengthB ? lengthA : lengthB;
    // The `common > 0` test keeps `memcmp` from being handed zero-length, possibly null, pointers.
    // For "ab" against "abc", common is 2, the bytes are equal, and the shorter text sorts first,
    // giving -1.
    const int bytes = common > 0 ? std::memcmp(a, b, static_cast<size_t>(common)) : 0;
    if (bytes != 0) return bytes < 0 ? -1 : 1;
    return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}
}  // namespace

extern "C" int sonorelo_collator_compare(void* collator, int lengthA, const void* a, int lengthB,
                                         const void* b) {
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult result =
        ucol_strcollUTF8(static_cast<UCollator*>(collator), static_cast<const char*>(a), lengthA,
                         static_cast<const char*>(b), lengthB, &status);
    // Falling back to byte order keeps the result a total order even when ICU cannot compare.
    if (U_FAILURE(status)) return compareBytes(lengthA, a, lengthB, b);
    // Maps ICU's result onto SQLite's negative, zero or positive convention.
    return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

extern "C" void sonorelo_collator_version(void* collator, char* out, int size) {
    // With no room at all, nothing is written, not even the terminator.
    if (size <= 0) return;
    UVersionInfo version = {0, 0, 0, 0};
    if (collator) ucol_getVersion(static_cast<UCollator*>(collator), version);
    std::snprintf(out, static_cast<size_t>(size), "%u.%u.%u.%u", unsigned(version[0]),
                  unsigned(version[1]), unsigned(version[2]), unsigned(version[3]));
}

namespace {
int copyOut(const char* text, int length, char* out, int capacity) {
    // Copies only when the whole result fits, otherwise leaving `out` untouched; the returned
    // length tells the caller how much to allocate.
    if (length <= capacity && length > 0) std::memcpy(out, text, static_cast<size_t>(length));
    return length;
}
}  // namespace

extern "C" int sonorelo_search_text(const char* utf8, int length, int endMark, char* out,
                                    int capacity) {
    // Plain ASCII, by far the commonest text, needs no ICU: lower case, controls left out.
    bool ascii = true;
    // The scan stops at the first byte of 0x80 or above, so "Ação" takes the ICU path.
    for (int i = 0; i < length && ascii; ++i) ascii = static_cast<unsigned char>(utf8[i]) < 0x80;
    if (ascii) {
        int written = 0;
        for (int i = 0; i < length; ++i) {
            char c = utf8[i];
            // Drops C0 controls and DEL, matching the control-character removal on the ICU path.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) continue;
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            // Counting goes on past `capacity`: with capacity 3, "ABCD" writes "abc" and returns
            // 4.
            if (written < capacity) out[written] = c;
            ++written;
        }
        if (endMark) {
            if (written < capacity) out[written] = '\x01';
            ++written;
        }
        return written;
    }

    UErrorCode status = U_ZERO_ERROR;
    int32_t units = 0;
    // Preflight with no buffer only measures the UTF-16 length; an overflow status is the expected
    // outcome here, and invalid bytes become U+FFFD.
    u_strFromUTF8WithSub(nullptr, 0, &units, utf8, length, 0xFFFD, nullptr, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return -1;
    status = U_ZERO_ERROR;
    // The extra unit leaves room for the terminator, so the second call does not end with a
    // not-terminated warning.
    std::vector<UChar> text(static_cast<size_t>(units) + 1);
    u_strFromUTF8WithSub(text.data(), units + 1, nullptr, utf8, length, 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) return -1;

    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    if (U_FAILURE(status)) return -1;
    // Decomposition can lengthen text; a buffer that is still too small makes `unorm2_normalize`
    // fail, and the function returns -1.
    std::vector<UChar> decomposed(static_cast<size_t>(units) * 4 + 8);
    const int32_t decomposedLength = unorm2_normalize(nfd, text.data(), units, decomposed.data(),
                                                      int32_t(decomposed.size()), &status);
    if (U_FAILURE(status)) return -1;

    // The marks and controls out, code point by code point.
    std::vector<UChar> bare;
    bare.reserve(static_cast<size_t>(decomposedLength) + 1);
    for (int32_t i = 0; i < decomposedLength;) {
        UChar32 c;
        // Steps over one or two units, joining surrogate pairs so that `u_charType` sees whole
        // code points.
        U16_NEXT(decomposed.data(), i, decomposedLength, c);
        const int8_t type = u_charType(c);
        if (type == U_NON_SPACING_MARK || type == U_CONTROL_CHAR) continue;
        if (U_IS_BMP(c)) {
            bare.push_back(static_cast<UChar>(c));
        } else {
            // Supplementary code points are split back into their surrogate pair.
            bare.push_back(U16_LEAD(c));
            bare.push_back(U16_TRAIL(c));
        }
    }

    // Case folding can expand a character into several, hence the headroom.
    std::vector<UChar> folded(bare.size() * 3 + 8);
    const int32_t foldedLength = u_strFoldCase(folded.data(), int32_t(folded.size()), bare.data(),
                                               int32_t(bare.size()), U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status)) return -1;
    // The mark sits straight after the folded text and is counted in `finalLength`, so it is
    // encoded with the rest.
    if (endMark) folded[static_cast<size_t>(foldedLength)] = 0x0001;
    const int32_t finalLength = foldedLength + (endMark ? 1 : 0);

    int32_t bytes = 0;
    // A second preflight measures the UTF-8 byte count before the real conversion.
    u_strToUTF8(nullptr, 0, &bytes, folded.data(), finalLength, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return -1;
    status = U_ZERO_ERROR;
    std::vector<char> encoded(static_cast<size_t>(bytes) + 1);
    u_strToUTF8(encoded.data(), bytes + 1, nullptr, folded.data(), finalLength, &status);
    if (U_FAILURE(status)) return -1;
    return copyOut(encoded.data(), bytes, out, capacity);
}
