/* The floor any launcher pays for one run: write the four small files of the
 * run with the same bytes korva writes for a plain run (so it looks up the
 * user and the working directory as korva must), start the engine, wait, read
 * the completion code and write the final status.
 * Usage: floor [-i] ENGINE [FOLDER/]RUNID   (the input is RUNID.inp; with a
 * folder the run is made there, as a dispatcher that starts it in its case's
 * folder would, without a shell to change into it)
 * With -i each file is written over in place and cut to length, as korva
 * does, rather than emptied first by fopen(..., "w"). */
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
static int in_place;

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

int main(int argc, char** argv) {
  if (argc > 1 && strcmp(argv[1], "-i") == 0) {
    in_place = 1;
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
  char text[16384];

  snprintf(text, sizeof text, "set korcmd=korva0 %s\n", runid);
  write_text(runid, ".cmd", text);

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

  pid_t pid;
  char* child_argv[] = {(char*)engine, (char*)runid, NULL};
  if (posix_spawn(&pid, engine, NULL, NULL, child_argv, environ) != 0) return 1;
  int status;
  if (waitpid(pid, &status, 0) < 0) return 1;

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
  return 0;
}
