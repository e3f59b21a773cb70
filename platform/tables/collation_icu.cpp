#include "collation_icu.h"

#include <unicode/ucol.h>
#include <unicode/uiter.h>

#include <cstdio>
#include <cstring>

extern "C" void* sonorelo_collator_open(void) {
    UErrorCode status = U_ZERO_ERROR;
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
    if (U_FAILURE(status)) return compareBytes(lengthA, a, lengthB, b);
    return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

extern "C" void sonorelo_collator_version(void* collator, char* out, int size) {
    if (size <= 0) return;
    UVersionInfo version = {0, 0, 0, 0};
    if (collator) ucol_getVersion(static_cast<UCollator*>(collator), version);
    std::snprintf(out, static_cast<size_t>(size), "%u.%u.%u.%u", unsigned(version[0]),
                  unsigned(version[1]), unsigned(version[2]), unsigned(version[3]));
}
