/* The reference reader: Debian's libinih finding the three keys of one section. */
#include <ini.h>
#include <stdio.h>
#include <string.h>

/* The section sought and its three values, each an empty string until the handler fills it. */
struct found {
  const char* section;
  char titel[256], locatie[256], folder[256];
};

static int handler(void* user, const char* section, const char* name, const char* value) {
  struct found* f = user;
  if (strcmp(section, f->section) != 0) return 1;
  char* field = strcmp(name, "titel") == 0     ? f->titel
                : strcmp(name, "locatie") == 0 ? f->locatie
                : strcmp(name, "folder") == 0  ? f->folder
                                               : NULL;
  /* The first non-empty value of a key wins, so later duplicates change nothing. A value longer
     than 255 bytes is cut to leave room for the NUL. */
  if (field && !*field) snprintf(field, 256, "%s", value);
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  struct found f = {argv[2], "", "", ""};
  ini_parse(argv[1], handler, &f);
  return f.titel[0] && f.locatie[0] && f.folder[0] ? 0 : 1;
}
