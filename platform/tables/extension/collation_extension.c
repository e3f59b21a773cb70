/* The project's collation as a loadable SQLite extension, so that the stock sqlite3 shell can
 * ".load" it and then query, change and check the table files. */
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

void* sonorelo_collator_open(void);
void sonorelo_collator_close(void* collator);
int sonorelo_collator_compare(void* collator, int lengthA, const void* a, int lengthB, const void* b);
int sonorelo_search_text(const char* utf8, int length, int endMark, char* out, int capacity);

/* sonorelo_busca(text): the text's search form, which the search structure's view and triggers
 * call; without it the shell can read and check the files but not write to a searched table. */
static void search_text(sqlite3_context* context, int count, sqlite3_value** arguments) {
    const char* text = (const char*)sqlite3_value_text(arguments[0]);
    const int length = text ? sqlite3_value_bytes(arguments[0]) : 0;
    char local[512];
    int needed = sonorelo_search_text(text, length, 1, local, (int)sizeof local);
    (void)count;
    if (needed < 0) {
        sqlite3_result_error(context, "sonorelo_busca: ICU could not fold the text", -1);
    } else if (needed <= (int)sizeof local) {
        sqlite3_result_text(context, local, needed, SQLITE_TRANSIENT);
    } else {
        char* large = sqlite3_malloc(needed + 1);
        if (!large) {
            sqlite3_result_error_nomem(context);
            return;
        }
        needed = sonorelo_search_text(text, length, 1, large, needed + 1);
        sqlite3_result_text(context, large, needed, sqlite3_free);
    }
}

static int register_collation(sqlite3* db, char** error, const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    void* collator = sonorelo_collator_open();
    if (!collator) {
        *error = sqlite3_mprintf("the ICU collator for pt_BR could not be opened");
        return SQLITE_ERROR;
    }
    int rc = sqlite3_create_collation_v2(db, "PTBR", SQLITE_UTF8, collator,
                                         sonorelo_collator_compare, sonorelo_collator_close);
    if (rc != SQLITE_OK) return rc;
    return sqlite3_create_function_v2(db, "sonorelo_busca", 1,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, 0,
                                      search_text, 0, 0, 0);
}

#ifdef _WIN32
__declspec(dllexport)
#endif
int sqlite3_extension_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
    return register_collation(db, error, api);
}

int sqlite3_sonorelocollation_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
    return register_collation(db, error, api);
}
