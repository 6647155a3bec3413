/* SPDX-License-Identifier: LGPL-2.1-or-later */
/* sorelume.h: Japanese text to Japanese Braille (kana, digits and letters
 * in Japanese Braille, kanji as 8-dot Kantenji).
 *
 *   sorelume_tables *tables;
 *   char message[256];
 *   if (sorelume_tables_open(folder, &tables, message, sizeof message) != SORELUME_OK)
 *       ... message says which data file is missing ...
 *   sorelume_translator *translator;
 *   sorelume_translator_new(tables, &translator);
 *   sorelume_translate(translator, "点字です。", SORELUME_NUL_TERMINATED, 32);
 *   puts(sorelume_braille(translator));  (one line of Unicode Braille per line)
 *   sorelume_translator_free(translator);
 *   sorelume_tables_free(tables);
 *
 * Two Braille systems: Kantenji (the default of sorelume_translator_new:
 * kana Braille with kanji as 8-dot Kantenji, character by character) and
 * standard 6-dot kana Braille (sorelume_translator_new_system with
 * SORELUME_SYSTEM_KANA: kanji read with MeCab, words spaced, kana in Braille
 * kana spelling; sorelume_spelling and sorelume_cell_sources say what the
 * cells were written from).
 *
 * Tables are read once and never change: one set may serve any number of
 * translators, on any number of threads. A translator carries the state of
 * Japanese Braille from one text to the next (capitals, quotations,
 * passages); use one translator per thread. There is no global state.
 *
 * Text is UTF-8. Printable ASCII is read as text (as its full-width form),
 * not as cells typed in hexadecimal or commands. A text that is not valid
 * UTF-8 (an overlong form, a surrogate, a value past U+10FFFF, a cut
 * character, a stray byte) is refused with SORELUME_ERROR_INVALID_UTF8 and
 * nothing is translated. A character that Japanese Braille tables do not
 * know (outside code page 932) is translated as "〓" and reported as a
 * diagnostic. An empty text gives no cells and no lines, and a byte order
 * mark at the start of a text is dropped, as sorelume-cli does.
 *
 * Every function returns a status or a value; none of them throws, exits or
 * prints. Results stay valid until the next sorelume_translate on the same
 * translator, or until it is freed. */
#ifndef SORELUME_H
#define SORELUME_H

#include <stddef.h>

#include "sorelume_version.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(SORELUME_BUILDING) && defined(__GNUC__)
#define SORELUME_API __attribute__((visibility("default")))
#else
#define SORELUME_API
#endif

typedef enum sorelume_status {
    SORELUME_OK = 0,
    SORELUME_ERROR_ARGUMENT = 1,     /* a null pointer, a width below 1, an index out of range */
    SORELUME_ERROR_DATA = 2,         /* a data file is missing or cannot be read */
    SORELUME_ERROR_INVALID_UTF8 = 3, /* the text is not valid UTF-8 */
    SORELUME_ERROR_MEMORY = 4,       /* out of memory */
    SORELUME_ERROR_SYSTEM = 5,       /* the system lacks what the library needs (iconv's CP932), or another
                                        unexpected failure */
    SORELUME_ERROR_DICTIONARY = 6,   /* the kana system's MeCab dictionary is missing or cannot be read
                                        (Debian package open-jtalk-mecab-naist-jdic) */
    SORELUME_ERROR_FORMAT = 7        /* the Braille does not fit the file format or page */
} sorelume_status;

typedef enum sorelume_system {
    SORELUME_SYSTEM_KANTENJI = 0, /* kana Braille, kanji as 8-dot Kantenji */
    SORELUME_SYSTEM_KANA = 1      /* standard 6-dot kana Braille with word spacing */
} sorelume_system;

/* Pass as length for a zero-terminated text. */
#define SORELUME_NUL_TERMINATED ((size_t)-1)

typedef struct sorelume_tables sorelume_tables;
typedef struct sorelume_translator sorelume_translator;

/* One Braille cell. dots: bit 6 dot 1, bit 5 dot 2, bit 4 dot 3, bit 2
 * dot 4, bit 1 dot 5, bit 0 dot 6; bits 7 and 3 are the upper row of an
 * 8-dot cell (0x98 marks the end of the text, 0x8C a page end). kind: how
 * the cell ties to its neighbours ('T' to the next, 'H' to the previous,
 * others free). code: the Shift-JIS character the cell renders, or a
 * two-letter name for a cell that renders none ("*k" katakana, "*n" numeric
 * indicator, ...). */
