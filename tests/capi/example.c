/* SPDX-License-Identifier: LGPL-2.1-or-later */
/* A small program built against the installed library: translates a few
 * texts and prints what it gets, for the install test to compare. */
#include <sorelume.h>

#include <stdio.h>
#include <string.h>

static int translate(sorelume_translator *translator, const char *text, int width)
{
    sorelume_status status = sorelume_translate(translator, text, SORELUME_NUL_TERMINATED, width);
    size_t i;
    printf("width %d: status %d, %lu cells, %lu lines\n", width, (int)status,
           (unsigned long)sorelume_cell_count(translator), (unsigned long)sorelume_line_count(translator));
    if (status != SORELUME_OK)
        return 1;
    fputs(sorelume_braille(translator), stdout);
    for (i = 0; i < sorelume_diagnostic_count(translator); ++i) {
        sorelume_diagnostic d;
        sorelume_get_diagnostic(translator, i, &d);
        printf("diagnostic %d %s %lX %s %s\n", (int)d.kind, d.character, d.code, d.message, d.caption);
    }
    return 0;
}

/* The Braille of the last translation as a file on pages of 12 x 3, with
 * line ends and form feeds shown. */
static void format_pages(sorelume_translator *translator, sorelume_format format)
{
    char *file = NULL;
    size_t size = 0;
    size_t i;
    const char *braille = sorelume_braille(translator);
    sorelume_status status = sorelume_format_pages(braille, SORELUME_NUL_TERMINATED, format, 12, 3, &file, &size);
    printf("format %d: status %d, %lu bytes\n", (int)format, (int)status, (unsigned long)size);
    for (i = 0; i < size; ++i) {
        if (file[i] == '\r')
            fputs("<CR>", stdout);
        else if (file[i] == '\f')
            fputs("<FF>", stdout);
        else
            putchar(file[i]);
    }
    sorelume_free(file);
}

int main(int argc, char **argv)
{
    sorelume_tables *tables = NULL;
    sorelume_translator *translator = NULL;
    char message[256];
    if (argc != 2)
        return 2;
    printf("version %s\n", sorelume_version());
    printf("header version %d.%d.%d, the library's: %s\n", SORELUME_VERSION_MAJOR, SORELUME_VERSION_MINOR,
           SORELUME_VERSION_PATCH, strcmp(SORELUME_VERSION_STRING, sorelume_version()) == 0 ? "yes" : "no");
    printf("status 3: %s\n", sorelume_strerror(SORELUME_ERROR_INVALID_UTF8));
    printf("missing folder: status %d, %s\n", (int)sorelume_tables_open("/nonexistent", &tables, message, sizeof message),
           tables == NULL ? "no tables" : "tables");
    puts(message);
    if (sorelume_tables_open(argv[1], &tables, message, sizeof message) != SORELUME_OK) {
        puts(message);
        return 1;
    }
    if (sorelume_translator_new(tables, &translator) != SORELUME_OK)
        return 1;
    translate(translator, "点字は指で読む文字です。２０２６年", 32);
    translate(translator, "点字は指で読む文字です。２０２６年", 8);
    translate(translator, "髙い山", 20);
    translate(translator, "\xC0\xAF", 20);
    printf("width 0: status %d\n", (int)sorelume_translate(translator, "a", 1, 0));
    translate(translator, "", 20);
    translate(translator, "\xEF\xBB\xBF\xE3\x81\x82", 20); /* a byte order mark, then あ */
    /* An open quotation carries into the next text until a reset. */
    translate(translator, "\xE2\x80\x9C\xE3\x81\x82", 20);
    translate(translator, "ABC", 20);
    printf("reset: status %d\n", (int)sorelume_translator_reset(translator));
    translate(translator, "ABC", 20);
    translate(translator, "てんじの ぺーじと ふぁいる", 12);
    format_pages(translator, SORELUME_FORMAT_BRF);
    format_pages(translator, SORELUME_FORMAT_UNICODE);
    translate(translator, "漢字", 12);
    format_pages(translator, SORELUME_FORMAT_BRF);
    sorelume_translator_free(translator);
    sorelume_tables_free(tables);
    return 0;
}
