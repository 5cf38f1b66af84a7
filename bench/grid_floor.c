/* The floor for writing a study: the inputs ksweep writes, in the folders
 * it writes them to, each written once under its own name, with THREADS
 * threads each taking a folder of 1000 inputs at a time; then the case
 * file, of the lines each thread made beside the inputs of its folders.
 *   grid    the inputs of T=1:1000:1 P=1:1000:1 (the template
 *           "TITLE cooler T={T} P={P}") in FOLDER/0000/, FOLDER/0001/...,
 *           and the case file FOLDER.txt
 *   sample  the inputs of sobol over x1=0:1 x2=-3.14159:3.14159 x3=1:100/log
 *           x4=1:10/int x5=water,oil,steam x6=0:1e-3 (the template
 *           "x1={x1}" ... "x6={x6}", a line each), the first 1000 in FOLDER
 *           itself (made before) and the later ones in FOLDER/0001/...,
 *           and the case file FOLDER/study.txt, with the same values,
 *           each in the fewest of 15, 16 or 17 digits that reads back
 *           (sample may print fewer, or a shorter exponent form)
 * Usage: grid_floor grid|sample FOLDER CASES THREADS [aside]
 * With "aside" each input is written under another name and renamed into
 * place, as ksweep does, so that a study stopped part way leaves none half
 * written. */
#include <fcntl.h>
#include <math.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static const char* folder;
static long cases, folders;
static int aside, sample;
static atomic_long next_folder;

/* The Sobol sequence in six dimensions (Joe and Kuo's first direction
 * numbers), by its Gray code, from its second point on as sample takes it. */
static uint32_t directions[6][32];

static void sobol_directions(void) {
  static const struct {
    int degree;
    unsigned a;
    unsigned m[4];
  } table[5] = {{1, 0, {1}}, {2, 1, {1, 3}}, {3, 1, {1, 3, 1}}, {3, 2, {1, 1, 1}}, {4, 1, {1, 1, 3, 3}}};
  for (int b = 0; b < 32; ++b) directions[0][b] = 1u << (31 - b);
  for (int d = 1; d < 6; ++d) {
    const int s = table[d - 1].degree;
    uint32_t m[32];
    for (int i = 0; i < s; ++i) m[i] = table[d - 1].m[i];
    for (int i = s; i < 32; ++i) {
      m[i] = m[i - s] ^ (m[i - s] << s);
      for (int k = 1; k < s; ++k)
        if ((table[d - 1].a >> (s - 1 - k)) & 1) m[i] ^= m[i - k] << k;
    }
    for (int b = 0; b < 32; ++b) directions[d][b] = m[b] << (31 - b);
  }
}

static void sobol_point(long k, double u[6]) {
  const uint32_t gray = (uint32_t)(k + 1) ^ ((uint32_t)(k + 1) >> 1);
  for (int d = 0; d < 6; ++d) {
    uint32_t x = 0;
    for (int b = 0; b < 32; ++b)
      if (gray >> b & 1) x ^= directions[d][b];
    u[d] = x * 0x1p-32;
  }
}

/* As std::lerp for t from 0 to 1. */
static double lerp(double a, double b, double t) {
  if ((a <= 0 && b >= 0) || (a >= 0 && b <= 0)) return t * b + (1 - t) * a;
  if (t == 1) return b;
  const double x = a + t * (b - a);
  return b > a ? (x > b ? b : x) : (x < b ? b : x);
}

/* x in the fewest of 15, 16 or 17 digits that reads back as x. */
static const char* number(double x, char* text) {
  for (int digits = 15; digits < 17; ++digits) {
    snprintf(text, 32, "%.*g", digits, x);
    if (strtod(text, NULL) == x) return text;
  }
  snprintf(text, 32, "%.17g", x);
  return text;
}

