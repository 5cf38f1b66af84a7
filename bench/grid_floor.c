/* The floor for writing a grid's inputs: the files grid writes for
 * T=1:1000:1 P=1:1000:1 (the template "TITLE cooler T={T} P={P}"), in the
 * folders it writes them to (FOLDER/0000/, FOLDER/0001/..., 1000 inputs
 * each), each written once under its own name, and the case file, with
 * THREADS threads each taking a folder at a time.
 * Usage: grid_floor FOLDER CASES THREADS [aside]
 * With "aside" each input is written under another name and renamed into
 * place, as grid does, so that a grid stopped part way leaves none half
 * written. */
#include <fcntl.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static const char* folder;
static long cases, folders;
static int aside;
static atomic_long next_folder;

static void write_input(const char* path, const char* text) {
  char temp[4200];
  const char* name = path;
  if (aside) {
    snprintf(temp, sizeof temp, "%s.aside", path);
    name = temp;
  }
  const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  const size_t length = strlen(text);
  if (fd < 0 || write(fd, text, length) != (ssize_t)length || close(fd) != 0) exit(1);
  if (aside && rename(temp, path) != 0) exit(1);
}

static void* writer(void* unused) {
  (void)unused;
  char path[4096], text[256];
  for (long f; (f = atomic_fetch_add(&next_folder, 1)) < folders;) {
    snprintf(path, sizeof path, "%s/%04ld", folder, f);
    if (mkdir(path, 0777) != 0) exit(1);
    for (long k = f * 1000; k < cases && k < (f + 1) * 1000; ++k) {
      snprintf(path, sizeof path, "%s/%04ld/t_%07ld.inp", folder, f, k + 1);
      snprintf(text, sizeof text, "TITLE cooler T=%ld P=%ld\n", k / 1000 + 1, k % 1000 + 1);
      write_input(path, text);
    }
  }
  return NULL;
}

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  folder = argv[1];
  cases = atol(argv[2]);
  const int threads = atoi(argv[3]);
  aside = argc > 4 && strcmp(argv[4], "aside") == 0;
  folders = (cases + 999) / 1000;
  if (mkdir(folder, 0777) != 0) return 1;
  pthread_t* ids = calloc((size_t)threads, sizeof *ids);
  for (int i = 1; i < threads; ++i) pthread_create(&ids[i], NULL, writer, NULL);
  writer(NULL);
  for (int i = 1; i < threads; ++i) pthread_join(ids[i], NULL);
  char path[4096];
  snprintf(path, sizeof path, "%s.txt", folder);
  FILE* out = fopen(path, "w");
  if (!out) return 1;
  for (long k = 0; k < cases; ++k) {
    if (k % 1000 == 0) fprintf(out, k ? "cd ../%04ld\n" : "cd cases/%04ld\n", k / 1000);
    fprintf(out, "param T=%ld P=%ld\nkorva t_%07ld /batch\n", k / 1000 + 1, k % 1000 + 1, k + 1);
  }
  return fclose(out) == 0 ? 0 : 1;
}
