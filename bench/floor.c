/* The floor any launcher pays for one run: write the four small files of the
 * run with the same bytes korva writes for a plain run (so it looks up the
 * user and the working directory as korva must), start the engine, wait, read
 * the completion code and write the final status.
 * Usage: floor [-i] ENGINE [FOLDER/]RUNID   (the input is RUNID.inp; with a
 * folder the run is made there, as a dispatcher that starts it in its case's
 * folder would, without a shell to change into it)
 * With -i each file is written over in place and cut to length, as korva
 * does, rather than emptied first by fopen(..., "w").
 * With -k (after -i) it also makes and removes the files korva must make
 * beside them for every run, in korva's order: the run lock (made
 * exclusively, named the engine once it runs, removed at the end) and the
 * time file (a mark made at the run's start and again at the engine's,
 * read at the engine's end and at the run's, then removed): the floor of
 * korva's contract rather than of its four files. */
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;
static int in_place, contract;

static void write_text(const char* runid, const char* suffix, const char* text) {
  char name[512];
  snprintf(name, sizeof name, "%s%s", runid, suffix);
  if (in_place) {
    const int fd = open(name, O_WRONLY | O_CREAT, 0666);
    const size_t length = strlen(text);
    if (fd < 0 || write(fd, text, length) != (ssize_t)length || ftruncate(fd, (off_t)length) != 0) exit(1);
    close(fd);
    return;
  }
  FILE* f = fopen(name, "w");
  if (!f) exit(1);
  fputs(text, f);
  if (fclose(f) != 0) exit(1);
}

/* A time mark: the file written over with the 8 bytes of the time now. */
static void mark_time(const char* runid) {
  char name[512];
  snprintf(name, sizeof name, "%s.fil", runid);
  const long long now = (long long)time(NULL);
  const int fd = open(name, O_WRONLY | O_CREAT, 0666);
  if (fd < 0 || write(fd, &now, sizeof now) != (ssize_t)sizeof now || ftruncate(fd, sizeof now) != 0) exit(1);
  close(fd);
}

/* The last mark read back; with last set the file is removed. */
static void read_mark(const char* runid, int last) {
  char name[512];
  long long mark;
  snprintf(name, sizeof name, "%s.fil", runid);
  const int fd = open(name, O_RDWR);
  if (fd < 0 || lseek(fd, -(off_t)sizeof mark, SEEK_END) < 0 || read(fd, &mark, sizeof mark) != (ssize_t)sizeof mark)
    exit(1);
  close(fd);
  if (last && unlink(name) != 0) exit(1);
}

/* The lock's line, made exclusively (create) or written over its start. */
static void write_lock(const char* runid, const char* line, int create) {
  char name[512];
  snprintf(name, sizeof name, "%s.lck", runid);
  const int fd = open(name, create ? O_WRONLY | O_CREAT | O_EXCL : O_WRONLY, 0666);
  const size_t length = strlen(line);
  if (fd < 0 || write(fd, line, length) != (ssize_t)length) exit(1);
  close(fd);
}

int main(int argc, char** argv) {
  if (argc > 1 && strcmp(argv[1], "-i") == 0) {
    in_place = 1;
    ++argv;
    --argc;
  }
  if (argc > 1 && strcmp(argv[1], "-k") == 0) {
    contract = 1;
    ++argv;
    --argc;
  }
  if (argc < 3) return 2;
  const char* engine = argv[1];
  const char* runid = argv[2];
  char* slash = strrchr(argv[2], '/');
  if (slash) {
    *slash = '\0';
    if (chdir(argv[2]) != 0) return 1;
    runid = slash + 1;
  }
  char text[16384], lock[256];
  snprintf(lock, sizeof lock, "%ld\thost\tuser\t%lld\t38.0\n", (long)getpid(), (long long)time(NULL));
  if (contract) write_lock(runid, lock, 1);

  snprintf(text, sizeof text, "set korcmd=korva0 %s\n", runid);
  write_text(runid, ".cmd", text);
  if (contract) mark_time(runid);

  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return 1;
  const struct passwd* user = getpwuid(geteuid());
  char engine_dir[4096];
  snprintf(engine_dir, sizeof engine_dir, "%s", engine);
  char* cut = strrchr(engine_dir, '/');
  if (cut) *cut = '\0';
  snprintf(text, sizeof text,
           "input: %s.inp\nrunid: %s\nusername: %s\nxmod: %s\nxpdflc: %s/\nxmodlc: %s\n"
           "modname: ksmain\nnew_runid: %s\nold_runid: %s\n",
           runid, runid, user ? user->pw_name : "dos_user", engine, cwd, engine_dir, runid, runid);
  write_text(runid, ".def", text);
  write_text(runid, ".cod", "SET KORCOD=32\n");
  snprintf(text, sizeof text, "B - korinp=%s\n", runid);
  write_text(runid, ".sta", text);

  if (contract) mark_time(runid);
  pid_t pid;
  char* child_argv[] = {(char*)engine, (char*)runid, NULL};
  if (posix_spawn(&pid, engine, NULL, NULL, child_argv, environ) != 0) return 1;
  if (contract) {
    snprintf(lock + strlen(lock) - 1, sizeof lock - strlen(lock) + 1, "\t%ld\t%lld\n", (long)pid, (long long)time(NULL));
    write_lock(runid, lock, 0);
  }
  int status;
  if (waitpid(pid, &status, 0) < 0) return 1;
  if (contract) read_mark(runid, 0);

  char name[512];
  snprintf(name, sizeof name, "%s.cod", runid);
  int code = -1;
  FILE* cod = fopen(name, "r");
  if (cod) {
    char line[256];
    while (fgets(line, sizeof line, cod)) {
      char* key = strstr(line, "KORCOD=");
      if (key) code = atoi(key + 7);
    }
    fclose(cod);
  }
  snprintf(text, sizeof text, "%c - korinp=%s\n", code >= 8 ? '3' : 'F', runid);
  write_text(runid, ".sta", text);
  if (contract) {
    char name[512];
    read_mark(runid, 1);
    snprintf(name, sizeof name, "%s.lck", runid);
    if (unlink(name) != 0) return 1;
  }
  return 0;
}