typedef struct sorelume_cell {
    unsigned char dots;
    char kind;
    char code[2];
} sorelume_cell;

typedef enum sorelume_diagnostic_kind {
    SORELUME_UNKNOWN_CHARACTER = 1, /* no Braille for it in the tables */
    SORELUME_NOT_IN_CODE_PAGE = 2   /* outside code page 932: translated as "〓" */
} sorelume_diagnostic_kind;

typedef struct sorelume_diagnostic {
    sorelume_diagnostic_kind kind;
    char character[8];   /* the character, UTF-8, zero-terminated */
    unsigned long code;  /* Shift-JIS code, or the Unicode code point */
    char message[40];    /* UTF-8, e.g. "FBFC" or "U+1F600" */
    char caption[40];    /* UTF-8, e.g. "外字変換エラー" for SORELUME_UNKNOWN_CHARACTER (a message box in the
                            window); empty for SORELUME_NOT_IN_CODE_PAGE (a notice, without a caption in
                            every door) */
} sorelume_diagnostic;

/* The library version, "MAJOR.MINOR.PATCH", of the library loaded at run
 * time; SORELUME_VERSION_MAJOR, _MINOR and _PATCH (sorelume_version.h) are
 * those of the header compiled against. */
SORELUME_API const char *sorelume_version(void);

/* What a status means, in English (a static string, never NULL). */
SORELUME_API const char *sorelume_strerror(sorelume_status status);

/* Reads KIGOU1.DIC, KIGOU2.DIC and kanjcodg.tbl from folder. On failure
 * *tables is NULL and, when message is not NULL, the reason (UTF-8) is
 * written into message (cut to message_size bytes, zero-terminated). */
SORELUME_API sorelume_status sorelume_tables_open(const char *folder, sorelume_tables **tables, char *message,
                                                  size_t message_size);
SORELUME_API void sorelume_tables_free(sorelume_tables *tables);

/* The tables must outlive the translator. A translator of
 * sorelume_translator_new writes Kantenji. */
SORELUME_API sorelume_status sorelume_translator_new(const sorelume_tables *tables, sorelume_translator **translator);

/* A translator of the Braille system chosen. For SORELUME_SYSTEM_KANA the
 * MeCab dictionary is opened with the first such translator of the tables
 * (mapped, not copied, and shared by every kana translator of the tables,
 * on any thread), with the user dictionary
 * $XDG_CONFIG_HOME/sorelume/user-dictionary.txt (~/.config/...) when it
 * exists. When the dictionary is missing or cannot be read, *translator is
 * NULL, the status is SORELUME_ERROR_DICTIONARY and, when message is not
 * NULL, the reason naming the Debian package to install is written into
 * message (UTF-8, cut to message_size bytes, zero-terminated). The cells
 * of the kana system are 6-dot cells in the dot byte above (bits 7 and 3
 * clear); sorelume_braille draws them with dot 1 as U+2801. */
SORELUME_API sorelume_status sorelume_translator_new_system(const sorelume_tables *tables, sorelume_system system,
                                                            sorelume_translator **translator, char *message,
                                                            size_t message_size);

/* A kana translator (SORELUME_SYSTEM_KANA) with the user dictionary at the
 * path user_dictionary: a UTF-8 text file of lines
 * "word<TAB>Braille kana spelling[<TAB>part of speech]" whose words are
 * read as the file spells them. NULL takes the default user dictionary, as
 * sorelume_translator_new_system does. The translator keeps its own copy
 * of the dictionary (the MeCab dictionary is mapped, not copied). A line
 * the translator cannot use is skipped and reported, the rest is used: a
 * file that cannot be read or is no regular file (a FIFO is not waited on)
 * is one problem of line 0, and the translator is still made (SORELUME_OK). Errors as for sorelume_translator_new_system. */
SORELUME_API sorelume_status sorelume_translator_new_kana(const sorelume_tables *tables, const char *user_dictionary,
                                                          sorelume_translator **translator, char *message,
                                                          size_t message_size);

/* The problems of the user dictionary of a translator made by
 * sorelume_translator_new_kana, in the order of the file (none for the
 * other translators): each one's line (from 1; 0 when the file cannot be
 * read) and reason (UTF-8, valid as long as the translator). */
