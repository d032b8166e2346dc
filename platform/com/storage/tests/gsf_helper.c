/* Writes and lists compound files through libgsf, the independent peer of the interchange tests.
 *
 *   gsf_helper write OUT MANIFEST [SECTOR]
 *                                   MANIFEST lines: "D path" (a storage) or "S path size seed"
 *                                   (a stream); "a/b" is b inside storage a; SECTOR is the
 *                                   sector size (512 unless given)
 *   gsf_helper dump IN LIST DATA    LIST gets "path<TAB>D|S<TAB>size" per element, DATA the
 *                                   stream bytes in the same order
 */
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct {
  char name[256];
  int parent, dir;
  unsigned long size, seed;
} Node;

static Node nodes[4096];
static int count = 1; /* node 0 is the root */

static unsigned char pattern(unsigned long seed, unsigned long i) {
  unsigned int x = (unsigned int)(i + 1) * 0x9E3779B1u ^ (unsigned int)seed * 0x85EBCA77u;
  return (unsigned char)((x >> 24) ^ (x >> 11));
}

static int child(int parent, const char* name, int dir) {
  for (int i = 1; i < count; ++i)
    if (nodes[i].parent == parent && strcmp(nodes[i].name, name) == 0) return i;
  if (count == 4096) exit(3);
  Node* n = &nodes[count];
  snprintf(n->name, sizeof n->name, "%s", name);
  n->parent = parent;
  n->dir = dir;
  return count++;
}

static void add(const char* path, int dir, unsigned long size, unsigned long seed) {
  char buf[1024];
  snprintf(buf, sizeof buf, "%s", path);
  int at = 0;
  char* save = NULL;
  char* part = strtok_r(buf, "/", &save);
  while (part) {
    char* next = strtok_r(NULL, "/", &save);
    at = child(at, part, next ? 1 : dir);
    part = next;
  }
  nodes[at].size = size;
  nodes[at].seed = seed;
}

static void write_children(GsfOutfile* parent, int id) {
  static unsigned char chunk[65536];
  for (int i = 1; i < count; ++i) {
    if (nodes[i].parent != id) continue;
    GsfOutput* out = gsf_outfile_new_child(parent, nodes[i].name, nodes[i].dir);
    if (!out) exit(4);
    if (nodes[i].dir) {
      write_children(GSF_OUTFILE(out), i);
    } else {
      for (unsigned long at = 0; at < nodes[i].size;) {
        unsigned long n = nodes[i].size - at < sizeof chunk ? nodes[i].size - at : sizeof chunk;
        for (unsigned long k = 0; k < n; ++k) chunk[k] = pattern(nodes[i].seed, at + k);
        if (!gsf_output_write(out, n, chunk)) exit(5);
        at += n;
      }
    }
    gsf_output_close(out);
    g_object_unref(out);
  }
}

static void dump(GsfInfile* in, const char* prefix, FILE* list, FILE* data) {
  int n = gsf_infile_num_children(in);
  for (int i = 0; i < n; ++i) {
    GsfInput* c = gsf_infile_child_by_index(in, i);
    char path[2048];
    snprintf(path, sizeof path, "%s%s", prefix, gsf_infile_name_by_index(in, i));
    if (GSF_IS_INFILE(c) && gsf_infile_num_children(GSF_INFILE(c)) >= 0) {
      fprintf(list, "%s\tD\t0\n", path);
      strcat(path, "/");
      dump(GSF_INFILE(c), path, list, data);
    } else {
      gsf_off_t size = gsf_input_size(c);
      fprintf(list, "%s\tS\t%lld\n", path, (long long)size);
      while (gsf_input_remaining(c) > 0) {
        gsf_off_t left = gsf_input_remaining(c);
        size_t k = left < 65536 ? (size_t)left : 65536;
        const guint8* p = gsf_input_read(c, k, NULL);
        if (!p) exit(6);
        fwrite(p, 1, k, data);
      }
    }
    g_object_unref(c);
  }
}

int main(int argc, char** argv) {
  GError* err = NULL;
  gsf_init();
  if ((argc == 4 || argc == 5) && strcmp(argv[1], "write") == 0) {
    FILE* m = fopen(argv[3], "r");
    if (!m) return 2;
    char line[1200], kind[4], path[1024];
    unsigned long size = 0, seed = 0;
    while (fgets(line, sizeof line, m)) {
      line[strcspn(line, "\n")] = 0;
      if (sscanf(line, "%3s %1023[^\t] %lu %lu", kind, path, &size, &seed) < 2) continue;
      if (kind[0] == 'D') add(path, 1, 0, 0);
      else add(path, 0, size, seed);
    }
    fclose(m);
    GsfOutput* file = gsf_output_stdio_new(argv[2], &err);
    if (!file) return 2;
    GsfOutfile* ole = argc == 5 ? gsf_outfile_msole_new_full(file, (guint)atoi(argv[4]), 64)
                                : gsf_outfile_msole_new(file);
    write_children(ole, 0);
    gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(ole);
    g_object_unref(file);
    return 0;
  }
  if (argc == 5 && strcmp(argv[1], "dump") == 0) {
    GsfInput* file = gsf_input_stdio_new(argv[2], &err);
    if (!file) return 2;
    GsfInfile* ole = gsf_infile_msole_new(file, &err);
    if (!ole) return 7;
    FILE* list = fopen(argv[3], "w");
    FILE* data = fopen(argv[4], "wb");
    if (!list || !data) return 2;
    dump(ole, "", list, data);
    fclose(list);
    fclose(data);
    g_object_unref(ole);
    g_object_unref(file);
    return 0;
  }
  fprintf(stderr, "usage: gsf_helper write OUT MANIFEST [SECTOR] | dump IN LIST DATA\n");
  return 1;
}
