/*
 * Connects one ICU-backed Portuguese collator to Qt strings and to SQLite, and folds texts into
 * their search form. The collator is opened once, on first use, and shared by every comparison and
 * every connection; registerCollation installs it as a collation and adds the SQL search function.
 */
#include "collation.h"

#include <sqlite3.h>

#include <vector>

#include "collation_icu.h"
#include "tableerror.h"

namespace tables {

namespace {
// A function-local static is opened once even with several threads; it may be null, which only
// registerCollation checks.
void* sharedCollator() {
    static void* collator = sonorelo_collator_open();
    return collator;
}
}  // namespace

int compareText(const char* a, int lengthA, const char* b, int lengthB) {
    return sonorelo_collator_compare(sharedCollator(), lengthA, a, lengthB, b);
}

// Converted to UTF-8 because the collator compares UTF-8 bytes.
int compareText(const QString& a, const QString& b) {
    const QByteArray ua = a.toUtf8();
    const QByteArray ub = b.toUtf8();
    return compareText(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()));
}

QString collatorVersion() {
    char text[64];
    sonorelo_collator_version(sharedCollator(), text, int(sizeof text));
    return QString::fromLatin1(text);
}

QString searchText(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // A first guess of the input size plus 16; when the result reports a larger length, the buffer
    // grows to exactly that and the text is folded again. A 100-byte text gets 116 bytes, and a
    // 130-byte result triggers one retry.
    std::vector<char> out(size_t(utf8.size()) + 16);
    int length =
        sonorelo_search_text(utf8.constData(), int(utf8.size()), 0, out.data(), int(out.size()));
    if (length > int(out.size())) {
        out.resize(size_t(length));
        length = sonorelo_search_text(utf8.constData(), int(utf8.size()), 0, out.data(),
                                      int(out.size()));
    }
    // A negative length means folding failed; Qt's case folding then ignores case but keeps
    // accents.
    if (length < 0) return text.toCaseFolded();
    return QString::fromUtf8(out.data(), length);
}

namespace {
// sonorelo_busca(text): the text's search form with the end mark, as the search structure
// stores it.
void searchTextFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    // SQL NULL gives a null pointer, folded as an empty text.
    const int length = text ? sqlite3_value_bytes(arguments[0]) : 0;
    char local[512];
    // The 1 asks for the end mark, where searchText passes 0.
    int needed = sonorelo_search_text(text, length, 1, local, int(sizeof local));
    if (needed < 0) {
        sqlite3_result_error(context, "sonorelo_busca: ICU could not fold the text", -1);
    } else if (needed <= int(sizeof local)) {
        // SQLITE_TRANSIENT makes SQLite copy the result, which the stack buffer needs.
        sqlite3_result_text(context, local, needed, SQLITE_TRANSIENT);
    } else {
        std::vector<char> large(size_t(needed) + 1);
        needed = sonorelo_search_text(text, length, 1, large.data(), int(large.size()));
        sqlite3_result_text(context, large.data(), needed, SQLITE_TRANSIENT);
    }
}
}  // namespace

void registerCollation(sqlite3* db) {
    void* collator = sharedCollator();
    if (!collator)
        throw TableError(
            QStringLiteral("a ordem alfabética do português (ICU, pt_BR) não pôde ser carregada"));
    // The shared collator is the collation's context and is given no destructor, so closing a
    // connection never frees it.
    const int rc = sqlite3_create_collation_v2(db, kCollationName, SQLITE_UTF8, collator,
                                               sonorelo_collator_compare, nullptr);
    if (rc != SQLITE_OK) throw TableError(QString::fromUtf8(sqlite3_errmsg(db)));
    // Deterministic and innocuous, so SQLite lets the view and triggers of the search structure
    // call it.
    const int fn = sqlite3_create_function_v2(
        db, kSearchFunctionName, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
        searchTextFunction, nullptr, nullptr, nullptr);
    if (fn != SQLITE_OK) throw TableError(QString::fromUtf8(sqlite3_errmsg(db)));
}

}  // namespace tables