/* The input of case k, and its param words. */
static void case_text(long k, char* text, size_t size, char* params, size_t params_size) {
  if (!sample) {
    snprintf(text, size, "TITLE cooler T=%ld P=%ld\n", k / 1000 + 1, k % 1000 + 1);
    snprintf(params, params_size, "T=%ld P=%ld", k / 1000 + 1, k % 1000 + 1);
    return;
  }
  static const char* const fluids[] = {"water", "oil", "steam"};
  double u[6];
  sobol_point(k, u);
  const double x3 = u[2] <= 0 ? 1 : u[2] >= 1 ? 100 : exp(lerp(log(1), log(100), u[2]));
  const long x4 = 1 + (long)floor(u[3] * 10);
  const long x5 = (long)(u[4] * 3);
  char x[4][32];
  snprintf(params, params_size, "x1=%s x2=%s x3=%s x4=%ld x5=%s x6=%s", number(lerp(0, 1, u[0]), x[0]),
           number(lerp(-3.14159, 3.14159, u[1]), x[1]), number(x3, x[2]), x4 > 10 ? 10 : x4, fluids[x5 > 2 ? 2 : x5],
           number(lerp(0, 1e-3, u[5]), x[3]));
  size_t at = 0;
  for (const char* p = params; *p && at + 2 < size; ++p) text[at++] = *p == ' ' ? '\n' : *p;
  text[at++] = '\n';
  text[at] = 0;
}

/* The folder of the inputs from case f * 1000 on. */
static void folder_of(long f, char* path, size_t size) {
  if (sample && f == 0) snprintf(path, size, "%s", folder);
  else snprintf(path, size, "%s/%04ld", folder, f);
}

static void write_input(const char* path, const char* text) {
  char temp[4300];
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

/* The case file's lines of each folder's cases, made by the thread that
 * writes their inputs: each value is formatted once. */
static char** chunks;

static void* writer(void* unused) {
  (void)unused;
  char dir[4096], path[4200], text[512], params[512];
  for (long f; (f = atomic_fetch_add(&next_folder, 1)) < folders;) {
    folder_of(f, dir, sizeof dir);
    if (!(sample && f == 0) && mkdir(dir, 0777) != 0) exit(1);
    size_t size = 1 << 17, used = 0;
    char* chunk = malloc(size);
    if (!chunk) exit(1);
    if (f > 0 || !sample)
      used += sprintf(chunk, f > (sample ? 1 : 0) ? "cd ../%04ld\n" : sample ? "cd %04ld\n" : "cd cases/%04ld\n", f);
    for (long k = f * 1000; k < cases && k < (f + 1) * 1000; ++k) {
      if (sample) snprintf(path, sizeof path, "%s/t_%03ld.inp", dir, k + 1);
      else snprintf(path, sizeof path, "%s/t_%07ld.inp", dir, k + 1);
      case_text(k, text, sizeof text, params, sizeof params);
      write_input(path, text);
      if (size - used < 1024 && !(chunk = realloc(chunk, size *= 2))) exit(1);
      used += sprintf(chunk + used, sample ? "param %s\nkorva t_%03ld\n" : "param %s\nkorva t_%07ld /batch\n", params, k + 1);
    }
    chunks[f] = chunk;
  }
  return NULL;
}

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  sample = strcmp(argv[1], "sample") == 0;
  folder = argv[2];
  cases = atol(argv[3]);
  const int threads = atoi(argv[4]);
  aside = argc > 5 && strcmp(argv[5], "aside") == 0;
  folders = (cases + 999) / 1000;
  sobol_directions();
  if (!sample && mkdir(folder, 0777) != 0) return 1;
  chunks = calloc((size_t)folders, sizeof *chunks);
  pthread_t* ids = calloc((size_t)threads, sizeof *ids);
  for (int i = 1; i < threads; ++i) pthread_create(&ids[i], NULL, writer, NULL);
  writer(NULL);
  for (int i = 1; i < threads; ++i) pthread_join(ids[i], NULL);
  char path[4096];
  snprintf(path, sizeof path, sample ? "%s/study.txt" : "%s.txt", folder);
  FILE* out = fopen(path, "w");
  if (!out) return 1;
  if (sample)
    fprintf(out, "# design sobol n=%ld seed=0 x1=0:1 x2=-3.14159:3.14159 x3=1:100/log x4=1:10/int "
                 "x5=water,oil,steam x6=0:1e-3\n", cases);
  for (long f = 0; f < folders; ++f) fputs(chunks[f], out);
  return fclose(out) == 0 ? 0 : 1;
}
