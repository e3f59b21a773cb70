#pragma once

// The ICU side of the collation, free of SQLite, shared by the engine and the loadable extension.
extern "C" {
// Opens a pt_BR collator at secondary strength; returns an opaque handle or null.
void* sonorelo_collator_open(void);
void sonorelo_collator_close(void* collator);
// The comparison callback in the shape that sqlite3_create_collation_v2 expects. It is a total
// order: where ICU reports an error the two texts compare by code point (their UTF-8 bytes).
int sonorelo_collator_compare(void* collator, int lengthA, const void* a, int lengthB,
                              const void* b);
// Writes the collator's version ("153.112.32.8": rules, UCA and ICU build together) into `out`,
// always NUL-terminated; an index built under one version may be mis-ordered under another.
void sonorelo_collator_version(void* collator, char* out, int size);
}

extern "C" {
// The search form of a UTF-8 text: letter case folded and accents dropped ("Ação" → "acao",
// "Ñ" → "n": decomposed, the non-spacing marks removed, then case-folded), control characters
// removed, and, when `endMark` is set, the end mark U+0001 appended, so that a text's last two
// characters still begin a trigram. Writes at most `capacity` bytes to `out` (not
// NUL-terminated) and returns the length the whole result needs; -1 when ICU fails.
int sonorelo_search_text(const char* utf8, int length, int endMark, char* out, int capacity);
}