SORELUME_API size_t sorelume_user_dictionary_problem_count(const sorelume_translator *translator);
SORELUME_API sorelume_status sorelume_get_user_dictionary_problem(const sorelume_translator *translator, size_t index,
                                                                  size_t *line, const char **reason);
SORELUME_API void sorelume_translator_free(sorelume_translator *translator);

/* Forgets the state carried from one text to the next (capitals,
 * quotations, passages), as a new translator starts; the results of the
 * last translation stay. */
SORELUME_API sorelume_status sorelume_translator_reset(sorelume_translator *translator);

/* Translates text (length bytes, or SORELUME_NUL_TERMINATED) as one line,
 * whole (there is no cell limit; a text of up to 1 GiB, a longer one, or one
 * whose Braille passes 2^31 - 3 cells, gives SORELUME_ERROR_MEMORY; nothing
 * is cut. The results take some 13 bytes per byte of text,
 * so convert a long document a line at a time), and breaks it into Braille lines
 * of width cells (1 or more). A zero byte or carriage return inside the
 * text is read as a blank, as is any other control character but the tab;
 * a line feed makes no cell. */
SORELUME_API sorelume_status sorelume_translate(sorelume_translator *translator, const char *text, size_t length,
                                                int width);

/* The cells of the last translation, before line breaking. */
SORELUME_API size_t sorelume_cell_count(const sorelume_translator *translator);
SORELUME_API const sorelume_cell *sorelume_cells(const sorelume_translator *translator);

/* For each cell of sorelume_cells, the byte offset in the text of the
 * character the cell comes from (a blank between words: the word after
 * it; the end of text cell: the length of the text), for moving a cursor
 * to the character under a routing key. NULL for a Kantenji translator,
 * which keeps no positions. */
SORELUME_API const size_t *sorelume_cell_sources(const sorelume_translator *translator);

/* The Braille kana spelling the kana system wrote the last translation
 * from (UTF-8: katakana, a space between words, digits and Latin letters
 * as written); "" for a Kantenji translator. */
SORELUME_API const char *sorelume_spelling(const sorelume_translator *translator);

/* The Braille lines of the last translation. */
SORELUME_API size_t sorelume_line_count(const sorelume_translator *translator);
SORELUME_API sorelume_status sorelume_line(const sorelume_translator *translator, size_t index,
                                           const sorelume_cell **cells, size_t *count);

/* The Braille lines as Unicode Braille (U+2800..U+28FF), UTF-8, each
 * followed by a line feed; the end of text cell is not drawn. */
SORELUME_API const char *sorelume_braille(const sorelume_translator *translator);

/* What the last translation reports: characters outside code page 932,
 * then characters without Braille, each in the order of the text. */
SORELUME_API size_t sorelume_diagnostic_count(const sorelume_translator *translator);
SORELUME_API sorelume_status sorelume_get_diagnostic(const sorelume_translator *translator, size_t index,
                                                     sorelume_diagnostic *diagnostic);

/* Braille files. */
typedef enum sorelume_format {
    SORELUME_FORMAT_UNICODE = 0, /* Unicode Braille, UTF-8, LF line ends, form feeds between pages */
    SORELUME_FORMAT_BRF = 1,     /* ASCII Braille: 6-dot cells, CR LF line ends, form feeds */
    SORELUME_FORMAT_BES = 2      /* BES: 6-dot cells, a header, pages filled to their length */
} sorelume_format;

/* Lays out Braille lines in a file format, on pages of columns x lines
 * (12..100 cells, 3..100 lines; columns and lines 0: no pages, except for
 * BES, whose pages are 32x18 then). braille is Unicode Braille text as
 * sorelume_braille gives it: each line ended by a line feed, a form feed in
 * front of a line that begins a new page. Every page begins with its page
 * number in Braille at the right end of its first line. On success *file
 * points to the file's bytes (*size of them, followed by a zero byte not
 * counted), allocated for the caller, who frees them with sorelume_free.
 * SORELUME_ERROR_FORMAT: a cell with 8 dots for BRF or BES, or a line wider
 * than the page; SORELUME_ERROR_ARGUMENT: a null pointer, an unknown format,
 * a page size out of range, or text that is not Unicode Braille. */
SORELUME_API sorelume_status sorelume_format_pages(const char *braille, size_t length, sorelume_format format,
                                                   int columns, int lines, char **file, size_t *size);
SORELUME_API void sorelume_free(void *memory);

#ifdef __cplusplus
}
#endif

#endif /* SORELUME_H */
